#pragma once
// The libraries a shared object names as needed, and the folders it asks the loader to search, read
// from its dynamic section through an open descriptor; and whether its loadable segments lie within it.

#include <string>
#include <vector>

namespace com::elf {

struct Dependencies {
    std::vector<std::string> needed;
    // DT_RUNPATH, or DT_RPATH when there is none, split at ':'; "$ORIGIN" left for the caller.
    std::vector<std::string> searchPath;
};

// False when the file is not a shared object of this machine's kind or its dynamic section does not hold
// together; the loader then gives its own reason.
bool readDependencies(int fd, Dependencies& dependencies);

// The same, from the file's bytes (what the descriptor form reads).
bool readDependencies(const unsigned char* data, size_t size, Dependencies& dependencies);

// Why the loader cannot map the file whole, or an empty text: a loadable segment (or the program
// headers) reaching past the end of a file cut short would be mapped beyond it, and the first touch
// of those pages kills the process with SIGBUS. A file that is no shared object of this machine's kind
// gives an empty text too; the loader then gives its own reason.
std::string segmentsBeyondTheEnd(int fd);
std::string segmentsBeyondTheEnd(const unsigned char* data, size_t size);

} // namespace com::elf
