/*
 * Runs a file operation on a worker thread while the calling thread waits in a local event loop,
 * with user input held back by an application-wide event filter. The worker writes its counts into
 * shared atomics; if the delay timer fires first, a dialog appears that polls them, and an
 * optional second thread starts counting the whole work. Cancelling travels the other way, as a
 * flag the operation reads. When the worker ends it posts a quit to the loop, and both threads are
 * joined before the locals they refer to go away.
 */
#include "platform/forms/long_operation.h"
#include "platform/bridge/error_text.h"
#include "platform/dialogs/path_wrapping.h"
#include "platform/forms/progress_text.h"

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

namespace {
struct Texts { Q_DECLARE_TR_FUNCTIONS(ProgressDialog) }; // the translator's context of this file's texts
} // namespace

namespace platform {

namespace {

bool g_running = false;

// What the worker reports, read by the user-interface thread.
class SharedProgress final : public fs::Progress {
public:
    // Called on the worker. Relaxed order is enough because each value stands alone and is only
    // displayed; a reader may for a moment see the new byte count beside the old item count.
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
    // Keeps a reference and a raw pointer, so both objects must outlive the dialog. A null total
    // means that nothing counts the work, and the bar then stays busy to the end.
    ProgressDialog(QWidget* parent, const QString& description, SharedProgress& progress,
                   const WorkTally* total)
        : QDialog(parent), m_progress(progress), m_total(total) {
        setObjectName(QStringLiteral("progressDialog"));
        setWindowTitle(QCoreApplication::applicationName());
        setModal(true);
        setMinimumWidth(fontMetrics().averageCharWidth() * 60);
        auto* layout = new QVBoxLayout(this);
        auto* heading = new QLabel(
            keepPathsWhole(description, fontMetrics(), fontMetrics().averageCharWidth() * 90), this);
        heading->setObjectName(QStringLiteral("description"));
        heading->setAccessibleName(description);
        heading->setWordWrap(true);
        layout->addWidget(heading);
        m_amount = new QLabel(this);
        m_amount->setObjectName(QStringLiteral("amount"));
        layout->addWidget(m_amount);
        m_bar = new QProgressBar(this);
        m_bar->setObjectName(QStringLiteral("bar"));
        m_bar->setAccessibleName(Texts::tr("Progress"));
        m_bar->setAccessibleDescription(description);
        m_bar->setRange(0, 0); // busy until the count of the work is in
        layout->addWidget(m_bar);
        m_rate = new QLabel(this);
        m_rate->setObjectName(QStringLiteral("rate"));
        layout->addWidget(m_rate);
        m_cancel = new QPushButton(Texts::tr("Cancel"), this);
        m_cancel->setObjectName(QStringLiteral("cancelButton"));
        layout->addWidget(m_cancel, 0, Qt::AlignRight);
        connect(m_cancel, &QPushButton::clicked, this, &ProgressDialog::reject);
        auto* ticker = new QTimer(this);
        connect(ticker, &QTimer::timeout, this, &ProgressDialog::showDone);
        ticker->start(250);
        showDone();
    }

