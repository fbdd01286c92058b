/*
 * Keeps one process-wide pointer to the dialog functions in use. It is never null, because
 * installing nullptr selects the platform's table, so systemDialogs() dereferences it without a
 * check.
 */
#include "dialogctl/system_dialogs.h"

namespace pendlow {

namespace {

constexpr SystemDialogFunctions platformFunctions{
    GetOpenFileNameA, GetSaveFileNameA, ChooseFontA, ChooseColorA, PageSetupDlgA, PrintDlgA,
};

const SystemDialogFunctions* installed = &platformFunctions;

} // namespace

const SystemDialogFunctions& systemDialogs() {
    return *installed;
}

const SystemDialogFunctions* installSystemDialogs(const SystemDialogFunctions* functions) {
    const SystemDialogFunctions* before = installed;
    installed = functions ? functions : &platformFunctions;
    return before;
}

} // namespace pendlow
