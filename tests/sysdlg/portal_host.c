/* A host written in C that asks for one open or save dialog and prints what came back: 1 and the path's
 * bytes in hex, or 0 for a cancelled or failed dialog.
 *
 * Usage: portal_host open|save TITLE FOLDER [NAME] */

#include "platform/sysdlg/commdlg.h"

#include <stdio.h>
#include <string.h>

int main(int argc, char** argv) {
    if (argc < 4)
        return 2;
    static char file[3 * 1024];
    memset(file, 0, sizeof file);
    if (argc > 4)
        strncpy(file, argv[4], 1000);
    static const char filter[] = "Text Files\0*.txt\0All Files\0*\0";
    OPENFILENAMEA record;
    memset(&record, 0, sizeof record);
    record.lStructSize = sizeof record;
    record.lpstrFile = file;
    record.nMaxFile = 1024;
    record.lpstrFilter = filter;
    record.nFilterIndex = 1;
    record.lpstrTitle = argv[2];
    record.lpstrInitialDir = argv[3];
    record.Flags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    const int open = strcmp(argv[1], "open") == 0;
    if (open)
        record.Flags |= OFN_FILEMUSTEXIST;
    const BOOL shown = open ? GetOpenFileNameA(&record) : GetSaveFileNameA(&record);
    printf("%d ", shown ? 1 : 0);
    for (const char* c = file; shown && *c; ++c)
        printf("%02x", (unsigned char)*c);
    printf(" %u\n", (unsigned)record.nFilterIndex);
    return 0;
}
