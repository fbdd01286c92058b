// The reader of a module's needed libraries and the check of its segments: any bytes are read or
// refused, never read out of bounds.

#include "platform/com/elf_dependencies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    com::elf::Dependencies dependencies;
    com::elf::readDependencies(data, size, dependencies);
    (void)com::elf::segmentsBeyondTheEnd(data, size);
    return 0;
}
