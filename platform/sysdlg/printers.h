#pragma once
/* The printers of the system's print service: the process's current printer and the list of all. */

#include "platform/sysdlg/types.h"

COM_EXTERN_C_BEGIN

/* Declarations come with the printer dialog. */

COM_EXTERN_C_END
