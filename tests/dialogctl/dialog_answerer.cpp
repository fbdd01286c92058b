/*
 * Answers the modal dialogs of the process it is loaded into, driven by a queue of text steps. A
 * timer started with the Qt application looks for the active modal dialog, takes the next step for
 * it and works the dialog's own widgets. The exported functions fill the queue and report the
 * count. Steps may be added at any time before the dialog they are meant for is noticed.
 */
#include "dialog_answerer.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>

namespace {

std::mutex lock;
std::deque<std::string> steps;
int answered = 0;

std::string nextStep() {
    std::lock_guard<std::mutex> hold(lock);
    if (steps.empty())
        return "cancel";
    std::string step = steps.front();
    steps.pop_front();
    return step;
}

// With DIALOG_ANSWERER_TITLES naming a file, the title of each dialog answered is added to it, one a line,
// for a check of the language the dialogs speak.
void noteTitle(const QDialog* dialog) {
    const char* file = std::getenv("DIALOG_ANSWERER_TITLES");
    if (!file || !*file)
        return;
    if (std::FILE* titles = std::fopen(file, "a")) {
        std::fprintf(titles, "%s\n", dialog->windowTitle().toUtf8().constData());
        std::fclose(titles);
    }
}

// A choose step for a dialog without a file name box falls through to the rejection, and its step
// is spent. Closing is queued, so the dialog ends from the event loop and not inside the timer's
// callback.
void answer(QDialog* dialog) {
    const std::string step = nextStep();
    ++answered;
    noteTitle(dialog);
    if (step.rfind("choose ", 0) == 0) {
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
            name->setText(QString::fromUtf8(step.substr(7)));
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
            return;
        }
    }
    QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
}

void startAnswering() {
    auto* timer = new QTimer(QCoreApplication::instance());
    // A QPointer turns null when its dialog is destroyed, so a later dialog at the same address
    // still counts as new.
    auto* last = new QPointer<QWidget>;
    QObject::connect(timer, &QTimer::timeout, [last] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog == last->data())
            return;
        *last = dialog;
        answer(dialog);
    });
    timer->start(20);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startAnswering)

extern "C" {

__attribute__((visibility("default"))) void dialogAnswererScript(const char* text) {
    std::lock_guard<std::mutex> hold(lock);
    std::string all = text;
    std::size_t start = 0;
    while (start < all.size()) {
        std::size_t end = all.find('\n', start);
        if (end == std::string::npos)
            end = all.size();
        // Blank lines add no step.
        if (end > start)
            steps.push_back(all.substr(start, end - start));
        start = end + 1;
    }
}

__attribute__((visibility("default"))) int dialogAnswererAnswered(void) {
    return answered;
}

} // extern "C"
