/* A host written in C, with no toolkit of its own, started without any display: the open dialog fails
 * (zero) instead of ending the process, and writes nothing. */

#include "platform/sysdlg/commdlg.h"

#include <stdio.h>
#include <string.h>

int main(void) {
    char file[3 * 261] = "keep.txt";
    OPENFILENAMEA record;
    memset(&record, 0, sizeof record);
    record.lStructSize = sizeof record;
    record.lpstrFile = file;
    record.nMaxFile = 261;
    const BOOL shown = GetOpenFileNameA(&record);
    const int kept = strcmp(file, "keep.txt") == 0;
    if (shown != 0 || !kept) {
        printf("0 passed, 1 failed\n");
        return 1;
    }
    printf("1 passed, 0 failed\n");
    return 0;
}
