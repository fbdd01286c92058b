#pragma once
/* Collection: an ordered list of values indexed from 1 (a control hands out its lists of file names as
 * one). It is a dual interface: late bound through IDispatch by name or dispatch identifier, or early
 * bound through the slots of ICollection.
 *
 *   Member     DISPID           Invoke flags              Arguments
 *   Item       0 (DISPID_VALUE) METHOD | PROPERTYGET      index (converted to a Long)   -> the value
 *   Add        1                METHOD                    item                          -> Empty
 *   Count      2                METHOD | PROPERTYGET      none                          -> Long
 *   Remove     3                METHOD                    index                         -> Empty
 *   _NewEnum   -4               METHOD | PROPERTYGET      none                          -> IEnumVARIANT
 *
 * ICollection slots after IDispatch's:
 *   get_Count(This, LONG* count)                 S_OK.
 *   Item(This, const VARIANT* index, VARIANT* item)
 *       a copy of the value at `index` (1-based) into *item, which the caller clears. DISP_E_BADINDEX
 *       when out of range, DISP_E_TYPEMISMATCH when `index` is not a number.
 *   Add(This, const VARIANT* item)               appends a copy of *item (an object gains a reference).
 *   Remove(This, const VARIANT* index)           removes the value at `index`; DISP_E_BADINDEX.
 *   get__NewEnum(This, IUnknown** enumerator)    an IEnumVARIANT over the items, holding a reference to
 *                                                the collection; it sees later changes.
 * Items are copied in and out, so a value read from a collection is the reader's own. */

#include "platform/com/dispatch.h"
#include "platform/com/enum_variant.h"

COM_EXTERN_C_BEGIN

#define COM_DISPID_COLLECTION_ITEM ((DISPID)0)
#define COM_DISPID_COLLECTION_ADD ((DISPID)1)
#define COM_DISPID_COLLECTION_COUNT ((DISPID)2)
#define COM_DISPID_COLLECTION_REMOVE ((DISPID)3)

typedef struct ICollection ICollection;
typedef struct ICollectionVtbl {
    HRESULT (*QueryInterface)(ICollection* This, REFIID riid, void** ppv);
    ULONG (*AddRef)(ICollection* This);
    ULONG (*Release)(ICollection* This);
    HRESULT (*GetTypeInfoCount)(ICollection* This, UINT* count);
    HRESULT (*GetTypeInfo)(ICollection* This, UINT index, LCID lcid, ITypeInfo** info);
    HRESULT (*GetIDsOfNames)
    (ICollection* This, REFIID riid, OLECHAR** names, UINT count, LCID lcid, DISPID* ids);
    HRESULT (*Invoke)
    (ICollection* This, DISPID member, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
     VARIANT* result, EXCEPINFO* excepInfo, UINT* argError);
    HRESULT (*get_Count)(ICollection* This, LONG* count);
    HRESULT (*Item)(ICollection* This, const VARIANT* index, VARIANT* item);
    HRESULT (*Add)(ICollection* This, const VARIANT* item);
    HRESULT (*Remove)(ICollection* This, const VARIANT* index);
    HRESULT (*get__NewEnum)(ICollection* This, IUnknown** enumerator);
} ICollectionVtbl;
COM_STATIC_ASSERT(sizeof(ICollectionVtbl) == 12 * COM_PTR_SIZE, "ICollection has twelve slots");
struct ICollection {
    const ICollectionVtbl* lpVtbl;
};
extern const IID IID_ICollection; /* {AF4B6148-CDCB-4388-9E19-6DA3F7F82113} */

/* A new empty collection (count 1, the caller's). Answers IID_ICollection, IID_IDispatch, IID_IUnknown. */
HRESULT ComCreateCollection(ICollection** collection);

/* Shorthand: appends a copy of the UTF-16 text (`length` characters) as a VT_BSTR. */
HRESULT ComCollectionAddString(ICollection* collection, const OLECHAR* text, UINT length);

COM_EXTERN_C_END
