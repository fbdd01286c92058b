#pragma once
/* The system dialog functions, as a host's common-dialog library offers them: one header for all of
 * them. Each takes the address of its single-byte record (text members UTF-8 on this platform), shows
 * its dialog modally on the calling thread, writes the user's choice back into the record and returns
 * nonzero; it returns zero when the user cancelled or the dialog failed. When the process has no
 * toolkit application yet (a host written in C), the first call makes one on the calling thread.
 * Every dialog asks the installed responder (platform/core/responder.h) first. */

#include "platform/sysdlg/color_dialog.h"
#include "platform/sysdlg/file_dialogs.h"
#include "platform/sysdlg/font_dialog.h"
#include "platform/sysdlg/global_memory.h"
#include "platform/sysdlg/print_dialogs.h"
#include "platform/sysdlg/printers.h"
