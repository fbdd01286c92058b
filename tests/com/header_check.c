/* The published headers compile as plain C11: a host written in C sees the same records. */
#include "platform/com/com.h"

size_t comHeaderCheckVariantSize(void) { return sizeof(VARIANT); }
size_t comHeaderCheckExcepInfoSize(void) { return sizeof(EXCEPINFO); }
