// The property bag reader: any saved data loads or is refused with a line, never a crash; a bag that
// loads saves to a text that loads to the same bag.

#include "platform/com/error_info.h"
#include "platform/com/property_bag.h"

#include <cstdlib>
#include <string>

namespace {

std::string saved(IPropertyBag* bag) {
    char* text = nullptr;
    size_t length = 0;
    if (ComSavePropertyBag(bag, &text, &length) != S_OK)
        std::abort();
    std::string result(text, length);
    CoTaskMemFree(text);
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    IPropertyBag* bag = nullptr;
    if (ComLoadPropertyBag(reinterpret_cast<const char*>(data), size, &bag) != S_OK) {
        SetErrorInfo(0, nullptr);
        return 0;
    }
    const std::string text = saved(bag);
    bag->lpVtbl->Release(bag);
    IPropertyBag* again = nullptr;
    if (ComLoadPropertyBag(text.data(), text.size(), &again) != S_OK)
        std::abort();
    if (saved(again) != text)
        std::abort();
    again->lpVtbl->Release(again);
    return 0;
}
