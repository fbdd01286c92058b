#include "app/startup/warm_up.h"

#include <fontconfig/fontconfig.h>
#include <gio/gio.h>

namespace vostrel {

WarmUp::WarmUp()
    : m_thread([] {
        FcInit();
        // The monitor is created with the global main context, the one the user-interface thread's event
        // loop runs, so its signals arrive there as if it had been made there. The reference is kept
        // for the process's life, as the drive lists keep theirs.
        g_volume_monitor_get();
    }) {}

WarmUp::~WarmUp() {
    m_thread.join();
}

} // namespace vostrel
