#pragma once
// Form1, the main window with its From and To panes.

#include <QWidget>

namespace vostrel {

class Form1 : public QWidget {
    Q_OBJECT
public:
    Form1();
    void load();
};

} // namespace vostrel
