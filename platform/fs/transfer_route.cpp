/*
 * Shares one unowned route pointer across threads, null until installed.
 */
#include "platform/fs/transfer_route.h"

#include <atomic>

namespace platform::fs {

namespace {
std::atomic<const TransferRoute*> installed{nullptr};
} // namespace

void installTransferRoute(const TransferRoute* route) {
    // Pairs with the acquire load, so a reader sees the route fully built.
    installed.store(route, std::memory_order_release);
}

const TransferRoute* installedTransferRoute() {
    return installed.load(std::memory_order_acquire);
}

} // namespace platform::fs
