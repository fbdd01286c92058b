/*
 * Copies bytes into and out of movable global memory, whose address holds only while it is locked,
 * so each access sits between a lock and an unlock.
 */
#include "dialogctl/movable_block.h"

#include <algorithm>
#include <cstring>

namespace pendlow {

MovableBlock::MovableBlock(const void* image, std::size_t size) : m_handle(GlobalAlloc(GHND, size)) {
    if (void* bytes = GlobalLock(m_handle)) {
        RtlMoveMemory(bytes, image, size);
        GlobalUnlock(m_handle);
    }
}

MovableBlock::~MovableBlock() {
    GlobalFree(m_handle);
}

bool copyOut(HGLOBAL block, void* out, std::size_t size) {
    const void* bytes = GlobalLock(block);
    if (!bytes)
        return false;
    // If GlobalSize gives 60 and 100 bytes are asked for, 60 are copied and the last 40 stay zero.
    const std::size_t held = std::min<std::size_t>(size, GlobalSize(block));
    std::memset(out, 0, size);
    RtlMoveMemory(out, bytes, held);
    GlobalUnlock(block);
    return true;
}

} // namespace pendlow
