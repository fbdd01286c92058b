#pragma once
// The calls of the system dialog functions, one per Show method. Each returns what the system function
// returns: nonzero when the user confirmed, zero when the user cancelled or the dialog failed.
//
// The records each call fills and reads come with the dialogs themselves; until a dialog is built its
// call reports zero, as a dialog that could not be shown does.

#include <cstdint>

namespace pendlow {

enum class SystemDialog { Open, Save, Font, Color, PageSetup, Printer };

std::int32_t callSystemDialog(SystemDialog dialog);

} // namespace pendlow
