#include "platform/bridge/error_text.h"
#include "platform/forms/long_operation.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <memory>
#include <thread>

namespace platform {

namespace {

bool g_running = false;

// What the worker reports, read by the user-interface thread.
class SharedProgress final : public fs::Progress {
public:
    void advanced(std::uint64_t bytesDone, std::uint64_t itemsDone) override {
        m_bytes.store(bytesDone, std::memory_order_relaxed);
        m_items.store(itemsDone, std::memory_order_relaxed);
    }
    bool cancelRequested() const override { return m_cancel.load(std::memory_order_relaxed); }

    void requestCancel() { m_cancel.store(true, std::memory_order_relaxed); }
    std::uint64_t bytes() const { return m_bytes.load(std::memory_order_relaxed); }
    std::uint64_t items() const { return m_items.load(std::memory_order_relaxed); }

private:
    std::atomic<std::uint64_t> m_bytes{0};
    std::atomic<std::uint64_t> m_items{0};
    std::atomic<bool> m_cancel{false};
};

// The progress dialog. Cancel (or Escape, or closing it) asks the operation to stop; the dialog stays
// until the operation has actually stopped, saying so.
class ProgressDialog final : public QDialog {
public:
    ProgressDialog(QWidget* parent, const QString& description, SharedProgress& progress)
        : QDialog(parent), m_progress(progress) {
        setObjectName(QStringLiteral("progressDialog"));
        setWindowTitle(QCoreApplication::applicationName());
        setModal(true);
        auto* layout = new QVBoxLayout(this);
        auto* heading = new QLabel(description, this);
        heading->setWordWrap(true);
        layout->addWidget(heading);
        m_done = new QLabel(this);
        layout->addWidget(m_done);
        auto* bar = new QProgressBar(this);
        bar->setRange(0, 0); // the amount of work is not known ahead
        layout->addWidget(bar);
        m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
        m_cancel->setObjectName(QStringLiteral("cancelButton"));
        layout->addWidget(m_cancel, 0, Qt::AlignRight);
        connect(m_cancel, &QPushButton::clicked, this, &ProgressDialog::reject);
        auto* ticker = new QTimer(this);
        connect(ticker, &QTimer::timeout, this, &ProgressDialog::showDone);
        ticker->start(100);
        showDone();
    }

    void reject() override {
        m_progress.requestCancel();
        m_cancel->setEnabled(false);
        m_cancel->setText(QStringLiteral("Cancelling..."));
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        reject();
        event->ignore();
    }

private:
    void showDone() {
        const QLocale locale;
        m_done->setText(QStringLiteral("%1 items, %2 done")
                            .arg(locale.toString(static_cast<qulonglong>(m_progress.items())),
                                 locale.formattedDataSize(static_cast<qint64>(m_progress.bytes()))));
    }

    SharedProgress& m_progress;
    QLabel* m_done;
    QPushButton* m_cancel;
};

// Lets the user's input reach only the progress dialog while an operation runs.
class InputGate final : public QObject {
public:
    explicit InputGate(const QPointer<QDialog>& open) : m_open(open) { qApp->installEventFilter(this); }
    ~InputGate() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::Close:
            break;
        default:
            return false;
        }
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || (m_open && widget->window() == m_open.data()))
            return false;
        event->ignore();
        return true;
    }

private:
    const QPointer<QDialog>& m_open;
};

} // namespace

bool longOperationRunning() {
    return g_running;
}

Result<void> runLongOperation(QWidget* parent, const QString& description, LongOperation operation,
                              std::chrono::milliseconds dialogDelay) {
    if (g_running)
        return errorFromText(EBUSY, QStringLiteral("Another operation is still running."));
    g_running = true;

    SharedProgress progress;
    QPointer<QDialog> dialog;
    InputGate gate(dialog);
    QEventLoop loop;
    std::atomic<bool> finished{false};
    Result<void> outcome;
    std::thread worker([&] {
        outcome = operation(progress);
        finished.store(true);
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });

    QTimer delay;
    delay.setSingleShot(true);
    QObject::connect(&delay, &QTimer::timeout, &loop, [&] {
        if (finished.load())
            return;
        dialog = new ProgressDialog(parent, description, progress);
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        dialog->show();
    });
    delay.start(dialogDelay);
    loop.exec();

    // The loop also ends when the application is told to quit; the user's files come first, so the
    // operation is stopped and waited for.
    if (!finished.load())
        progress.requestCancel();
    worker.join();
    delete dialog.data();
    g_running = false;
    return outcome;
}

} // namespace platform
