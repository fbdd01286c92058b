// The text decoder: any file's bytes decode, and encoding the text in the encoding found gives the same
// bytes back, so that opening and saving a file unchanged changes nothing.

#include "platform/text/text_codec.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const platform::DecodedText decoded = platform::decodeText(bytes);
    if (platform::encodeText(decoded.text, decoded.encoding) != bytes)
        std::abort();
    return 0;
}
