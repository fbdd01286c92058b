#include "platform/sysdlg/file_dialogs.h"

#include "platform/bridge/path_text.h"
#include "platform/com/cpp/guarded.h"
#include "platform/core/responder.h"
#include "platform/dialogs/replace_question.h"
#include "platform/dialogs/message_box.h"
#include "platform/sysdlg/dialog_thread.h"
#include "platform/sysdlg/file_chooser.h"
#include "platform/sysdlg/portal_chooser.h"

#include <QApplication>
#include <QScreen>
#include <QThread>

#include <sys/stat.h>

namespace {
struct Texts { Q_DECLARE_TR_FUNCTIONS(FileChooser) }; // the translator's context of this file's texts
} // namespace

namespace platform::sysdlg {

namespace {

enum class Entry { Missing, File, Folder };

Entry entryAt(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return Entry::Missing;
    return S_ISDIR(st.st_mode) ? Entry::Folder : Entry::File;
}

// The window a handle names, when it is one of this process's live widgets; a stale or foreign handle
// names none.
QString titleOf(FileDialogKind kind, const OPENFILENAMEA& record) {
    const QString title = record.lpstrTitle ? QString::fromUtf8(record.lpstrTitle) : QString();
    if (!title.isEmpty())
        return title;
    return kind == FileDialogKind::Open ? Texts::tr("Open") : Texts::tr("Save As");
}

void refuse(const QString& text, const QString& title, QWidget* parent) {
    MsgBox(text, MsgBoxStyle::OkOnly | MsgBoxStyle::Exclamation, title, parent);
}

// Something is at `path` that saving there would replace: a file, or a link, even a dangling one,
// which saving writes through.
bool occupied(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && entryAt(path) != Entry::Folder;
}

enum class ReplaceAsked { No, Yes };

// Whether the dialog may close on `choice`; when not, the user has been told why. `replace` says
// whether the dialog that answered has already asked before replacing a file.
bool acceptable(FileDialogKind kind, const OPENFILENAMEA& record, const FileChoice& choice, QWidget* parent,
                ReplaceAsked replace = ReplaceAsked::No) {
    const QString title = titleOf(kind, record);
    const std::optional<std::string> answer = answerText(choice.paths, record.Flags);
    if (!answer)
        return false;
    for (const std::string& path : choice.paths) {
        const QString shown = shownName(pathFromBytes(path));
        const Entry entry = entryAt(path);
        if (entry == Entry::Folder) {
            refuse(Texts::tr("%1\nis a folder. Choose a file.").arg(shown), title, parent);
            return false;
        }
        if ((record.Flags & OFN_PATHMUSTEXIST) &&
            entryAt(folderOf(path).empty() ? "." : folderOf(path)) != Entry::Folder) {
            refuse(Texts::tr("%1\nPath does not exist.\nCheck the path and try again.")
                       .arg(shownName(pathFromBytes(folderOf(path)))),
                   title, parent);
            return false;
        }
        if ((record.Flags & OFN_FILEMUSTEXIST) && entry != Entry::File) {
            refuse(Texts::tr("%1\nFile not found.\nCheck the file name and try again.").arg(shown),
                   title, parent);
            return false;
        }
    }
    if (!fitsCharacters(*answer, record.nMaxFile)) {
        refuse(choice.paths.size() > 1
                   ? Texts::tr("Too many files are selected: their names do not fit.\n"
                                    "Select fewer files and try again.")
                   : Texts::tr("The file name is too long.\nChoose a shorter name and try again."),
               title, parent);
        return false;
    }
    if (kind == FileDialogKind::Save && (record.Flags & OFN_OVERWRITEPROMPT) && replace == ReplaceAsked::No &&
        occupied(choice.paths.front()))
        return confirmReplace(pathFromBytes(choice.paths.front()), title, parent);
    return true;
}

std::optional<FileChoice> runChooser(FileDialogKind kind, const OPENFILENAMEA& record, QWidget* owner) {
    FileChooser dialog(
        kind, record,
        [&](const FileChoice& choice, QWidget* shown) { return acceptable(kind, record, choice, shown); },
        owner);
    if (owner) {
        dialog.setWindowModality(Qt::WindowModal);
    } else {
        // No owner: centred on the screen, and modal for the whole of the calling thread.
        dialog.setWindowModality(Qt::ApplicationModal);
        if (QScreen* screen = QGuiApplication::primaryScreen())
            dialog.move(screen->availableGeometry().center() - dialog.rect().center());
    }
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.choice();
}

// The desktop's chooser, asked again after each choice it cannot take; nothing when it is not there.
std::optional<std::optional<FileChoice>> askDesktop(FileDialogKind kind, const OPENFILENAMEA& record, QWidget* owner) {
    for (;;) {
        const PortalAnswer answer = askPortal(kind, record, owner);
        if (answer.outcome == PortalOutcome::Unavailable)
            return std::nullopt;
        if (answer.outcome == PortalOutcome::Cancelled)
            return std::optional<FileChoice>();
        // Its own dialog has asked before replacing a file.
        if (acceptable(kind, record, answer.choice, owner, ReplaceAsked::Yes))
            return std::optional(answer.choice);
    }
}

std::optional<FileChoice> ask(FileDialogKind kind, const OPENFILENAMEA& record, QWidget* owner) {
    FileDialogRequest request{kind, record, 1};
    for (;; ++request.attempt) {
        std::optional<FileDialogRequest::Answer> answered = askResponder(request);
        if (!answered) {
            if (portalAllowed())
                if (auto desktop = askDesktop(kind, record, owner))
                    return *desktop;
            return runChooser(kind, record, owner);
        }
        if (!*answered)
            return std::nullopt;
        if (acceptable(kind, record, **answered, owner))
            return **answered;
    }
}

BOOL showFileDialog(FileDialogKind kind, LPOPENFILENAMEA record) {
    // A record of another size is not this one: its fields cannot be trusted to be where they are read.
    if (!record || record->lStructSize != sizeof(OPENFILENAMEA) || !record->lpstrFile ||
        record->nMaxFile == 0)
        return 0;
    if (!ensureApplication() || QThread::currentThread() != qApp->thread())
        return 0; // widgets live on the application's thread only
    const std::optional<FileChoice> choice = ask(kind, *record, ownerWindow(record->hwndOwner));
    if (!choice)
        return 0;
    writeAnswer(*record, *answerText(choice->paths, record->Flags), *choice);
    return 1;
}

} // namespace

} // namespace platform::sysdlg

extern "C" {

static BOOL getOpenFileNameBody(LPOPENFILENAMEA record) {
    return platform::sysdlg::showFileDialog(platform::sysdlg::FileDialogKind::Open, record);
}

static BOOL getSaveFileNameBody(LPOPENFILENAMEA record) {
    return platform::sysdlg::showFileDialog(platform::sysdlg::FileDialogKind::Save, record);
}

// What the toolkit throws (memory running out, above all) is a failed dialog to the C caller.
BOOL GetOpenFileNameA(LPOPENFILENAMEA record) {
    return com::guardedOr<BOOL>(0, [&] { return getOpenFileNameBody(record); });
}

BOOL GetSaveFileNameA(LPOPENFILENAMEA record) {
    return com::guardedOr<BOOL>(0, [&] { return getSaveFileNameBody(record); });
}

} // extern "C"