    // Escape arrives here too. The base reject() is not called, since it would hide the dialog
    // while the operation still runs; the dialog goes when runLongOperation() deletes it.
    void reject() override {
        m_progress.requestCancel();
        m_cancel->setEnabled(false);
        m_cancel->setText(Texts::tr("Cancelling..."));
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        reject();
        event->ignore();
    }

private:
    void showDone() {
        ProgressSnapshot now;
        now.bytesDone = m_progress.bytes();
        now.itemsDone = m_progress.items();
        const std::uint64_t bytesCounted = m_total ? m_total->bytes.load() : 0;
        const std::uint64_t itemsCounted = m_total ? m_total->items.load() : 0;
        now.totalKnown = m_total && m_total->complete.load();
        if (now.totalKnown) {
            now.bytesTotal = bytesCounted;
            now.itemsTotal = itemsCounted;
        }
        m_meter.sample(ThroughputMeter::Clock::now(), now.done());

        if (!m_total) {
            // Nothing counts the work: what is done is all there is to tell.
            setText(m_amount, Texts::tr("%1 items, %2 done", nullptr,
                                                             pluralCount(now.itemsDone))
                                  .arg(QLocale().toString(static_cast<qulonglong>(now.itemsDone)),
                                       QLocale().formattedDataSize(static_cast<qint64>(now.bytesDone), 1,
                                                                   QLocale::DataSizeIecFormat)));
        } else {
            setText(m_amount, amountText(now, bytesCounted, itemsCounted));
        }
        // The first known fraction switches the bar from busy to determinate. A fraction of 0.25
        // becomes step 250 of 1000.
        if (const auto fraction = doneFraction(now)) {
            if (m_bar->maximum() != barSteps)
                m_bar->setRange(0, barSteps);
            m_bar->setValue(static_cast<int>(*fraction * barSteps));
        }
        setText(m_rate, rateText(now, m_meter.perSecond()));
    }

    // Sets a label only when its text changes, so a screen reader announces changes, not ticks.
    static void setText(QLabel* label, const QString& text) {
        if (label->text() != text)
            label->setText(text);
    }

    static constexpr int barSteps = 1000;

    SharedProgress& m_progress;
    const WorkTally* m_total;
    ThroughputMeter m_meter;
    QLabel* m_amount;
    QProgressBar* m_bar;
    QLabel* m_rate;
    QPushButton* m_cancel;
};

// Lets the user's input reach only the progress dialog while an operation runs.
class InputGate final : public QObject {
public:
    // Holds the caller's QPointer by reference, so a dialog created later is recognised without
    // telling the gate. Until then the pointer is null and the listed events are blocked for every
    // widget.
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
        // Objects that are not widgets are let through: Qt hands native input to a QWindow first
        // and only then to the widget under it, so blocking there would cut off the dialog too.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || (m_open && widget->window() == m_open.data()))
            return false;
        // Returning true ends the delivery; the ignore() matters for Close, where an accepted
        // event would let the window close.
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
    return runLongOperation(parent, description, std::move(operation), WorkCounter(), dialogDelay);
}

Result<void> runLongOperation(QWidget* parent, const QString& description, LongOperation operation,
                              WorkCounter countWork, std::chrono::milliseconds dialogDelay) {
    // Other code can run inside the local loop, such as a timer's handler, and call in again; it
    // is refused at once with EBUSY, its operation not started.
    if (g_running)
        return errorFromText(EBUSY, Texts::tr("Another operation is still running."));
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
        // Posted, not called directly: a quick operation may finish before loop.exec() starts, and
        // a quit() made then would be lost. A queued one waits until the loop runs.
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    // The count serves only the dialog: it starts with it, so an operation over before the dialog would
    // show pays nothing for it.
    WorkTally total;
    // Not joinable until the timer handler assigns a real thread, which is how the end of the
    // function knows whether there is one to wait for.
    std::thread counter;

    QTimer delay;
    delay.setSingleShot(true);
    QObject::connect(&delay, &QTimer::timeout, &loop, [&] {
        // The timer can fire after the worker is done but before the queued quit is handled; no
        // dialog is opened then.
        if (finished.load())
            return;
        if (countWork) {
            counter = std::thread([&] { countWork(total, finished); });
        }
        dialog = new ProgressDialog(parent, description, progress, countWork ? &total : nullptr);
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        dialog->show();
    });
    delay.start(dialogDelay);
    loop.exec();

    // The loop also ends when the application is told to quit; the user's files come first, so the
    // operation is stopped and waited for.
    if (!finished.load())
        progress.requestCancel();
    // Joining makes the worker's write to outcome visible here, and guarantees that finished is
    // set, which tells the counter to stop, before the counter is waited for.
    worker.join();
    if (counter.joinable())
        counter.join();
    // The pointer is null if the dialog was never made or its parent has already destroyed it;
    // deleting null does nothing.
    delete dialog.data();
    g_running = false;
    return outcome;
}

} // namespace platform
