#pragma once
/* BSTR: a UTF-16 text that knows its length. The pointer points at the first character; the 32-bit byte
 * length (without the terminator) sits in the four bytes before it, and a NUL character follows the
 * text, so a BSTR can be read as a NUL-terminated text too (it may hold NULs of its own).
 *
 * Ownership: a BSTR is freed exactly once with SysFreeString by whoever owns it.
 * - An in-parameter stays the caller's; the callee copies it if it keeps it.
 * - An out-parameter (BSTR*) and a BSTR inside an out VARIANT or EXCEPINFO belong to the caller, who
 *   frees them.
 * - NULL is a valid BSTR and means the empty text: SysStringLen(NULL) is 0, SysFreeString(NULL) does
 *   nothing. */

#include "platform/com/com_types.h"

COM_EXTERN_C_BEGIN

typedef OLECHAR* BSTR;

/* A new BSTR holding the NUL-terminated `text` (NULL gives NULL), or NULL when memory runs out. */
BSTR SysAllocString(const OLECHAR* text);
/* A new BSTR of `length` characters copied from `text`, or zero-filled when `text` is NULL. Returns NULL
 * when memory runs out or the byte length would not fit in 32 bits. */
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
/* A new BSTR of `length` bytes copied from `bytes` (zero-filled when NULL); an odd length is allowed. */
BSTR SysAllocStringByteLen(const char* bytes, UINT length);
void SysFreeString(BSTR text);
/* Length in characters and in bytes. */
UINT SysStringLen(BSTR text);
UINT SysStringByteLen(BSTR text);

/* Conversions between UTF-8 and BSTR, for hosts and messages. Invalid UTF-8 and unpaired surrogates
 * become U+FFFD. ComBstrFromUtf8 returns NULL when memory runs out (or for NULL input);
 * ComUtf8FromBstr returns a NUL-terminated text that the caller frees with CoTaskMemFree (NULL when
 * memory runs out). */
BSTR ComBstrFromUtf8(const char* text, size_t length);
char* ComUtf8FromBstr(BSTR text);
char* ComUtf8FromOleString(const OLECHAR* text, size_t length);

COM_EXTERN_C_END
