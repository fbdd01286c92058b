/* A host written in C that asks for one dialog and prints what came back.
 *
 *   portal_host open|many|save TITLE FOLDER [NAME [FILTER-INDEX [MAX-FILE]]]
 *       An open dialog (many: with multiple selection) or a save dialog on the filters "Text Files"
 *       and "All Files", with room for MAX-FILE characters (1024 unless given). Prints 1, the answer's bytes in hex up to its closing double NUL (the NULs
 *       between the names of a multiple selection as 00) and the filter index, or "0  INDEX" for a
 *       cancelled or failed dialog.
 *   portal_host print
 *       The print dialog on the default printer. Prints 1, the chosen printer's name, its copies and
 *       its orientation, or 0.
 */

#include "platform/sysdlg/commdlg.h"
#include "platform/sysdlg/global_memory.h"
#include "platform/sysdlg/print_dialogs.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int print(void) {
    PRINTDLGA record;
    memset(&record, 0, sizeof record);
    record.lStructSize = sizeof record;
    const BOOL shown = PrintDlgA(&record);
    const DEVMODEA* mode = record.hDevMode ? (const DEVMODEA*)GlobalLock(record.hDevMode) : NULL;
    if (shown && mode)
        printf("1 %.32s %d %d\n", (const char*)mode->dmDeviceName, mode->dmCopies, mode->dmOrientation);
    else
        printf("0\n");
    if (mode)
        GlobalUnlock(record.hDevMode);
    GlobalFree(record.hDevMode);
    GlobalFree(record.hDevNames);
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 2 && strcmp(argv[1], "print") == 0)
        return print();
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
    record.nMaxFile = argc > 6 ? (DWORD)atoi(argv[6]) : 1024;
    record.lpstrFilter = filter;
    record.nFilterIndex = argc > 5 ? (DWORD)atoi(argv[5]) : 1;
    record.lpstrTitle = argv[2];
    record.lpstrInitialDir = argv[3];
    record.Flags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    const int save = strcmp(argv[1], "save") == 0;
    if (!save)
        record.Flags |= OFN_FILEMUSTEXIST;
    if (strcmp(argv[1], "many") == 0)
        record.Flags |= OFN_ALLOWMULTISELECT | OFN_EXPLORER;
    const BOOL shown = save ? GetSaveFileNameA(&record) : GetOpenFileNameA(&record);
    printf("%d ", shown ? 1 : 0);
    for (const char* c = file; shown && c < file + sizeof file - 1 && (c[0] || c[1]); ++c)
        printf("%02x", (unsigned char)*c);
    printf(" %u\n", (unsigned)record.nFilterIndex);
    return 0;
}
