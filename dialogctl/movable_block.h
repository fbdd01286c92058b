#pragma once
// A movable memory block (platform/sysdlg/global_memory.h) that the control allocates for one dialog
// and releases on every way out of the method, whatever happened to it in between.

#include "platform/sysdlg/global_memory.h"

#include <cstddef>

namespace pendlow {

class MovableBlock {
public:
    // A zero-filled movable block (GMEM_MOVEABLE | GMEM_ZEROINIT) of `size` bytes holding a copy of the
    // first `size` bytes of `image`; when it cannot be locked it is kept, holding only zeros.
    MovableBlock(const void* image, std::size_t size);
    ~MovableBlock();
    MovableBlock(const MovableBlock&) = delete;
    MovableBlock& operator=(const MovableBlock&) = delete;

    HGLOBAL handle() const { return m_handle; }
    // Hands the block over (to an exchange that frees it); the object then releases nothing.
    HGLOBAL release() {
        HGLOBAL handle = m_handle;
        m_handle = nullptr;
        return handle;
    }

private:
    HGLOBAL m_handle;
};

// The first `size` bytes of `block` copied into `out` (zeros past the block's end); false, with
// nothing copied, when the block cannot be locked.
bool copyOut(HGLOBAL block, void* out, std::size_t size);

} // namespace pendlow
