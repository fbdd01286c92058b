#pragma once
// Form2, the editor window "Create File": a rich-text box with buttons to save it, copy it to the
// clipboard and close, and the "&File" and "Edit" menus. One program-wide instance
// (platform::FormInstance); closing it destroys it with its text.
//
// The window keeps no state of its own beyond its controls: the enabling of "Cut", "Copy", "Paste" and
// "Find" follows the box's KeyPress, MouseDown and SelChange events.

#include "platform/sysdlg/common_dialog.h"

#include <QMainWindow>

#include <cstdint>

class QAction;
class QPushButton;

namespace platform {
class RichTextBox;
}

namespace vostrel {

class Form2 : public QMainWindow {
    Q_OBJECT
public:
    Form2();

    // The Load handler: empties the clipboard, disables cut, copy and paste.
    void load();

    platform::RichTextBox* rtb() const { return m_rtb; }

private:
    void buildMenus();
    void save();
    void copyAllToClipboard();
    void sendEditMessage(std::int32_t message);
    void onKeyPress();
    void onMouseDown();
    void onSelChange();

    platform::RichTextBox* m_rtb;
    QPushButton* m_command1;
    QPushButton* m_command2;
    QPushButton* m_command3;
    QAction* m_cut = nullptr;
    QAction* m_copy = nullptr;
    QAction* m_paste = nullptr;
    QAction* m_find = nullptr;
    platform::CommonDialog m_cm;
};

} // namespace vostrel
