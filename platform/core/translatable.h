#pragma once
// Marks a text that the user reads, formed where the toolkit is not at hand. The text stays as it is
// here; the window that shows it looks it up in the user's language under the same context. The marker
// is the toolkit's own, so that the translation tools find these texts like any other.

#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(context, text) text
#endif
