#pragma once
// The common-dialog component the editor saves through: set DialogTitle, call ShowSave, read FileName.
//
// ShowSave shows the save dialog of the system dialog functions (GetSaveFileNameA, the one file chooser of
// the program and the control) modally. When the chosen file exists it asks before the file is
// replaced; "No" goes back to the dialog. Cancel is its own outcome and leaves FileName as it was. The
// dialog itself writes nothing. Toolkit side: the class is not part of the C interface.

#include <QString>

#include <optional>

class QWidget;

namespace platform {

// The save-file dialog proper, as asked through the responder seam.
struct SaveFileRequest {
    using Answer = std::optional<QString>; // the chosen full path; no value: the user cancelled
    QString title;
    QString fileName; // the name the dialog starts with
    QWidget* parent = nullptr;
};

enum class DialogOutcome { Confirmed, Cancelled };

class CommonDialog {
public:
    const QString& DialogTitle() const { return m_dialogTitle; }
    void setDialogTitle(const QString& title) { m_dialogTitle = title; }

    // The full path of the file the last confirmed dialog returned.
    const QString& FileName() const { return m_fileName; }
    void setFileName(const QString& fileName) { m_fileName = fileName; }

    DialogOutcome ShowSave(QWidget* parent = nullptr);

private:
    QString m_dialogTitle;
    QString m_fileName;
};

} // namespace platform
