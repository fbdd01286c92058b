#include "dialogctl/pictures.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace pendlow {

namespace {

// One hex digit a pixel, an index into the standard 16-colour palette:
// 0 black, 4 navy, 7 silver, 8 grey, B yellow, 3 olive, C blue, F white.
constexpr std::array<std::string_view, 15> toolboxDrawing = {
    "8888888888888888", //
    "8CCCCCCCCCCCFCF8", // a dialog's title bar with its buttons
    "8CCCCCCCCCCCCCC8", //
    "87777777777777F8", //
    "87BB3777777777F8", // an open folder
    "8B33BBBBB77777F8", //
    "8BFFFFFFB77777F8", //
    "8BFFFFFFFB7777F8", //
    "87BFFFFFFFB777F8", //
    "87BBBBBBBBBB77F8", //
    "87777777777777F8", //
    "8777800000008778", // OK button
    "877780FFFFF08778", //
    "8777800000008778", //
    "8888888888888888", //
};

constexpr std::array<std::string_view, 16> logoDrawing = {
    "0000000000000000", //
    "04444444444F4F40", // title bar
    "0444444444444440", //
    "0FFFFFFFFFFFFFF0", //
    "0F00000000000FF0", // a file-name box
    "0F0FFFFFFFFFF0F0", //
    "0F00000000000FF0", //
    "0FFFFFFFFFFFFFF0", //
    "0F77777777777FF0", // a list of files
    "0F7FFFFFFFFF7FF0", //
    "0F7F0000000F7FF0", //
    "0F7FFFFFFFFF7FF0", //
    "0F77777777777FF0", //
    "0FFFFF8888808FF0", // two buttons
    "0FFFFFFFFFFFFFF0", //
    "0000000000000000", //
};

constexpr std::array<std::uint32_t, 16> palette = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

constexpr std::size_t headerSize = 14 + 40 + 16 * 4;
constexpr std::size_t rowSize = 8; // 16 pixels of 4 bits, already a multiple of 4 bytes

constexpr std::uint8_t nibble(char c) {
    return static_cast<std::uint8_t>(c <= '9' ? c - '0' : c - 'A' + 10);
}

template <std::size_t Rows>
constexpr std::array<std::uint8_t, headerSize + Rows * rowSize>
bitmapOf(const std::array<std::string_view, Rows>& drawing) {
    std::array<std::uint8_t, headerSize + Rows * rowSize> out{};
    std::size_t at = 0;
    auto put16 = [&](std::uint32_t v) {
        out[at++] = std::uint8_t(v);
        out[at++] = std::uint8_t(v >> 8);
    };
    auto put32 = [&](std::uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    // File header.
    out[at++] = 'B';
    out[at++] = 'M';
    put32(out.size());
    put32(0);
    put32(headerSize);
    // Information header.
    put32(40);
    put32(16);   // width
    put32(Rows); // height, positive: rows from the bottom up
    put16(1);    // planes
    put16(4);    // bits a pixel
    put32(0);    // no compression
    put32(Rows * rowSize);
    put32(2835); // 72 dpi
    put32(2835);
    put32(16); // colours used
    put32(16); // colours important
    for (std::uint32_t rgb : palette) {
        out[at++] = std::uint8_t(rgb);       // blue
        out[at++] = std::uint8_t(rgb >> 8);  // green
        out[at++] = std::uint8_t(rgb >> 16); // red
        out[at++] = 0;
    }
    for (std::size_t row = Rows; row-- > 0;) {
        for (std::size_t x = 0; x < 16; x += 2)
            out[at++] = std::uint8_t(nibble(drawing[row][x]) << 4 | nibble(drawing[row][x + 1]));
    }
    return out;
}

// Kept in sections of their own so that a tool can read them from the file without loading it.
__attribute__((section(".pendlow.bitmap.30000"), used)) constexpr auto toolboxData = bitmapOf(toolboxDrawing);
__attribute__((section(".pendlow.logo"), used)) constexpr auto logoData = bitmapOf(logoDrawing);

} // namespace

std::span<const std::uint8_t> toolboxBitmap() {
    return toolboxData;
}
std::span<const std::uint8_t> logoBitmap() {
    return logoData;
}

} // namespace pendlow
