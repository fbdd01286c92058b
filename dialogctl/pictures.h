#pragma once
// The library's two small pictures, our own drawings, kept in the file as 16-colour bitmaps (the
// BMP format, 4 bits a pixel, the standard 16-colour palette):
// - the toolbox picture, resource 30000, 16 x 15 pixels, in section ".pendlow.bitmap.30000";
// - the design-surface logo `imgLogo`, 16 x 16 pixels, in section ".pendlow.logo".
// Either can be taken out of the file with `objcopy -O binary --only-section=<section> Pendlow.so x.bmp`.

#include <cstdint>
#include <span>

namespace pendlow {

std::span<const std::uint8_t> toolboxBitmap();
std::span<const std::uint8_t> logoBitmap();

} // namespace pendlow
