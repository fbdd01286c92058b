#pragma once
// The rest of a file shown from its head (see document_file.h), read while the user already reads the
// head: the scan runs in the background (text/model/index_builder.h), and what it has done is settled
// into the document a batch at a time, on the user-interface thread, the view keeping its place. The
// end of the file is scanned at once when the user goes there. Whatever needs the whole text first waits
// for the rest under the long-operation progress, which the user can cancel. A file found not to be
// UTF-8 is read again as Latin-1 (nothing can have been edited yet); a file changed underneath stops the
// scan, and the user is told.

#include "platform/core/result.h"
#include "platform/text/model/index_builder.h"
#include "platform/text/model/text_model.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class QWidget;

namespace platform {

class RichTextView;

class BackgroundIndex : public QObject {
public:
    BackgroundIndex(text::TextModel& model, RichTextView& view, QWidget* owner);
    ~BackgroundIndex() override;

    // After the model was loaded by its head, in regions of `regionBytes` (0 for the usual): reads the rest.
    void start(std::size_t regionBytes);
    // The model is about to be given another text.
    void stop();

    // Makes the text whole: false when it stays incomplete (the user cancelled, or was told why).
    bool complete();
    // Settles the end of the file at once.
    void showEnd();

private:
    void settleReady();
    // Once nothing is pending, the scan and its timer go.
    void endIfComplete();
    void restartAsLatin1();
    void failed(int code);
    QString path() const;

    text::TextModel& m_model;
    RichTextView& m_view;
    QWidget* m_owner;
    QTimer m_timer;
    std::unique_ptr<text::IndexBuilder> m_builder;
    std::size_t m_regionBytes = 0;
    std::uint64_t m_headBytes = 0; // what the builder was not given: its progress starts there
    int m_failure = 0;
    std::uint64_t m_scans = 0; // counts the scans started, so that one begun again is told apart
    bool m_told = false;
};

} // namespace platform
