/* Compiled for a 32-bit target only: the header's checks of the open-file record's published layout,
 * offsets and size, are in force there. */

#include "platform/sysdlg/file_dialogs.h"

_Static_assert(UINTPTR_MAX == 0xFFFFFFFFu, "compiled for a 32-bit target");
