#include "platform/sysdlg/chooser_worker.h"

#include <QCoreApplication>
#include <QPointer>

#include <latch>
#include <memory>

namespace platform::sysdlg {

QThreadPool& chooserWorkers() {
    // Owned by the application, which waits for its threads when it goes.
    static QPointer<QThreadPool> pool;
    if (!pool) {
        pool = new QThreadPool(QCoreApplication::instance());
        pool->setExpiryTimeout(-1);
        // A folder's reading, its names' decoding (then the sorting of its later rows), and the
        // dialog's other errands: its places, its drawing memory.
        pool->setMaxThreadCount(3);
    }
    return *pool;
}

void readyChooserWorkers() {
    QThreadPool& pool = chooserWorkers();
    // Each task holds its thread until all have one; the latch is shared, since a task may still be
    // leaving its wait when this returns.
    const auto started = std::make_shared<std::latch>(pool.maxThreadCount());
    for (int thread = 0; thread < pool.maxThreadCount(); ++thread)
        pool.start([started] { started->arrive_and_wait(); });
    started->wait();
}

} // namespace platform::sysdlg
