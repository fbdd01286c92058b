#pragma once
/* GUID: the 128-bit identifier of classes (CLSID), interfaces (IID) and type libraries. Its text form is
 * "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" with hexadecimal digits, 38 characters. */

#include "platform/com/com_types.h"

COM_EXTERN_C_BEGIN

typedef struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
} GUID;
COM_STATIC_ASSERT(sizeof(GUID) == 16, "GUID is 16 bytes");

typedef GUID IID;
typedef GUID CLSID;
/* Identifiers are passed by pointer to const. */
typedef const GUID* REFGUID;
typedef const IID* REFIID;
typedef const CLSID* REFCLSID;

/* Length of the text form without its terminating NUL. */
#define COM_GUID_STRING_LENGTH 38

extern const GUID GUID_NULL;
extern const IID IID_NULL;

/* 1 if both identifiers are the same, 0 otherwise. */
int IsEqualGUID(REFGUID a, REFGUID b);

/* Parses the braced text form (digits in either case). Returns S_OK, or CO_E_CLASSSTRING for any other
 * text (missing braces, wrong length, a non-hexadecimal digit, anything after the closing brace), in which
 * case *guid is set to GUID_NULL. E_POINTER if an argument is NULL. */
HRESULT ComGuidFromString(const char* text, GUID* guid);
HRESULT ComGuidFromOleString(const OLECHAR* text, GUID* guid);

/* Writes the braced text form with upper-case digits and a terminating NUL into `text`, which holds at
 * least COM_GUID_STRING_LENGTH + 1 characters. */
void ComGuidToString(REFGUID guid, char text[COM_GUID_STRING_LENGTH + 1]);
void ComGuidToOleString(REFGUID guid, OLECHAR text[COM_GUID_STRING_LENGTH + 1]);

COM_EXTERN_C_END
