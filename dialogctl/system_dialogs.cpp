#include "dialogctl/system_dialogs.h"

namespace pendlow {

std::int32_t callSystemDialog(SystemDialog) {
    return 0;
}

} // namespace pendlow
