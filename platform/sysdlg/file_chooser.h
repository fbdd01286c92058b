#pragma once
// The open and save dialog window, the one file chooser of the program and the control. Its list is its
// own, read from the folder as bytes, so that a name that is not valid UTF-8 is listed (shown with the
// replacement mark for its bad bytes) and chosen with its bytes intact; the toolkit's stock dialog leaves
// such names out.
//
// What desktop users expect of it: the places beside the list (home, the XDG folders, the volumes, the
// GTK bookmarks); columns for size, type and time of change that sort; hidden files shown and hidden
// with Ctrl+H or the list's context menu; "~" and "~/x" typed for the home folder; completion of typed
// paths; Backspace and Alt+Up for the parent folder; the program's own font.
//
// Before it closes on a choice it asks `check`, which tells the user what is wrong with the choice and
// returns false to keep the dialog open for another.

#include "platform/sysdlg/chooser_listing.h"
#include "platform/sysdlg/chooser_model.h"
#include "platform/sysdlg/file_choice.h"

#include <QDialog>

#include "platform/core/result.h"

#include <functional>
#include <future>
#include <vector>

class QAction;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStringListModel;
class QTreeView;

namespace platform::sysdlg {

class FileChooser final : public QDialog {
    Q_OBJECT
public:
    using Check = std::function<bool(const FileChoice& choice, QWidget* dialog)>;

    FileChooser(FileDialogKind kind, const OPENFILENAMEA& record, Check check, QWidget* parent);

    // The accepted choice, once exec() returned Accepted.
    const FileChoice& choice() const { return m_choice; }
    QString folder() const { return m_folder; }
    bool showsHidden() const;
    // Puts the first folder's rows in the list, once they are read (a shown dialog does it itself as
    // it is mapped, before its first paint).
    void showFirstFolder();

    void accept() override;
    void setVisible(bool visible) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Lists `folder`; false, with the list as it was, when it cannot be read.
    bool list(const QString& folder, QString* whyNot = nullptr);
    void showListing(Listing listing);
    std::future<void> readyBackingStore();
    // Goes into `folder` as the user asked; when it cannot be read the user is told why.
    void enter(const QString& folder);
    void enterParent();
    void relist();
    void placeLaterRowsSoon();
    void selectionChanged();
    void open(const QModelIndex& index);
    bool offer(std::vector<std::string> paths);
    // A typed path in full: "~" expanded, a relative one taken from the folder shown, "." and ".."
    // taken out.
    QString typedPath(const QString& typed) const;
    // Offers the names that complete what `edit` holds.
    void complete(QLineEdit* edit, QStringListModel* candidates);

    FileDialogKind m_kind;
    DWORD m_flags;
    std::vector<FileFilter> m_filters;
    Check m_check;
    QString m_folder;
    QString m_shownSelection; // the name box's text as the list's selection last set it
    std::vector<QString> m_selected;
    FileChoice m_choice;
    QString m_startFolder;
    std::future<Result<Listing>> m_firstListing; // the first folder, read while the window is built

    ChooserModel* m_model;
    QLineEdit* m_lookIn;
    QListWidget* m_places;
    QTreeView* m_view;
    QLineEdit* m_name;
    QComboBox* m_types;
    QPushButton* m_accept;
    QAction* m_showHidden;
};

// Readies what a process's first file dialog would otherwise pay for when shown (the style's icons read
// from their images, the font engines of its texts, the glyphs, the style's drawn gradients) by drawing
// one into memory, on the root folder. Some ten milliseconds; the program calls it once, as it starts.
// Does nothing while a modal dialog is open.
void prepareFirstFileChooser();

} // namespace platform::sysdlg
