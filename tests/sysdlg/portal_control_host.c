/* A host written in C that places the control, registered in a scratch registry, and calls its
 * ShowPrinter late bound; then prints the HRESULT and what the current printer has become: its name,
 * copies and orientation.
 *
 * Usage: portal_control_host <path of Pendlow.so> */

#define _GNU_SOURCE
#include "../dialogctl/c_host_support.h"

#include "platform/sysdlg/printers.h"

#include <dlfcn.h>
#include <ftw.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>

static int removeEntry(const char* path, const struct stat* info, int flag, struct FTW* walk) {
    (void)info, (void)flag, (void)walk;
    return remove(path);
}

int main(int argc, char** argv) {
    char modulePath[PATH_MAX];
    if (argc != 2 || !realpath(argv[1], modulePath))
        return 2;
    /* A registry of our own: never the user's. */
    char sandbox[] = "/tmp/pendlow-portal-host-XXXXXX";
    if (!mkdtemp(sandbox))
        return 2;
    setenv("XDG_DATA_HOME", sandbox, 1);
    void* module = dlopen(modulePath, RTLD_NOW | RTLD_LOCAL);
    ComDllRegisterServerFunction registerServer =
        module ? (ComDllRegisterServerFunction)dlsym(module, "DllRegisterServer") : NULL;
    Site site;
    siteInit(&site);
    IDispatch* control = registerServer && registerServer() == S_OK ? createControl(&site, NULL) : NULL;
    if (!control) {
        fprintf(stderr, "portal_control_host: the control could not be registered and placed\n");
        nftw(sandbox, removeEntry, 8, FTW_DEPTH | FTW_PHYS);
        return 1;
    }
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO info = {0};
    const HRESULT hr = ComDispatchCall(control, ID_ShowPrinter, NULL, 0, &result, &info);
    ComClearExcepInfo(&info);
    VariantClear(&result);
    char name[256] = {0};
    SIZE_T length = 0;
    SHORT copies = 0, orientation = 0;
    PrinterGetText(PRINTER_DEVICE_NAME, name, sizeof name, &length);
    PrinterGetSetting(PRINTER_COPIES, &copies);
    PrinterGetSetting(PRINTER_ORIENTATION, &orientation);
    printf("%x %s %d %d\n", (unsigned)hr, name, copies, orientation);
    destroyControl(control);
    ComDllUnregisterServerFunction unregisterServer =
        (ComDllUnregisterServerFunction)dlsym(module, "DllUnregisterServer");
    if (unregisterServer)
        unregisterServer();
    nftw(sandbox, removeEntry, 8, FTW_DEPTH | FTW_PHYS);
    return failures == 0 ? 0 : 1;
}
