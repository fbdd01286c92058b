#include "platform/text/model/original_bytes.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace platform::text {

// A block holds the bytes [index * blockBytes, that + blockBytes + kLongestPiece) of the file, so that
// a piece starting anywhere in the block lies whole in it, and some zeros after, so that a decoder
// that looks a few bytes past a piece cut short by a change underneath still reads memory of ours.
struct OriginalBytes::Block {
    static constexpr std::size_t kPadding = 16;
    std::unique_ptr<char[]> bytes;
};

namespace {

std::atomic<std::uint64_t> g_nextId{1};

// The blocks this thread fetched last, so that the pointers at() handed out stay good while their
// pieces are in use, and a repeated fetch needs no lock.
struct Pin {
    std::uint64_t source = 0;
    std::uint64_t index = 0;
    std::shared_ptr<const void> block;
    const char* bytes = nullptr;
};
thread_local std::array<Pin, OriginalBytes::kPinnedBlocks> t_pins;
thread_local std::size_t t_nextPin = 0;

} // namespace

FileIdentity identityOf(const struct ::stat& info) {
    FileIdentity identity;
    identity.device = static_cast<std::uint64_t>(info.st_dev);
    identity.inode = static_cast<std::uint64_t>(info.st_ino);
    identity.size = static_cast<std::uint64_t>(info.st_size);
    identity.modifiedSeconds = info.st_mtim.tv_sec;
    identity.modifiedNanoseconds = info.st_mtim.tv_nsec;
    return identity;
}

std::shared_ptr<const OriginalBytes> OriginalBytes::inMemory(std::shared_ptr<const char[]> bytes, std::uint64_t size) {
    std::shared_ptr<OriginalBytes> source(new OriginalBytes);
    source->m_id = g_nextId++;
    source->m_size = size;
    source->m_memory = std::move(bytes);
    return source;
}

std::shared_ptr<const OriginalBytes> OriginalBytes::onDemand(int descriptor, std::string path, FileIdentity loaded,
                                                             CacheShape shape) {
    std::shared_ptr<OriginalBytes> source(new OriginalBytes);
    source->m_id = g_nextId++;
    source->m_size = loaded.size;
    source->m_descriptor = descriptor;
    source->m_path = std::move(path);
    source->m_loaded = loaded;
    source->m_pathIdentity = loaded;
    shape.blockBytes = std::max(shape.blockBytes, kLongestPiece);
    shape.blocks = std::max<std::size_t>(shape.blocks, 1);
    source->m_shape = shape;
    return source;
}

OriginalBytes::~OriginalBytes() {
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

const char* OriginalBytes::at(std::uint64_t offset, std::size_t length) const {
    (void)length; // at most kLongestPiece, which every block holds past its start
    if (m_descriptor < 0)
        return m_memory.get() + offset;
    const std::uint64_t index = offset / m_shape.blockBytes;
    const std::size_t within = static_cast<std::size_t>(offset - index * m_shape.blockBytes);
    for (const Pin& pin : t_pins) {
        if (pin.source == m_id && pin.index == index && pin.bytes)
            return pin.bytes + within;
    }
    std::shared_ptr<const Block> fetched = block(index);
    Pin& pin = t_pins[t_nextPin];
    t_nextPin = (t_nextPin + 1) % t_pins.size();
    pin.source = m_id;
    pin.index = index;
    pin.bytes = fetched->bytes.get();
    pin.block = std::move(fetched);
    return pin.bytes + within;
}

std::shared_ptr<const OriginalBytes::Block> OriginalBytes::block(std::uint64_t index) const {
    {
        const std::lock_guard lock(m_lock);
        for (Cached& cached : m_cache) {
            if (cached.index == index && cached.block) {
                cached.used = ++m_clock;
                return cached.block;
            }
        }
    }
    // Read outside the lock, so that other threads go on with the blocks they have; two threads asking
    // for the same block at once read it twice, and the cache keeps one.
    std::shared_ptr<const Block> read = readBlock(index);
    const std::lock_guard lock(m_lock);
    Cached* slot = nullptr;
    for (Cached& cached : m_cache) {
        if (cached.index == index && cached.block)
            return cached.block;
        if (!slot || cached.used < slot->used)
            slot = &cached;
    }
    if (m_cache.size() < m_shape.blocks) {
        m_cache.emplace_back();
        slot = &m_cache.back();
    }
    slot->index = index;
    slot->used = ++m_clock;
    slot->block = read;
    return read;
}

std::shared_ptr<const OriginalBytes::Block> OriginalBytes::readBlock(std::uint64_t index) const {
    (void)check();
    const std::size_t span = m_shape.blockBytes + kLongestPiece;
    auto made = std::make_shared<Block>();
    made->bytes.reset(new char[span + Block::kPadding]);
    char* bytes = made->bytes.get();
    const std::uint64_t from = index * m_shape.blockBytes;
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(span, m_size - std::min(m_size, from)));
    std::size_t got = 0;
    while (got < wanted) {
        const ssize_t n = ::pread(m_descriptor, bytes + got, wanted - got, static_cast<off_t>(from + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    // Whatever the file no longer holds (cut short, or a read error on a failing disk) reads as zeros.
    if (got < wanted)
        noteChange(FileChange::Rewritten);
    std::memset(bytes + got, 0, span + Block::kPadding - got);
    return made;
}

void OriginalBytes::noteChange(FileChange change) const {
    FileChange seen = m_change.load(std::memory_order_relaxed);
    while (change > seen && !m_change.compare_exchange_weak(seen, change, std::memory_order_relaxed)) {
    }
}

FileChange OriginalBytes::check() const {
    if (m_descriptor < 0)
        return FileChange::None;
    struct ::stat info {};
    if (::fstat(m_descriptor, &info) == 0) {
        const FileIdentity now = identityOf(info);
        const bool touched = now.modifiedSeconds != m_loaded.modifiedSeconds ||
                             now.modifiedNanoseconds != m_loaded.modifiedNanoseconds;
        if (now.size < m_loaded.size || (touched && now.size == m_loaded.size))
            noteChange(FileChange::Rewritten);
        else if (now.size > m_loaded.size)
            noteChange(FileChange::Grown);
    }
    FileIdentity expected;
    {
        const std::lock_guard lock(m_lock);
        expected = m_pathIdentity;
    }
    if (::stat(m_path.c_str(), &info) != 0 || !identityOf(info).sameFile(expected))
        noteChange(FileChange::Replaced);
    return change();
}

void OriginalBytes::expectPath(const FileIdentity& written) const {
    const std::lock_guard lock(m_lock);
    m_pathIdentity = written;
}

} // namespace platform::text
