#pragma once
/* Base types of the component object model's binary interface on this platform's C ABI.
 *
 * Every header of platform/com is plain C (C11) that also compiles as C++20; nothing C++-specific crosses
 * an interface, so a host written in C can use every object. Integers have fixed widths; strings that
 * cross an interface are UTF-16 (OLECHAR, char16_t). Records that cross an interface have their size
 * checked at compile time with COM_STATIC_ASSERT beside their declaration. */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define COM_EXTERN_C_BEGIN extern "C" {
#define COM_EXTERN_C_END }
#define COM_STATIC_ASSERT(condition, message) static_assert(condition, message)
#else
#include <uchar.h>
#define COM_EXTERN_C_BEGIN
#define COM_EXTERN_C_END
#define COM_STATIC_ASSERT(condition, message) _Static_assert(condition, message)
#endif

COM_EXTERN_C_BEGIN

typedef int32_t HRESULT;
typedef int32_t SCODE;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef uint32_t DWORD;
typedef uint16_t WORD;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef uint8_t BYTE;
typedef int64_t LONGLONG;
typedef uint32_t UINT;
typedef int32_t INT;
typedef int32_t BOOL;
typedef uint32_t LCID;
typedef int32_t DISPID;
typedef int32_t MEMBERID;
typedef char16_t OLECHAR;

/* The pointer size of this ABI, for the size checks of records that hold pointers. */
#define COM_PTR_SIZE (sizeof(void*))

COM_STATIC_ASSERT(sizeof(HRESULT) == 4, "HRESULT is 32 bits");
COM_STATIC_ASSERT(sizeof(OLECHAR) == 2, "OLECHAR is one UTF-16 code unit");
COM_STATIC_ASSERT(sizeof(LCID) == 4 && sizeof(DISPID) == 4, "LCID and DISPID are 32 bits");

/* Memory that one side allocates and the other frees (texts handed out by the runtime, for instance)
 * goes through this pair; CoTaskMemFree(NULL) does nothing. */
void* CoTaskMemAlloc(size_t size);
void CoTaskMemFree(void* block);

COM_EXTERN_C_END
