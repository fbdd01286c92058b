#pragma once
/* IUnknown: the root of every interface.
 *
 * An interface pointer points at a record whose first member is a pointer to a table of functions (the
 * vtable); every function takes the interface pointer itself as its first argument (`This`). The first
 * three slots of every table are IUnknown's, in this order. A published interface is frozen: its slots
 * never change; an extension is a new interface with a new IID.
 *
 * Failures come back as HRESULTs only, never as a language's exception: a slot or a function of the
 * runtime whose code runs out of memory returns E_OUTOFMEMORY (NULL where it returns a pointer), and one
 * that fails in a way its contract does not name returns E_UNEXPECTED.
 *
 * Reference counting:
 * - An object is born with a count of 1, held by whoever created it (the out-parameter of the creating
 *   call).
 * - Every interface pointer handed out through an out-parameter carries a reference the receiver owns and
 *   gives back with Release. QueryInterface adds one on success.
 * - An interface pointer passed in as an argument is only borrowed for the call; the callee AddRefs it if
 *   it keeps it.
 * - AddRef and Release return the new count, for diagnostics only. The object frees itself when the count
 *   falls to 0; no one deletes it otherwise.
 *
 * QueryInterface(This, riid, ppv):
 *   S_OK and *ppv = the interface (with one reference added) if the object supports riid;
 *   E_NOINTERFACE and *ppv = NULL otherwise; E_POINTER if ppv is NULL.
 *   Asking any interface of an object for IID_IUnknown gives the same pointer every time (its identity). */

#include "platform/com/guid.h"
#include "platform/com/hresult.h"

COM_EXTERN_C_BEGIN

typedef struct IUnknown IUnknown;

typedef struct IUnknownVtbl {
    HRESULT (*QueryInterface)(IUnknown* This, REFIID riid, void** ppv);
    ULONG (*AddRef)(IUnknown* This);
    ULONG (*Release)(IUnknown* This);
} IUnknownVtbl;

struct IUnknown {
    const IUnknownVtbl* lpVtbl;
};

COM_STATIC_ASSERT(sizeof(IUnknownVtbl) == 3 * COM_PTR_SIZE, "IUnknown has three slots");
COM_STATIC_ASSERT(sizeof(IUnknown) == COM_PTR_SIZE, "an interface record is one vtable pointer");

extern const IID IID_IUnknown; /* {00000000-0000-0000-C000-000000000046} */

COM_EXTERN_C_END
