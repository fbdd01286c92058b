/* The dialog records' headers as a plain C host compiles them. Built for a 32-bit target too, where the
 * headers check the published layouts (offsets and sizes) at compile time. */
#include "platform/sysdlg/commdlg.h"

int main(void) {
    return 0;
}
