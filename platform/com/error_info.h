#pragma once
/* Error information: the details of the last failure on this thread, beside the HRESULT that reports it.
 *
 * A method that fails may first set an error object with SetErrorInfo (or ComRaiseError); the caller
 * that sees the failure takes it with GetErrorInfo. The runtime's own services (registry, activation,
 * property bag) set one whenever they fail, with a description that names what failed and why, so a
 * window can show it as the message.
 *
 * Run-time errors of a control (a number, a source, a description, a help file and context) are raised
 * with ComRaiseError, whose HRESULT is MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, number). A control's
 * Invoke turns such a failure into DISP_E_EXCEPTION with a filled EXCEPINFO by returning
 * ComExcepInfoFromError(hr, excepInfo); the caller reads the number back with ComErrorNumber(scode). */

#include "platform/com/dispatch.h"

COM_EXTERN_C_BEGIN

/* IErrorInfo. Slots after IUnknown's; each out-parameter belongs to the caller; S_OK always:
 *   GetGUID(This, GUID*)          the interface that raised the error, or GUID_NULL
 *   GetSource(This, BSTR*)        the name of who raised it (a control library's name)
 *   GetDescription(This, BSTR*)   the readable text
 *   GetHelpFile(This, BSTR*)      a help file's name, or NULL
 *   GetHelpContext(This, DWORD*)  a topic in the help file, or 0 */
typedef struct IErrorInfo IErrorInfo;
typedef struct IErrorInfoVtbl {
    HRESULT (*QueryInterface)(IErrorInfo* This, REFIID riid, void** ppv);
    ULONG (*AddRef)(IErrorInfo* This);
    ULONG (*Release)(IErrorInfo* This);
    HRESULT (*GetGUID)(IErrorInfo* This, GUID* guid);
    HRESULT (*GetSource)(IErrorInfo* This, BSTR* source);
    HRESULT (*GetDescription)(IErrorInfo* This, BSTR* description);
    HRESULT (*GetHelpFile)(IErrorInfo* This, BSTR* helpFile);
    HRESULT (*GetHelpContext)(IErrorInfo* This, DWORD* helpContext);
} IErrorInfoVtbl;
COM_STATIC_ASSERT(sizeof(IErrorInfoVtbl) == 8 * COM_PTR_SIZE, "IErrorInfo has eight slots");
struct IErrorInfo {
    const IErrorInfoVtbl* lpVtbl;
};
extern const IID IID_IErrorInfo; /* {1CF2B120-547D-101B-8E65-08002B2BD119} */

/* Makes `info` (may be NULL, which clears) this thread's error object, adding a reference; the previous
 * one is released. `reserved` must be 0. S_OK. */
HRESULT SetErrorInfo(ULONG reserved, IErrorInfo* info);
/* Hands this thread's error object to the caller (who releases it) and clears it. S_OK with *info set,
 * or S_FALSE with *info = NULL when there is none. */
HRESULT GetErrorInfo(ULONG reserved, IErrorInfo** info);

/* Creates an error object with the given texts (each may be NULL; they are copied). */
HRESULT ComCreateErrorInfo(REFGUID guid, const OLECHAR* source, const OLECHAR* description,
                           const OLECHAR* helpFile, DWORD helpContext, IErrorInfo** info);

/* Raises a run-time error: sets this thread's error object with the texts given and returns
 * MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, number) for the method to return (number 1..65535;
 * E_OUTOFMEMORY if the error object cannot be made). */
HRESULT ComRaiseError(LONG number, const OLECHAR* source, const OLECHAR* description, const OLECHAR* helpFile,
                      DWORD helpContext);

/* Sets this thread's error object with source and description given in UTF-8 and returns hr, for a
 * service that fails with a standard code and a readable reason. */
HRESULT ComSetError(HRESULT hr, const char* source, const char* description);

/* The error number of a run-time error's HRESULT: its code for FACILITY_CONTROL, the HRESULT itself
 * otherwise (as a LONG). */
LONG ComErrorNumber(HRESULT hr);

/* For an Invoke that failed with hr. When excepInfo is not NULL: takes this thread's error object and fills
 * excepInfo from it (scode = hr, wCode = 0, source, description, help file and context copied; texts the
 * caller frees with ComClearExcepInfo; without an error object the description is ComHResultText(hr)),
 * and returns DISP_E_EXCEPTION. When excepInfo is NULL: leaves the error object as this thread's and
 * returns hr itself, so that the caller still has the number and the texts. */
HRESULT ComExcepInfoFromError(HRESULT hr, EXCEPINFO* excepInfo);

/* The readable message of a failure: the description of this thread's error object if there is one
 * (which is taken and cleared), otherwise the standard text of hr, otherwise "Error 0xXXXXXXXX.".
 * UTF-8, NUL-terminated, freed by the caller with CoTaskMemFree; NULL only when memory runs out. */
char* ComDescribeError(HRESULT hr);

COM_EXTERN_C_END
