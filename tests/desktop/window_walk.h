#pragma once
// Opens every window of the program as a user meets it, for tests that look at all of them at once: the
// main window, the editor, the find dialog and, while an operation runs, the progress dialog.

#include "app/editor/editor_window.h"
#include "app/editor/find_dialog.h"
#include "app/main_window/main_window.h"
#include "platform/forms/form_instance.h"
#include "platform/forms/long_operation.h"

#include <QApplication>
#include <QTimer>

#include <atomic>
#include <functional>
#include <thread>

namespace testing_support {

// Unloading the main window ends the program, which tells every event loop to stop; a short run of the
// application's own loop clears that again for the next test.
inline void closeAllWindows() {
    platform::FormInstance<vostrel::Form3>::unload();
    platform::FormInstance<vostrel::Form2>::unload();
    platform::FormInstance<vostrel::Form1>::unload();
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

// Runs an operation that waits until `look` has seen its progress dialog, and hands the dialog to it.
inline void withProgressDialog(const std::function<void(QWidget* dialog)>& look,
                               std::uint64_t bytesDone = 3 << 20, std::uint64_t itemsDone = 2) {
    std::atomic<bool> seen{false};
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || seen.load())
            return;
        // Let it show what the worker reported before looking.
        QTimer::singleShot(300, [&, dialog] {
            look(dialog);
            seen.store(true);
        });
        poll.stop();
    });
    poll.start();
    auto* parent = &platform::FormInstance<vostrel::Form1>::get();
    const auto outcome = platform::runLongOperation(
        parent, QStringLiteral("Copying /tmp/a to /tmp/b"),
        [&](platform::fs::Progress& progress) -> platform::Result<void> {
            progress.advanced(bytesDone, itemsDone);
            while (!seen.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return {};
        },
        std::chrono::milliseconds(0));
    (void)outcome;
}

} // namespace testing_support
