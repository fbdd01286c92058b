/*
 * Keeps zero-filled memory blocks in one process-wide table and gives callers opaque handles to
 * them. Each handle is computed from a serial number and turned back into it on the way in, so an
 * operation on a block is a table lookup under the table's mutex. Outcomes go into a per-thread
 * code that the next reporting call on that thread overwrites, so it has to be read straight after
 * the call it concerns.
 */
#include "platform/sysdlg/global_memory.h"

#include "platform/com/cpp/guarded.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>

// Handles are serial numbers, never addresses: a stale or made-up handle is looked up and not found,
// instead of being followed into freed memory.
namespace {

struct Block {
    std::unique_ptr<std::byte[]> bytes;
    SIZE_T size = 0;
    unsigned locks = 0;
};

struct Table {
    // Guards the map, the serial counter and the lock counts inside the blocks.
    std::mutex mutex;
    std::unordered_map<std::uintptr_t, Block> blocks;
    // Starts at 1 because serialOf() answers 0 for a malformed handle, so 0 must never be a key.
    std::uintptr_t nextSerial = 1;
};

Table& table() {
    static Table* instance = new Table; // kept past static destruction: hosts may free late
    return *instance;
}

thread_local DWORD lastError = GLOBAL_OK;

DWORD report(DWORD code) {
    lastError = code;
    return code;
}

// Serials are spaced out so that a small integer or a pointer cast to a handle is unlikely to name one.
constexpr std::uintptr_t handleBase = 0x6d000000u;
constexpr std::uintptr_t handleStep = 8;

// Serial 1 becomes 0x6d000008, serial 2 becomes 0x6d000010.
HGLOBAL handleOf(std::uintptr_t serial) {
    return reinterpret_cast<HGLOBAL>(handleBase + serial * handleStep);
}

std::uintptr_t serialOf(HGLOBAL handle) {
    const auto value = reinterpret_cast<std::uintptr_t>(handle);
    // 0x6d00000c is 12 past the base, not a multiple of 8, and so yields 0.
    if (value < handleBase || (value - handleBase) % handleStep != 0)
        return 0;
    return (value - handleBase) / handleStep;
}

// Call with the table's mutex held, and drop the pointer before releasing it: another thread may
// then erase the block.
Block* find(Table& t, HGLOBAL handle) {
    const auto it = t.blocks.find(serialOf(handle));
    return it == t.blocks.end() ? nullptr : &it->second;
}

} // namespace

extern "C" {

static HGLOBAL globalAllocBody(UINT flags, SIZE_T bytes) {
    if (flags & ~UINT(GMEM_MOVEABLE | GMEM_ZEROINIT)) {
        report(GLOBAL_E_INVALID_FLAGS);
        return nullptr;
    }
    Block block;
    block.size = bytes;
    // A request for 0 bytes still gets one byte, so GlobalLock has a non-null address to return,
    // while the recorded size stays 0.
    block.bytes.reset(new (std::nothrow) std::byte[bytes ? bytes : 1]());
    if (!block.bytes) {
        report(GLOBAL_E_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    Table& t = table();
    std::lock_guard lock(t.mutex);
    const std::uintptr_t serial = t.nextSerial++;
    t.blocks.emplace(serial, std::move(block));
    report(GLOBAL_OK);
    return handleOf(serial);
}

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
    return com::guardedOr<HGLOBAL>(nullptr, [&] {
        try {
            return globalAllocBody(flags, bytes);
        } catch (const std::bad_alloc&) {
            // Growing the table can throw even though the block's own allocation cannot; the code
            // is set before the exception goes on to the guard.
            report(GLOBAL_E_NOT_ENOUGH_MEMORY);
            throw;
        }
    });
}

LPVOID GlobalLock(HGLOBAL handle) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    Block* block = find(t, handle);
    if (!block) {
        report(GLOBAL_E_INVALID_HANDLE);
        return nullptr;
    }
    ++block->locks;
    report(GLOBAL_OK);
    return block->bytes.get();
}

BOOL GlobalUnlock(HGLOBAL handle) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    Block* block = find(t, handle);
    if (!block) {
        report(GLOBAL_E_INVALID_HANDLE);
        return 0;
    }
    if (block->locks == 0) {
        report(GLOBAL_E_NOT_LOCKED);
        return 0;
    }
    --block->locks;
    report(GLOBAL_OK);
    return block->locks != 0;
}

HGLOBAL GlobalFree(HGLOBAL handle) {
    if (!handle) {
        report(GLOBAL_OK);
        return nullptr;
    }
    // Declared before the lock guard, so it is destroyed after the mutex is released.
    std::unique_ptr<std::byte[]> released; // freed outside the lock
    Table& t = table();
    std::lock_guard lock(t.mutex);
    const auto it = t.blocks.find(serialOf(handle));
    if (it == t.blocks.end()) {
        report(GLOBAL_E_INVALID_HANDLE);
        return handle;
    }
    released = std::move(it->second.bytes);
    t.blocks.erase(it);
    report(GLOBAL_OK);
    return nullptr;
}

SIZE_T GlobalSize(HGLOBAL handle) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    Block* block = find(t, handle);
    // The code tells an empty live block from a dead handle, as both give 0.
    report(block ? GLOBAL_OK : GLOBAL_E_INVALID_HANDLE);
    return block ? block->size : 0;
}

void RtlMoveMemory(LPVOID destination, LPCVOID source, SIZE_T length) {
    // memmove requires valid pointers even for zero bytes, so an empty copy skips it.
    if (length)
        std::memmove(destination, source, length);
}

DWORD GlobalLastError(void) {
    return lastError;
}

SIZE_T GlobalLiveBlocks(void) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    return t.blocks.size();
}

} // extern "C"
