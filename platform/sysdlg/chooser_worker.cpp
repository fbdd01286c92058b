#include "platform/sysdlg/chooser_worker.h"

#include <QCoreApplication>
#include <QPointer>

namespace platform::sysdlg {

QThreadPool& chooserWorkers() {
    // Owned by the application, which waits for its threads when it goes.
    static QPointer<QThreadPool> pool;
    if (!pool) {
        pool = new QThreadPool(QCoreApplication::instance());
        pool->setExpiryTimeout(-1);
        pool->setMaxThreadCount(2); // a folder's reading and the sorting of the last one
    }
    return *pool;
}

} // namespace platform::sysdlg
