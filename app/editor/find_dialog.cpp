/*
 * Lets the user search the editor's text for a word and replace what is selected there. A search
 * hands the typed word to findAndSelect, which selects the match in the editor's box, and the
 * first match enables the Replace button. Replacing then works on the box's selection alone, so
 * the selection is the only link between the two steps. The box is looked up afresh for each
 * action.
 */
#include "app/editor/find_dialog.h"

#include "app/editor/document_search.h"
#include "app/editor/editor_window.h"
#include "app/editor/form_controls.h"
#include "platform/bridge/error_text.h"
#include "platform/dialogs/input_box.h"
#include "platform/dialogs/message_box.h"
#include "platform/forms/accessibility.h"
#include "platform/forms/form_font.h"
#include "platform/forms/form_instance.h"
#include "platform/text/rich_text_box.h"

#include <QLabel>
#include <QLineEdit>

namespace vostrel {

namespace {

// Do not keep this reference in a member: closing the editor destroys its box, and the next lookup
// may yield a different one.
platform::RichTextBox& editorBox() {
    return *platform::FormInstance<Form2>::get().rtb();
}

} // namespace

Form3::Form3() {
    platform::setAccessibleRole(this, QAccessible::Dialog);
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Form3"));
    setAccessibleName(windowTitle());
    platform::useFormFont(this);

    // One text serves as the label, the label's accessible name and the field's accessible name,
    // so the three cannot drift apart.
    const QString prompt = tr("Enter The Word You Wish To Find:");
    m_label1 = new QLabel(prompt, this);
    placeControl(m_label1, QStringLiteral("Label1"), 120, 360, 3255, 255);
    m_label1->setAccessibleName(prompt);
    QFont verdana(QStringLiteral("Verdana"));
    verdana.setPointSize(9);
    verdana.setWeight(QFont::Normal);
    verdana.setItalic(false);
    m_label1->setFont(verdana);

    m_text1 = new QLineEdit(this);
    placeControl(m_text1, QStringLiteral("Text1"), 120, 840, 5415, 285);
    // The field is known by the prompt above it.
    m_text1->setAccessibleName(prompt);
    m_label1->setBuddy(m_text1);
    m_command2 = makeButton(this, QStringLiteral("Command2"), tr("&Find"), 120, 1320, 1575, 375);
    m_command1 =
        makeButton(this, QStringLiteral("Command1"), tr("&Cancel"), 2040, 1320, 1575, 375);
    m_command3 =
        makeButton(this, QStringLiteral("Command3"), tr("&Replace"), 3960, 1320, 1575, 375);
    // There is nothing to replace until a search has succeeded; findWord enables the button.
    m_command3->setEnabled(false);
    // Tabbing goes from the field to Cancel, then Find, then Replace. By order of creation Find
    // would come before Cancel.
    setTabOrder(m_text1, m_command1);
    setTabOrder(m_command1, m_command2);
    setTabOrder(m_command2, m_command3);

    // The field and the Replace button both end at 5535 twips (120 + 5415 and 3960 + 1575), 180
    // short of the window's width.
    resize(platform::twipsToPixels(5715), platform::twipsToPixels(1845));
    m_text1->setFocus();

    connect(m_command2, &QPushButton::clicked, this, &Form3::findWord);
    connect(m_command3, &QPushButton::clicked, this, &Form3::replaceSelection);
    connect(m_command1, &QPushButton::clicked, this, &QWidget::close);
}

// Each search starts where the last match ended, so pressing "&Find" again walks on through the text.
// A cancelled search leaves the selection as it was and says nothing more.
void Form3::findWord() {
    platform::RichTextBox& rtb = editorBox();
    // The word is taken as typed, spaces included. An empty field makes findAndSelect return -1,
    // so it ends in the same message as a word that is not found.
    const QString word = m_text1->text();
    const platform::Result<std::int64_t> found =
        findAndSelect(rtb, word, tr("Searching for \"%1\"").arg(word), this);
    if (!found) {
        // A cancel arrives as an error too and has to be told apart here, or the user would get a
        // failure message for their own choice.
        if (!found.error().isCancelled())
            platform::MsgBox(platform::errorText(found.error()), platform::MsgBoxStyle::Critical, tr("Find"), this);
        return;
    }
    // The search runs from the selection to the end of the text and does not wrap round, so this
    // can appear although the word occurs earlier.
    if (found.value() == -1) {
        platform::MsgBox(tr("No Match Found"), platform::MsgBoxStyle::Information,
                         tr("Find"), this);
        return;
    }
    rtb.SetFocus();
    m_command3->setEnabled(true);
}

// Cancel in the prompt leaves the text alone; an empty answer confirmed with OK deletes the selection.
void Form3::replaceSelection() {
    const std::optional<QString> answer = platform::InputBox(
        tr("With What Word To Replace The Current One?"), tr("Replace"), {}, this);
    if (!answer)
        return;
    // Fetched after the prompt has closed, so no reference to the box is held while the user is
    // typing.
    platform::RichTextBox& rtb = editorBox();
    // Replaces whatever is selected at this moment; the text is not compared with the searched
    // word again.
    rtb.setSelText(*answer);
    rtb.SetFocus();
}

} // namespace vostrel
