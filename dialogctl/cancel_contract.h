#pragma once
// What every Show method does with its one system dialog call. The call's result is tested only for zero:
// nonzero means the user confirmed, and only then does the method apply its effects; zero means the user
// cancelled or the dialog failed (the two are not told apart), nothing changes, and the method either
// returns Empty or, with CancelError True, raises the cancel error.

#include "dialogctl/control_types.h"
#include "dialogctl/runtime_error.h"

#include <cstdint>
#include <optional>

namespace pendlow {

// The Variant a Show method returns: Empty, or a Long (the colour of ShowColor).
struct ShowResult {
    std::optional<Long> value;
    bool operator==(const ShowResult&) const = default;
};

constexpr std::int32_t cancelErrorNumber = 32755;

// The cancel error: number 32755, the library's application name as source, "Cancel was selected.",
// help file "cmdlg98.chm", help context 32755.
RuntimeError cancelError();

// The outcome of a cancelled or failed dialog for a control whose CancelError is `cancelErrorSetting`.
Fallible<ShowResult> cancelledOutcome(Boolean cancelErrorSetting);

// Runs a Show method: `callDialog()` calls the system dialog function once and returns its result;
// `onConfirmed()` applies the method's effects and gives its result.
template <class CallDialog, class OnConfirmed>
Fallible<ShowResult> runShowMethod(Boolean cancelErrorSetting, CallDialog callDialog,
                                   OnConfirmed onConfirmed) {
    if (callDialog() != 0)
        return onConfirmed();
    return cancelledOutcome(cancelErrorSetting);
}

} // namespace pendlow
