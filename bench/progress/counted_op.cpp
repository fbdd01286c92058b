// Runs one call of the file system object as the main window does, with its progress read by a second
// party, and by default with the work counted on a thread beside it as the progress dialog has it (from
// the moment the dialog would show, at half a second):
//     counted_op [--no-count] [--at-once] copyfolder|copyfile|movefolder|deletefolder SOURCE [DESTINATION]
// --at-once starts the count with the operation instead, to show what the count itself costs.
// Timing it with and without --no-count, alternately, shows what counting costs the operation.

#include "platform/forms/work_count.h"
#include "platform/fs/file_system_object.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

using namespace platform;

namespace {

class ReadProgress final : public fs::Progress {
public:
    void advanced(std::uint64_t bytesDone, std::uint64_t itemsDone) override {
        m_bytes.store(bytesDone, std::memory_order_relaxed);
        m_items.store(itemsDone, std::memory_order_relaxed);
    }
    bool cancelRequested() const override { return false; }

private:
    std::atomic<std::uint64_t> m_bytes{0};
    std::atomic<std::uint64_t> m_items{0};
};

} // namespace

int main(int argc, char** argv) {
    int arg = 1;
    const bool counting = !(argc > arg && std::strcmp(argv[arg], "--no-count") == 0);
    if (!counting)
        ++arg;
    const bool atOnce = argc > arg && std::strcmp(argv[arg], "--at-once") == 0;
    if (atOnce)
        ++arg;
    if (argc - arg < 2) {
        std::fprintf(stderr, "usage: %s [--no-count] OPERATION SOURCE [DESTINATION]\n", argv[0]);
        return 2;
    }
    const char* op = argv[arg];
    const std::string source = argv[arg + 1];
    const fs::Path from(source);
    const fs::Path destination(argc - arg > 2 ? argv[arg + 2] : "");
    const bool removes = std::strncmp(op, "delete", 6) == 0;

    ReadProgress progress;
    WorkTally tally;
    std::atomic<bool> finished{false};
    std::mutex lock;
    std::condition_variable done;
    std::thread counter;
    if (counting) {
        counter = std::thread([&] {
            if (!atOnce) {
                std::unique_lock<std::mutex> waiting(lock);
                if (done.wait_for(waiting, std::chrono::milliseconds(500), [&] { return finished.load(); }))
                    return;
            }
            countWork(source, removes ? CountBytes::No : CountBytes::Yes, tally, finished);
        });
    }

    fs::FileSystemObject fso(&progress);
    Result<void> result = Error(EINVAL, "unknown operation");
    if (!std::strcmp(op, "copyfolder"))
        result = fso.CopyFolder(from, destination, fs::Overwrite::Yes);
    else if (!std::strcmp(op, "copyfile"))
        result = fso.CopyFile(from, destination, fs::Overwrite::Yes);
    else if (!std::strcmp(op, "movefolder"))
        result = fso.MoveFolder(from, destination);
    else if (!std::strcmp(op, "deletefolder"))
        result = fso.DeleteFolder(from, fs::Force::No);
    {
        const std::lock_guard<std::mutex> locked(lock);
        finished.store(true);
    }
    done.notify_all();
    if (counter.joinable())
        counter.join();
    if (!result) {
        std::fprintf(stderr, "%s\n", result.error().text().c_str());
        return 1;
    }
    return 0;
}
