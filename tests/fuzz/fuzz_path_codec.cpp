// The path codec: every byte string comes back from its text exactly; any UTF-16 text (the input's
// bytes taken pairwise) encodes without a crash, and its bytes decode to a text that encodes the same.

#include "platform/core/path_codec.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (platform::pathBytesFromText(platform::pathTextFromBytes(bytes)) != bytes)
        std::abort();
    std::u16string text(size / 2, u'\0');
    std::memcpy(text.data(), data, text.size() * 2);
    const std::string encoded = platform::pathBytesFromText(text);
    if (platform::pathBytesFromText(platform::pathTextFromBytes(encoded)) != encoded)
        std::abort();
    return 0;
}
