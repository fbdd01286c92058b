#include "dialogctl/system_dialog_call.h"

#include "platform/core/path_codec.h"

namespace pendlow {

namespace {
constexpr std::size_t maxBytesPerCharacter = 3;
} // namespace

HWND dialogOwner(ControlHost* host) {
    return host ? host->window() : HWND(0);
}

SingleByteText::SingleByteText(const WideText& wide) {
    if (!wide)
        return;
    m_length = wide->size();
    std::string bytes = platform::pathBytesFromText(*wide);
    // The rest of the room stays NUL, so a function that writes a shorter answer leaves it terminated.
    bytes.resize(maxBytesPerCharacter * m_length + 1, '\0');
    m_bytes = std::move(bytes);
}

LPSTR SingleByteText::data() {
    return m_bytes ? m_bytes->data() : nullptr;
}

std::size_t SingleByteText::capacity() const {
    return m_bytes ? m_bytes->size() : 0;
}

WideText SingleByteText::copyBack() const {
    if (!m_bytes)
        return std::nullopt;
    // Decoded whole, the terminator left out, so that NULs inside the buffer come back as they stand.
    String text = platform::pathTextFromBytes(std::string_view(*m_bytes).substr(0, m_bytes->size() - 1));
    text.resize(m_length, u'\0');
    return text;
}

} // namespace pendlow
