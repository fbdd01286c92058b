#pragma once
// Form3, the find-and-replace dialog: finds the typed word in the editor's box and replaces the
// selection with a word asked for. One program-wide instance (platform::FormInstance); it always works
// on the one editor window, creating it (hidden) if it is not loaded.

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vostrel {

class Form3 : public QWidget {
    Q_OBJECT
public:
    Form3();

    // The Load handler: the dialog has nothing to prepare.
    void load() {}

private:
    void findWord();
    void replaceSelection();

    QLabel* m_label1;
    QLineEdit* m_text1;
    QPushButton* m_command2;
    QPushButton* m_command1;
    QPushButton* m_command3;
};

} // namespace vostrel
