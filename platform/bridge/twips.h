#pragma once
// Window geometry is given in twips (1440 to the inch). At 96 dpi a device-independent pixel is 15
// twips; Qt scales device-independent pixels to the screen.

#include <QRect>

namespace platform {

constexpr int twipsPerPixel = 15;

constexpr int twipsToPixels(int twips) { return (twips + twipsPerPixel / 2) / twipsPerPixel; }
constexpr int pixelsToTwips(int pixels) { return pixels * twipsPerPixel; }

inline QRect twipsRect(int left, int top, int width, int height) {
    return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}

// The control's stored extent is in HIMETRIC (hundredths of a millimetre): 2540 to the inch.
constexpr int twipsToHimetric(int twips) { return (twips * 2540 + 720) / 1440; }
constexpr int himetricToTwips(int himetric) { return (himetric * 1440 + 1270) / 2540; }

} // namespace platform
