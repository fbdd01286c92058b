/*
 * Asks the user what is needed while a location is being mounted: credentials in a form, or a
 * choice among given answers. Both functions first offer the request to askResponder and show a
 * modal dialog only if that gives no answer. From the dialogs, std::nullopt means the user
 * cancelled.
 */
#include "platform/vfs/mount_questions.h"

#include "platform/core/responder.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace {
struct Texts { Q_DECLARE_TR_FUNCTIONS(NetworkDrives) }; // the translator's context of this file's texts
} // namespace

namespace platform {

namespace {

// addRow makes the label the field's buddy, so the & shortcut in the label focuses the field. The
// accessible name drops these marks, "&User:" becoming "User". The dialog that holds the form
// takes ownership of the field.
QLineEdit* field(QFormLayout* form, const QString& label, const QString& text, const char* name) {
    auto* edit = new QLineEdit(text);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setAccessibleName(QString(label).remove(QLatin1Char('&')).remove(QLatin1Char(':')));
    form->addRow(label, edit);
    return edit;
}

} // namespace

MountPasswordRequest::Answer askMountPassword(const MountPasswordRequest& request) {
    if (auto answer = askResponder(request))
        return *answer;

    QDialog dialog(request.parent);
    dialog.setWindowTitle(Texts::tr("Connect to %1").arg(request.location));
    auto* form = new QFormLayout(&dialog);
    auto* message = new QLabel(request.message);
    message->setWordWrap(true);
    form->addRow(message);
    // A pointer stays null for what was not asked; the code after exec() relies on that to tell
    // the two cases apart.
    QLineEdit* user = request.askUser == Asked::Yes ? field(form, Texts::tr("&User:"), request.user, "user") : nullptr;
    QLineEdit* domain =
        request.askDomain == Asked::Yes ? field(form, Texts::tr("&Domain:"), request.domain, "domain") : nullptr;
    QLineEdit* password = nullptr;
    if (request.askPassword == Asked::Yes) {
        password = field(form, Texts::tr("&Password:"), {}, "password");
        password->setEchoMode(QLineEdit::Password);
    }
    QCheckBox* anonymous = nullptr;
    if (request.offerAnonymous == Asked::Yes) {
        anonymous = new QCheckBox(Texts::tr("Connect &anonymously"));
        form->addRow(anonymous);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(Texts::tr("C&onnect"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;

    MountCredentials credentials;
    // What was not asked is handed back as the request gave it, so a preset user or domain is not
    // lost.
    credentials.user = user ? user->text() : request.user;
    credentials.domain = domain ? domain->text() : request.domain;
    if (password) {
        credentials.password = password->text();
        password->clear(); // the field's own copy goes with the dialog; keep no second one
    }
    credentials.anonymous = anonymous && anonymous->isChecked();
    return credentials;
}

MountQuestionRequest::Answer askMountQuestion(const MountQuestionRequest& request) {
    if (auto answer = askResponder(request))
        return *answer;

    QMessageBox box(QMessageBox::Question, Texts::tr("Connect to %1").arg(request.location), request.message,
                    QMessageBox::NoButton, request.parent);
    std::vector<QAbstractButton*> buttons;
    for (const QString& choice : request.choices)
        buttons.push_back(box.addButton(choice, QMessageBox::AcceptRole));
    // Cancel is not put in buttons, so clicking it matches no index below. As the escape button it
    // also stands for the Escape key and for closing the window.
    QAbstractButton* cancel = box.addButton(QMessageBox::Cancel);
    box.setEscapeButton(cancel);
    box.exec();
    // The answer is the index into request.choices: with the choices Yes and No, clicking No
    // returns 1.
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (box.clickedButton() == buttons[i])
            return int(i);
    }
    return std::nullopt;
}

} // namespace platform
