#pragma once
/* IEnumVARIANT: walks a collection's items (what a For Each loop uses, obtained from the collection's
 * _NewEnum, DISPID_NEWENUM).
 *
 * Slots after IUnknown's:
 *   Next(This, ULONG count, VARIANT* items, ULONG* fetched): copies up to `count` items into `items`
 *     (which the caller clears); *fetched (may be NULL when count is 1) = how many. S_OK when all `count`
 *     were fetched, S_FALSE when the end came first.
 *   Skip(This, ULONG count): S_OK, or S_FALSE when fewer than `count` items were left.
 *   Reset(This): back to the first item. S_OK.
 *   Clone(This, IEnumVARIANT** copy): a new enumerator at the same position. */

#include "platform/com/variant.h"

COM_EXTERN_C_BEGIN

typedef struct IEnumVARIANT IEnumVARIANT;
typedef struct IEnumVARIANTVtbl {
    HRESULT (*QueryInterface)(IEnumVARIANT* This, REFIID riid, void** ppv);
    ULONG (*AddRef)(IEnumVARIANT* This);
    ULONG (*Release)(IEnumVARIANT* This);
    HRESULT (*Next)(IEnumVARIANT* This, ULONG count, VARIANT* items, ULONG* fetched);
    HRESULT (*Skip)(IEnumVARIANT* This, ULONG count);
    HRESULT (*Reset)(IEnumVARIANT* This);
    HRESULT (*Clone)(IEnumVARIANT* This, IEnumVARIANT** copy);
} IEnumVARIANTVtbl;
COM_STATIC_ASSERT(sizeof(IEnumVARIANTVtbl) == 7 * COM_PTR_SIZE, "IEnumVARIANT has seven slots");
struct IEnumVARIANT {
    const IEnumVARIANTVtbl* lpVtbl;
};
extern const IID IID_IEnumVARIANT; /* {00020404-0000-0000-C000-000000000046} */

COM_EXTERN_C_END
