#include "dialogctl/cancel_contract.h"

namespace pendlow {

RuntimeError cancelError() {
    return raisedError(cancelErrorNumber, u"Cancel was selected.", u"cmdlg98.chm", cancelErrorNumber);
}

Fallible<ShowResult> cancelledOutcome(Boolean cancelErrorSetting) {
    // Any nonzero value counts as True, as a Boolean test does.
    if (cancelErrorSetting != False)
        return cancelError();
    return ShowResult{};
}

} // namespace pendlow
