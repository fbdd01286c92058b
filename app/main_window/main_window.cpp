#include "app/main_window/main_window.h"

#include "platform/core/twips.h"

namespace vostrel {

Form1::Form1() {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Form1"));
    setFixedSize(platform::twipsToPixels(7500), platform::twipsToPixels(8445));
}

void Form1::load() { setFixedHeight(platform::twipsToPixels(6500)); }

} // namespace vostrel
