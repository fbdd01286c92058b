/*
 * Reads ELF64 headers to answer two questions: which libraries and search folders a shared object
 * names, and whether its loadable segments fit in the file. The public functions come in pairs,
 * one for a descriptor and one for bytes in memory; both wrap their source in a Reader, whose size
 * limits every access. parse goes from program headers to dynamic entries to string table, while
 * wholeness compares only header and segment ends with the file size. No state is kept between
 * calls.
 */
#include "platform/com/elf_dependencies.h"

#include <elf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <string>

namespace com::elf {

namespace {

// Bounds that keep a damaged file from making us read much.
constexpr size_t maxProgramHeaders = 4096;
// Entries past this count are ignored rather than refused; at 16 bytes each, at most 1 MiB is
// read.
constexpr size_t maxDynamicEntries = 65536;
// 16 MiB. A larger table makes parse fail, because the size comes from the file and is allocated
// before reading.
constexpr size_t maxStringTable = 16u << 20;

// Reads ranges of the file, from memory or through the descriptor.
class Reader {
public:
    Reader(const unsigned char* data, size_t size) : m_data(data), m_size(size) {}
    Reader(int fd, size_t size) : m_fd(fd), m_size(size) {}

    // Reads exactly length bytes or fails. The offset is checked first, so m_size - offset cannot
    // wrap, whereas offset + length could with values taken from a damaged file.
    bool read(uint64_t offset, void* out, size_t length) const {
        if (offset > m_size || length > m_size - offset)
            return false;
        if (m_data) {
            std::memcpy(out, m_data + offset, length);
            return true;
        }
        auto* bytes = static_cast<unsigned char*>(out);
        for (size_t done = 0; done < length;) {
            // pread may return fewer bytes than asked, hence the loop, and it leaves the
            // descriptor's own position untouched. A result of 0 means the file became shorter
            // after its size was taken.
            const ssize_t got = ::pread(m_fd, bytes + done, length - done, off_t(offset + done));
            if (got <= 0)
                return false;
            done += size_t(got);
        }
        return true;
    }

private:
    // Null selects the descriptor form in read.
    const unsigned char* m_data = nullptr;
    int m_fd = -1;
    size_t m_size;
};

// Maps a virtual address to its place in the file. With p_vaddr 0x2000, p_offset 0x1000 and
// p_filesz 0x500, address 0x2010 gives 0x1010, while 0x2500 gives nothing. p_filesz is the limit,
// not p_memsz, since the zero-filled tail of a segment has no bytes in the file.
std::optional<uint64_t> fileOffsetOf(const std::vector<Elf64_Phdr>& loads, uint64_t address) {
    for (const Elf64_Phdr& segment : loads) {
        if (address >= segment.p_vaddr && address - segment.p_vaddr < segment.p_filesz)
            return segment.p_offset + (address - segment.p_vaddr);
    }
    return std::nullopt;
}

// Empty parts are dropped: "a::b" gives "a" and "b", and an empty list gives nothing.
void splitInto(const std::string& list, std::vector<std::string>& out) {
    for (size_t start = 0; start <= list.size();) {
        const size_t end = std::min(list.find(':', start), list.size());
        if (end > start)
            out.push_back(list.substr(start, end - start));
        start = end + 1;
    }
}

std::string wholeness(const Reader& file, uint64_t fileSize) {
    Elf64_Ehdr header;
    if (!file.read(0, &header, sizeof header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_phentsize != sizeof(Elf64_Phdr) ||
        header.e_phnum > maxProgramHeaders)
        return {};
    const auto cutShort = [&](uint64_t needed) {
        return "it is cut short: it needs " + std::to_string(needed) + " bytes, the file has " +
               std::to_string(fileSize);
    };
    // The sum can wrap for a huge e_phoff; a result below e_phoff reveals that and is reported as
    // UINT64_MAX.
    const uint64_t headersEnd = header.e_phoff + uint64_t(header.e_phnum) * sizeof(Elf64_Phdr);
    if (header.e_phoff > fileSize || headersEnd > fileSize)
        return cutShort(headersEnd < header.e_phoff ? UINT64_MAX : headersEnd);
    for (size_t i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment;
        if (!file.read(header.e_phoff + i * sizeof segment, &segment, sizeof segment))
            return cutShort(headersEnd);
        if (segment.p_type != PT_LOAD)
            continue;
        // A segment at offset 4096 with 2048 bytes ends at 6144, so a file of 5000 bytes is
        // reported as needing 6144. The first segment that does not fit decides the message.
        const uint64_t end = segment.p_offset + segment.p_filesz;
        if (end < segment.p_offset)
            return "a loadable segment of it lies beyond any file";
        if (end > fileSize)
            return cutShort(end);
    }
    return {};
}

bool parse(const Reader& file, Dependencies& dependencies) {
    dependencies = {};
    Elf64_Ehdr header;
    if (!file.read(0, &header, sizeof header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_phentsize != sizeof(Elf64_Phdr) ||
        header.e_phnum > maxProgramHeaders)
        return false;
    std::vector<Elf64_Phdr> loads;
    std::optional<Elf64_Phdr> dynamic;
    for (size_t i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment;
        if (!file.read(header.e_phoff + i * sizeof segment, &segment, sizeof segment))
            return false;
        if (segment.p_type == PT_LOAD)
            loads.push_back(segment);
        else if (segment.p_type == PT_DYNAMIC)
            dynamic = segment;
    }
    if (!dynamic)
        return true; // statically linked: it needs nothing
    // The cap applies before the vector is sized, so p_filesz cannot force a large allocation.
    const size_t count = std::min<uint64_t>(dynamic->p_filesz / sizeof(Elf64_Dyn), maxDynamicEntries);
    std::vector<Elf64_Dyn> entries(count);
    if (count && !file.read(dynamic->p_offset, entries.data(), count * sizeof(Elf64_Dyn)))
        return false;
    uint64_t tableAddress = 0, tableSize = 0;
    std::vector<uint64_t> needed;
    std::optional<uint64_t> runPath, rPath;
    // String offsets are only collected here, because DT_STRTAB and DT_STRSZ may follow the
    // entries that refer to them.
    for (const Elf64_Dyn& entry : entries) {
        if (entry.d_tag == DT_NULL)
            break;
        switch (entry.d_tag) {
        case DT_STRTAB:
            tableAddress = entry.d_un.d_ptr;
            break;
        case DT_STRSZ:
            tableSize = entry.d_un.d_val;
            break;
        case DT_NEEDED:
            needed.push_back(entry.d_un.d_val);
            break;
        case DT_RUNPATH:
            runPath = entry.d_un.d_val;
            break;
        case DT_RPATH:
            rPath = entry.d_un.d_val;
            break;
        default:
            break;
        }
    }
    // Without needed libraries the string table is not read, so searchPath stays empty too.
    if (needed.empty())
        return true;
    // DT_STRTAB holds a virtual address, not a file offset, so it must be mapped through the
    // loadable segments.
    const std::optional<uint64_t> tableOffset = fileOffsetOf(loads, tableAddress);
    if (!tableOffset || tableSize == 0 || tableSize > maxStringTable)
        return false;
    std::string table(size_t(tableSize), '\0');
    if (!file.read(*tableOffset, table.data(), table.size()))
        return false;
    // The terminating NUL must lie inside the table. In an 11-byte table holding NUL, "libc.so.6",
    // NUL, offset 1 finds the end at 10 and gives 9 characters.
    auto text = [&](uint64_t offset) -> std::optional<std::string> {
        if (offset >= table.size())
            return std::nullopt;
        const size_t end = table.find('\0', size_t(offset));
        if (end == std::string::npos)
            return std::nullopt;
        return table.substr(size_t(offset), end - size_t(offset));
    };
    for (uint64_t offset : needed) {
        const auto name = text(offset);
        if (!name)
            return false;
        dependencies.needed.push_back(*name);
    }
    // Presence decides, not content: an empty DT_RUNPATH still hides DT_RPATH.
    if (const std::optional<uint64_t> path = runPath ? runPath : rPath) {
        const auto list = text(*path);
        if (!list)
            return false;
        splitInto(*list, dependencies.searchPath);
    }
    return true;
}

} // namespace

bool readDependencies(int fd, Dependencies& dependencies) {
    struct stat info {};
    // Only a regular file is accepted, since st_size serves as the bound for all reads.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    return parse(Reader(fd, size_t(info.st_size)), dependencies);
}

bool readDependencies(const unsigned char* data, size_t size, Dependencies& dependencies) {
    return parse(Reader(data, size), dependencies);
}

std::string segmentsBeyondTheEnd(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    return wholeness(Reader(fd, size_t(info.st_size)), uint64_t(info.st_size));
}

std::string segmentsBeyondTheEnd(const unsigned char* data, size_t size) {
    return wholeness(Reader(data, size), size);
}

} // namespace com::elf
