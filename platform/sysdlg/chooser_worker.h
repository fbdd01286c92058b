#pragma once
// Work the file chooser hands to a thread beside the windows' own: reading a folder while the dialog is
// built, sorting the rows no screen shows yet.

#include <QThreadPool>

#include <functional>
#include <future>
#include <memory>
#include <type_traits>

namespace platform::sysdlg {

// Threads made once and kept waiting for as long as the application lives. A thread made on the spot
// is often put on the processor of the thread that made it and starts only once that one waits, which
// the windows' thread, building a dialog, does not do for milliseconds; a waiting thread woken starts
// at once on another processor.
QThreadPool& chooserWorkers();
// Makes the threads now and returns once they wait.
void readyChooserWorkers();

template <class Work> auto onChooserWorker(Work work) -> std::future<std::invoke_result_t<Work>> {
    auto task = std::make_shared<std::packaged_task<std::invoke_result_t<Work>()>>(std::move(work));
    auto result = task->get_future();
    chooserWorkers().start([task] { (*task)(); });
    return result;
}

} // namespace platform::sysdlg
