/*
 * Builds the editor window in its constructor and ties its buttons, menu items and text box
 * together. Menu commands for cut, copy, paste and undo travel to the box as edit messages, while
 * the box's own events come back to handlers that enable or disable menu items. Saving and copying
 * the whole text go through the box's own methods instead, and their failures end in one shared
 * message box. The menu actions must exist before load() or an event handler runs, because these
 * use the action pointers unchecked.
 */
#include "app/editor/editor_window.h"
#include "platform/bridge/error_text.h"

#include "app/editor/find_dialog.h"
#include "app/editor/form_controls.h"
#include "platform/clipboard/clipboard.h"
#include "platform/dialogs/message_box.h"
#include "platform/forms/accessibility.h"
#include "platform/forms/form_font.h"
#include "platform/forms/form_instance.h"
#include "platform/text/rich_text_box.h"
#include "platform/text/send_message.h"

#include <QMenu>
#include <QMenuBar>

namespace vostrel {

namespace {

const QString saveDialogTitle = QStringLiteral("Vostrel");

// Failures the window has no words of its own for: one message naming what failed and why.
void reportFailure(QWidget* window, const platform::Result<void>& result) {
    // A successful result shows nothing, so callers can hand over a result without checking it
    // first.
    if (!result.ok())
        platform::MsgBox(platform::errorText(result.error()), platform::MsgBoxStyle::Critical, {}, window);
}

// The object name stays the same in every language, while the caption is passed in already
// translated. An empty key sequence means no shortcut. The menu owns the returned action, so
// callers must not delete it.
QAction* addItem(QMenu* menu, const QString& name, const QString& caption,
                 const QKeySequence& shortcut = {}) {
    QAction* item = menu->addAction(caption);
    item->setObjectName(name);
    item->setShortcut(shortcut);
    return item;
}

void addSeparator(QMenu* menu, const QString& name) {
    menu->addSeparator()->setObjectName(name);
}

} // namespace

Form2::Form2() {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(tr("Create File"));
    // Read back from the title, so it has to follow setWindowTitle.
    setAccessibleName(windowTitle());
    platform::useFormFont(this);

    // The controls keep their places when the window is resized, so there is no layout.
    auto* client = new QWidget(this);
    // The main window takes ownership of the client widget and, through it, of the controls placed
    // on it.
    setCentralWidget(client);
    m_command3 =
        makeButton(client, QStringLiteral("Command3"), tr("&Create"), 240, 240, 1455, 375);
    m_rtb = new platform::RichTextBox(client);
    placeControl(m_rtb, QStringLiteral("rtb"), 120, 840, 7215, 4815);
    m_rtb->setAccessibleName(tr("Text"));
    m_command2 = makeButton(client, QStringLiteral("Command2"), tr("&Copy To Clipboard"), 3840,
                            5880, 1455, 375);
    m_command1 =
        makeButton(client, QStringLiteral("Command1"), tr("&Cancel"), 5760, 5880, 1455, 375);
    // Each call puts its second widget right after its first, so the chain must be written in tab
    // order: text, Cancel, Copy, Create. Without it the order of creation would count, and Create
    // would come first.
    setTabOrder(m_rtb, m_command1);
    setTabOrder(m_command1, m_command2);
    setTabOrder(m_command2, m_command3);
    buildMenus();
    platform::openMenuBarWithF10(this, menuBar());

    // The design height covers only the area below the menu bar, so the bar's height is added. The
    // text box ends at 120 + 7215 = 7335 twips, which leaves a margin of 120 on the right. At 96
    // pixels per inch a pixel is 15 twips, so 7455 by 6375 twips make 497 by 425 pixels.
    resize(platform::twipsToPixels(7455), platform::twipsToPixels(6375) + menuBar()->sizeHint().height());
    m_rtb->setFocus();

    // Connected last, once the menus exist: a box event handled earlier would reach an action
    // pointer that is still null.
    connect(m_command3, &QPushButton::clicked, this, &Form2::save);
    connect(m_command2, &QPushButton::clicked, this, &Form2::copyAllToClipboard);
    connect(m_command1, &QPushButton::clicked, this, &QWidget::close);
    connect(m_rtb, &platform::RichTextBox::KeyPress, this, &Form2::onKeyPress);
    connect(m_rtb, &platform::RichTextBox::MouseDown, this, &Form2::onMouseDown);
    connect(m_rtb, &platform::RichTextBox::SelChange, this, &Form2::onSelChange);
}

// Fills in the four action pointers that the handlers switch later. Undo and the File items are
// kept in local variables only, since nothing changes their state afterwards.
void Form2::buildMenus() {
    QMenu* file = menuBar()->addMenu(tr("&File"));
    file->setObjectName(QStringLiteral("file"));
    QAction* create = addItem(file, QStringLiteral("create"), tr("&Create File"));
    addSeparator(file, QStringLiteral("brek"));
    QAction* cancel = addItem(file, QStringLiteral("cancel"), tr("&Cancel"));

    QMenu* edit = menuBar()->addMenu(tr("Edit"));
    edit->setObjectName(QStringLiteral("edit"));
    m_cut = addItem(edit, QStringLiteral("cut"), tr("Cut"), QKeySequence(Qt::CTRL | Qt::Key_X));
    m_copy =
        addItem(edit, QStringLiteral("copy"), tr("Copy"), QKeySequence(Qt::CTRL | Qt::Key_C));
    m_paste =
        addItem(edit, QStringLiteral("paste"), tr("Paste"), QKeySequence(Qt::CTRL | Qt::Key_V));
    QAction* undo = addItem(edit, QStringLiteral("undo"), tr("Undo"));
    addSeparator(edit, QStringLiteral("ghjk"));
    m_find =
        addItem(edit, QStringLiteral("find"), tr("Find"), QKeySequence(Qt::CTRL | Qt::Key_F));

    // Create File and Cancel in the menu share their slots with the Create and Cancel buttons, so
    // a change to either slot affects both ways in.
    connect(create, &QAction::triggered, this, &Form2::save);
    connect(cancel, &QAction::triggered, this, &QWidget::close);
    // Passing the window as context ends these connections when it is destroyed, so the captured
    // pointer is not used after that.
    connect(m_cut, &QAction::triggered, this, [this] { sendEditMessage(platform::WM_CUT); });
    connect(m_copy, &QAction::triggered, this, [this] { sendEditMessage(platform::WM_COPY); });
    connect(m_paste, &QAction::triggered, this, [this] { sendEditMessage(platform::WM_PASTE); });
    connect(undo, &QAction::triggered, this, [this] { sendEditMessage(platform::EM_UNDO); });
    connect(m_find, &QAction::triggered, this, [] { platform::FormInstance<Form3>::show(); });
}

// The items are disabled even when clearing the clipboard fails. A disabled action does not answer
// to its shortcut either. Find is left as it was created, which is enabled.
void Form2::load() {
    reportFailure(this, platform::Clipboard::Clear());
    m_copy->setEnabled(false);
    m_cut->setEnabled(false);
    m_paste->setEnabled(false);
}

// A cancelled dialog writes nothing and says nothing; a failed write names the file and the reason, and
// the text stays in the box.
void Form2::save() {
    m_cm.setDialogTitle(saveDialogTitle);
    if (m_cm.ShowSave(this) == platform::DialogOutcome::Cancelled)
        return;
    // The name comes from the dialog object, which is a member and so keeps it after ShowSave
    // returns.
    reportFailure(this, m_rtb->SaveFile(m_cm.FileName()));
}

// Takes the whole text whatever is selected, unlike the Copy menu item, which sends WM_COPY to the
// box.
void Form2::copyAllToClipboard() {
    // A text still being read is made whole first; a cancel leaves the clipboard as it was.
    if (!m_rtb->completeText())
        return;
    // Clearing comes only after the text is complete, and a failure here ends the copy before
    // anything new is set.
    platform::Result<void> cleared = platform::Clipboard::Clear();
    if (!cleared.ok())
        return reportFailure(this, cleared);
    // Taken now, made when a program pastes it: a large text costs nothing until then.
    reportFailure(this, platform::Clipboard::SetText(m_rtb->deferredText()));
}

// Serves the messages that need no arguments: the first parameter is 0 and the second points to a
// local zero, valid only during the call.
void Form2::sendEditMessage(std::int32_t message) {
    std::int32_t zero = 0;
    platform::SendMessageA(m_rtb->hWnd(), message, 0, &zero);
}

// Reported before the character is in the box: the first character typed into an empty box disables
// "Find".
void Form2::onKeyPress() {
    // The next key press finds the first character already in the box and enables the item again.
    m_find->setEnabled(!m_rtb->isEmpty());
}

// Cut and Copy follow the selection as it stands when the press is reported; Paste depends on
// whether the clipboard offers text.
void Form2::onMouseDown() {
    const bool selected = m_rtb->SelLength() != 0;
    m_copy->setEnabled(selected);
    m_cut->setEnabled(selected);
    m_paste->setEnabled(platform::Clipboard::GetFormat(platform::Clipboard::TextFormat));
}

void Form2::onSelChange() {
    const bool selected = m_rtb->SelLength() != 0;
    m_copy->setEnabled(selected);
    m_cut->setEnabled(selected);
    m_paste->setEnabled(selected);
}

} // namespace vostrel
