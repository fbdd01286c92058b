#pragma once
/* Property bag: where a control reads and writes the values it keeps in its host's saved data.
 *
 * IPropertyBag slots after IUnknown's (this runtime's own interface, not the older one with an error log):
 *   Read(This, const OLECHAR* name, const VARIANT* defaultValue, VARIANT* value)
 *       *value (which the callee initialises and the caller clears) receives a copy of the value saved
 *       under `name`, exactly as it was written, or a copy of *defaultValue when there is none
 *       (defaultValue NULL gives VT_EMPTY). S_OK; E_POINTER for a NULL name or value. Converting the value
 *       to the property's type is the reader's business (VariantChangeType).
 *   Write(This, const OLECHAR* name, const VARIANT* value, const VARIANT* defaultValue)
 *       saves a copy of *value under `name`, replacing an earlier one in its place (new names go last, so
 *       the bag keeps the order of writing). When *value equals *defaultValue (after converting the value
 *       to the default's type: False equals an Integer 0), nothing is saved and an earlier value under
 *       `name` is removed, so a control left at its defaults saves nothing. defaultValue NULL always saves.
 *       S_OK; E_INVALIDARG for a name that is empty or holds '=' or a control character, or for a value
 *       that cannot be saved (objects); what VariantCopyInd gives for a value it cannot read (a VT_BYREF
 *       through a null pointer, an unknown type). Every failure sets the error object, which says which.
 *
 * Names are compared exactly (case matters). */

#include "platform/com/variant.h"

COM_EXTERN_C_BEGIN

typedef struct IPropertyBag IPropertyBag;
typedef struct IPropertyBagVtbl {
    HRESULT (*QueryInterface)(IPropertyBag* This, REFIID riid, void** ppv);
    ULONG (*AddRef)(IPropertyBag* This);
    ULONG (*Release)(IPropertyBag* This);
    HRESULT (*Read)(IPropertyBag* This, const OLECHAR* name, const VARIANT* defaultValue, VARIANT* value);
    HRESULT(*Write)
    (IPropertyBag* This, const OLECHAR* name, const VARIANT* value, const VARIANT* defaultValue);
} IPropertyBagVtbl;
COM_STATIC_ASSERT(sizeof(IPropertyBagVtbl) == 5 * COM_PTR_SIZE, "IPropertyBag has five slots");
struct IPropertyBag {
    const IPropertyBagVtbl* lpVtbl;
};
extern const IID IID_IPropertyBag; /* {14628BA4-34D3-43FE-BA60-D79AA3394380} */

/* The host's bag: a new empty one (count 1, the caller's). */
HRESULT ComCreatePropertyBag(IPropertyBag** bag);

/* The saved-data form of a host's bag: UTF-8 text, one value a line, in the bag's order:
 *     <name>=<type>:<value>
 * with type one of  bool (True/False), i2, i4, error (decimal numbers), str (the text), empty, null. In
 * names and texts backslash, newline, carriage return, tab and NUL are written \\ \n \r \t \0, and a
 * surrogate without its partner as \uXXXX, so that every UTF-16 text comes back exactly as written.
 * ComSavePropertyBag writes a bag made by this runtime (E_INVALIDARG for any other) into a NUL-terminated
 * text the caller frees with CoTaskMemFree; *length (may be NULL) gets its length without the NUL.
 * ComLoadPropertyBag makes a new bag from such a text; a malformed line fails the whole load with
 * E_INVALIDARG and an error object naming the line and what is wrong with it (no bag is made). */
HRESULT ComSavePropertyBag(IPropertyBag* bag, char** text, size_t* length);
HRESULT ComLoadPropertyBag(const char* text, size_t length, IPropertyBag** bag);

COM_EXTERN_C_END
