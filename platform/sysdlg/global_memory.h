#pragma once
/* Movable memory blocks behind handles: GlobalAlloc, GlobalLock, GlobalUnlock, GlobalFree, RtlMoveMemory.
 *
 * A handle names a block; it is never an address, so a handle that was freed, or one that was never
 * handed out, is recognised instead of being followed: such misuse fails with the code that
 * GlobalLastError() then reports, and nothing else happens. Handles are not reused within a process.
 * Every function may be called from any thread. */

#include "platform/sysdlg/types.h"

COM_EXTERN_C_BEGIN

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)

/* What the last failing call of this thread reported (0 after a call that succeeded). */
#define GLOBAL_OK 0
#define GLOBAL_E_INVALID_HANDLE 6 /* freed, or never a handle */
#define GLOBAL_E_NOT_ENOUGH_MEMORY 8
#define GLOBAL_E_NOT_LOCKED 158   /* GlobalUnlock of a block that is not locked */
#define GLOBAL_E_INVALID_FLAGS 1004

/* A new block of `bytes` bytes (zero-filled whatever the flags), or null on failure. */
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
/* The address of the block's bytes, valid until its lock count drops back to zero; every lock adds one
 * to the count. Null for a handle that is not a live block. */
LPVOID GlobalLock(HGLOBAL block);
/* Takes one from the lock count. Nonzero while the block stays locked; zero when the count reached zero
 * (GlobalLastError() GLOBAL_OK) or on misuse (an unlocked block, a dead handle). */
BOOL GlobalUnlock(HGLOBAL block);
/* Releases the block, locked or not: null on success, `block` itself when it was not a live block. Null
 * does nothing and succeeds. */
HGLOBAL GlobalFree(HGLOBAL block);
/* The block's size in bytes; 0 for a handle that is not a live block. */
SIZE_T GlobalSize(HGLOBAL block);
/* Copies `length` bytes; the ranges may overlap. */
void RtlMoveMemory(LPVOID destination, LPCVOID source, SIZE_T length);

DWORD GlobalLastError(void);
/* How many blocks are alive in the process: what a leak check compares. */
SIZE_T GlobalLiveBlocks(void);

COM_EXTERN_C_END
