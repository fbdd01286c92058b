#pragma once
/* Movable memory blocks behind handles: GlobalAlloc, GlobalLock, GlobalUnlock, GlobalFree, RtlMoveMemory. */

#include "platform/sysdlg/types.h"

COM_EXTERN_C_BEGIN

/* Declarations come with the font and printer dialogs. */

COM_EXTERN_C_END
