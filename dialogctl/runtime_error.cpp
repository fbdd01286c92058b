/*
 * Builds the RuntimeError values that the rest of the control returns, either from an error number
 * of its own or from a failed call's HRESULT.
 */
#include "dialogctl/runtime_error.h"

#include "dialogctl/module_identity.h"

#include "platform/com/cpp/values.h"
#include "platform/com/error_info.h"

namespace pendlow {

std::int32_t RuntimeError::number() const {
    return ComErrorNumber(scode);
}

RuntimeError raisedError(std::int32_t number, String description, String helpFile,
                         std::uint32_t helpContext) {
    // Number 32755 (0x7FF3) becomes scode 0x800A7FF3; the mask keeps the number out of the
    // facility and severity bits.
    return RuntimeError{MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, std::uint32_t(number) & 0xFFFF),
                        applicationName(), std::move(description), std::move(helpFile), helpContext};
}

RuntimeError failedCall(std::int32_t hr) {
    String description = u"Out of memory.";
    // When no description is available, the text set above stays.
    if (char* text = ComDescribeError(hr)) {
        description = com::Bstr::adopt(ComBstrFromUtf8(text, std::char_traits<char>::length(text))).view();
        CoTaskMemFree(text);
    }
    return RuntimeError{hr, applicationName(), std::move(description), {}, 0};
}

} // namespace pendlow
