/* The plain-C host's checks of the real dialogs. */
#ifndef PENDLOW_C_HOST_DIALOGS_H
#define PENDLOW_C_HOST_DIALOGS_H

#include "c_host_support.h"

/* Loads the dialog answerer from `path`; 0 when it cannot be loaded. Before the first dialog. */
int loadDialogAnswerer(const char* path);

/* ShowOpen with CancelError False and True against the real dialog, chosen and cancelled. */
void checkRealOpenDialog(const char* sandbox);

/* The control's type information: its functions by name, identifier, kind and argument. */
void checkTypeInformation(void);

#endif
