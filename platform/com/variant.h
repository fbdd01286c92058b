#pragma once
/* VARIANT: a tagged value, the argument and result type of late-bound calls.
 *
 * Ownership: a VARIANT owns what it holds: a VT_BSTR its BSTR, a VT_DISPATCH or VT_UNKNOWN one reference
 * to its object (a NULL pointer is allowed and means Nothing). VariantClear frees that and leaves
 * VT_EMPTY. A VT_BYREF variant points at storage it does not own. An in VARIANT stays the caller's; an
 * out VARIANT (a call's result) is initialised by the callee and then belongs to the caller, who clears
 * it. Copy with VariantCopy, never with a plain assignment of the record, when both copies live on. */

#include "platform/com/bstr.h"
#include "platform/com/unknown.h"

COM_EXTERN_C_BEGIN

typedef struct IDispatch IDispatch;
typedef uint16_t VARTYPE;
/* Boolean of the automation types: 16 bits, True is -1 (all bits set), False is 0. */
typedef int16_t VARIANT_BOOL;
#define VARIANT_TRUE ((VARIANT_BOOL)-1)
#define VARIANT_FALSE ((VARIANT_BOOL)0)

enum VARENUM {
    VT_EMPTY = 0,    /* no value (an omitted or never-set Variant) */
    VT_NULL = 1,     /* the Null value; converts to nothing but itself */
    VT_I2 = 2,       /* iVal: 16-bit signed ("Integer") */
    VT_I4 = 3,       /* lVal: 32-bit signed ("Long") */
    VT_BSTR = 8,     /* bstrVal */
    VT_DISPATCH = 9, /* pdispVal */
    VT_ERROR = 10,   /* scode; VT_ERROR with DISP_E_PARAMNOTFOUND marks an omitted optional argument */
    VT_BOOL = 11,    /* boolVal: VARIANT_TRUE or VARIANT_FALSE */
    VT_VARIANT = 12, /* only with VT_BYREF: pvarVal points at another VARIANT */
    VT_UNKNOWN = 13, /* punkVal */
    VT_BYREF = 0x4000,
    VT_TYPEMASK = 0x0FFF
};

typedef struct VARIANT VARIANT;
struct VARIANT {
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        LONGLONG llVal;
        LONG lVal;
        SHORT iVal;
        VARIANT_BOOL boolVal;
        SCODE scode;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        /* VT_BYREF | type: a pointer to a value of that type */
        SHORT* piVal;
        LONG* plVal;
        VARIANT_BOOL* pboolVal;
        SCODE* pscode;
        BSTR* pbstrVal;
        IUnknown** ppunkVal;
        IDispatch** ppdispVal;
        VARIANT* pvarVal;
        void* byref;
        /* Keeps the record at its published size: two pointers of payload. */
        struct {
            void* pvRecord;
            void* pRecInfo;
        } brecord;
    };
};
COM_STATIC_ASSERT(sizeof(VARIANT) == 8 + 2 * COM_PTR_SIZE, "VARIANT is 16 bytes (32-bit) or 24 (64-bit)");
COM_STATIC_ASSERT(offsetof(VARIANT, lVal) == 8, "the value of a VARIANT starts at byte 8");

typedef VARIANT VARIANTARG;

/* Sets vt to VT_EMPTY without freeing anything: for a VARIANT whose contents are garbage. */
void VariantInit(VARIANT* value);
/* Frees what the VARIANT owns and sets it to VT_EMPTY. S_OK; E_INVALIDARG for a NULL pointer;
 * DISP_E_BADVARTYPE (leaving it untouched) for a type this runtime does not know. */
HRESULT VariantClear(VARIANT* value);
/* Clears *dest, then makes it a deep copy of *source: a new BSTR, one more reference to an object.
 * A VT_BYREF source is copied as the reference (use VariantCopyInd for the value). dest may equal source.
 * S_OK, E_OUTOFMEMORY, DISP_E_BADVARTYPE. */
HRESULT VariantCopy(VARIANT* dest, const VARIANT* source);
/* As VariantCopy, but a VT_BYREF source is copied as the value it points at. */
HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* source);

/* Flags of VariantChangeType. */
#define VARIANT_NOVALUEPROP 0x01 /* do not read an object's default property */
#define VARIANT_ALPHABOOL 0x02   /* Boolean to text gives "True"/"False" instead of "-1"/"0" */

/* Converts *source to type `vt` into *dest (which is cleared first; dest may equal source; a VT_BYREF
 * source is read through). Conversions:
 *   to VT_I2/VT_I4: from Empty (0), Boolean (-1/0), I2, I4, a text holding a decimal number (blanks around
 *     it allowed, a fraction rounded half to even), an object (its default property, DISPID_VALUE).
 *     DISP_E_OVERFLOW when the value does not fit, DISP_E_TYPEMISMATCH for any other text.
 *   to VT_BOOL: from Empty (False), a number (non-zero is True), a text "True"/"False" (any case) or a
 *     number, an object's default property.
 *   to VT_BSTR: from Empty (""), a number in decimal, a Boolean ("-1"/"0", or "True"/"False" with
 *     VARIANT_ALPHABOOL), a text, an object's default property.
 *   to VT_DISPATCH/VT_UNKNOWN: from an object (VT_DISPATCH from VT_UNKNOWN through QueryInterface), from
 *     Empty (Nothing).
 *   to VT_ERROR: from VT_ERROR, I2, I4.   to VT_EMPTY: from Empty.   to VT_NULL: from Null.
 * Anything else is DISP_E_TYPEMISMATCH (Null converts to nothing but Null). On failure *dest is left
 * VT_EMPTY (unless dest == source, which then keeps its value). */
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* source, USHORT flags, VARTYPE vt);

COM_EXTERN_C_END
