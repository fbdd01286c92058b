#pragma once
// The open and save dialog window. Its list is its own, read from the folder as bytes, so that a name
// that is not valid UTF-8 is listed (shown with the replacement mark for its bad bytes) and chosen with
// its bytes intact; the toolkit's stock dialog leaves such names out.
//
// Before it closes on a choice it asks `check`, which tells the user what is wrong with the choice and
// returns false to keep the dialog open for another.

#include "platform/sysdlg/file_choice.h"

#include <QAbstractListModel>
#include <QDialog>

#include <functional>
#include <vector>

class QComboBox;
class QLineEdit;
class QListView;
class QPushButton;

namespace platform::sysdlg {

class ChooserListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    struct Entry {
        QString name; // lossless: bad bytes as lone surrogates
        bool folder = false;
    };

    using QAbstractListModel::QAbstractListModel;
    void reset(std::vector<Entry> entries);
    const Entry& entry(int row) const { return m_entries[std::size_t(row)]; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<Entry> m_entries;
};

// A name as shown: each byte that is not UTF-8 as the replacement mark.
QString shownName(const QString& name);

class FileChooser final : public QDialog {
    Q_OBJECT
public:
    using Check = std::function<bool(const FileChoice& choice, QWidget* dialog)>;

    FileChooser(FileDialogKind kind, const OPENFILENAMEA& record, Check check, QWidget* parent);

    // The accepted choice, once exec() returned Accepted.
    const FileChoice& choice() const { return m_choice; }
    QString folder() const { return m_folder; }

    void accept() override;

private:
    // Lists `folder`; false, with the list as it was, when it cannot be read.
    bool list(const QString& folder, QString* whyNot = nullptr);
    // Goes into `folder` as the user asked; when it cannot be read the user is told why.
    void enter(const QString& folder);
    void relist();
    void selectionChanged();
    void open(const QModelIndex& index);
    bool offer(std::vector<std::string> paths);

    FileDialogKind m_kind;
    DWORD m_flags;
    std::vector<FileFilter> m_filters;
    Check m_check;
    QString m_folder;
    QString m_shownSelection; // the name box's text as the list's selection last set it
    std::vector<QString> m_selected;
    FileChoice m_choice;

    ChooserListModel* m_model;
    QLineEdit* m_lookIn;
    QListView* m_view;
    QLineEdit* m_name;
    QComboBox* m_types;
    QPushButton* m_accept;
};

} // namespace platform::sysdlg
