// Error information: one error object per thread, raised by the failing side and taken by the caller.

#include "platform/com/error_info.h"
#include "platform/com/cpp/guarded.h"
#include "platform/com/cpp/object.h"
#include "platform/com/cpp/values.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Immutable once built: the constructor copies the texts, and the getters hand out copies, so
// neither side depends on the other's strings.
class ErrorInfo final : public com::Object<ErrorInfo, IErrorInfo> {
public:
    ErrorInfo(const GUID& guid, const OLECHAR* source, const OLECHAR* description, const OLECHAR* helpFile,
              DWORD helpContext)
        : m_guid(guid), m_source(text(source)), m_description(text(description)), m_helpFile(text(helpFile)),
          m_helpContext(helpContext) {}

    HRESULT GetGUID(GUID* guid) {
        if (!guid)
            return E_POINTER;
        *guid = m_guid;
        return S_OK;
    }
    HRESULT GetSource(BSTR* out) { return hand(m_source, out); }
    HRESULT GetDescription(BSTR* out) { return hand(m_description, out); }
    HRESULT GetHelpFile(BSTR* out) { return hand(m_helpFile, out); }
    HRESULT GetHelpContext(DWORD* context) {
        if (!context)
            return E_POINTER;
        *context = m_helpContext;
        return S_OK;
    }

private:
    // Private, so outside code cannot delete the object directly or place it on the stack; its
    // life is governed by references.
    ~ErrorInfo() override = default;

    // Null must be caught here, because a string view cannot be built from a null pointer.
    static com::Bstr text(const OLECHAR* value) {
        return value ? com::Bstr(std::u16string_view(value)) : com::Bstr();
    }
    // Copies first, then detaches the copy: the caller owns the result, and the object keeps its
    // text for the next call.
    static HRESULT hand(const com::Bstr& value, BSTR* out) {
        if (!out)
            return E_POINTER;
        *out = com::Bstr(value).detach();
        return S_OK;
    }

    GUID m_guid;
    com::Bstr m_source;
    com::Bstr m_description;
    com::Bstr m_helpFile;
    DWORD m_helpContext;
};

// The thread's error object. Released when the thread ends, so no reference outlives it.
struct ThreadError {
    // An owned reference, or null when the thread has no error.
    IErrorInfo* info = nullptr;
    ~ThreadError() {
        if (info)
            info->lpVtbl->Release(info);
    }
};
thread_local ThreadError currentError;

} // namespace

extern "C" {

// The new object gains its reference before the old one loses its own. Setting the current object
// again thus goes from 1 to 2 and back to 1, instead of reaching 0 in between. The slot is updated
// before Release, so code run by that call already sees the new object.
HRESULT SetErrorInfo(ULONG, IErrorInfo* info) {
    if (info)
        info->lpVtbl->AddRef(info);
    IErrorInfo* previous = currentError.info;
    currentError.info = info;
    if (previous)
        previous->lpVtbl->Release(previous);
    return S_OK;
}

HRESULT GetErrorInfo(ULONG, IErrorInfo** info) {
    if (!info)
        return E_POINTER;
    *info = currentError.info;
    // The slot's reference moves to the caller, so there is no AddRef here; a second call in a row
    // gives S_FALSE.
    currentError.info = nullptr;
    return *info ? S_OK : S_FALSE;
}

HRESULT ComCreateErrorInfo(REFGUID guid, const OLECHAR* source, const OLECHAR* description,
                           const OLECHAR* helpFile, DWORD helpContext, IErrorInfo** info) {
    return com::guarded([&]() -> HRESULT {
        // A null guid pointer is taken as GUID_NULL.
        return com::makeInto<ErrorInfo>(info, guid ? *guid : GUID_NULL, source, description, helpFile,
                                        helpContext);
    });
}

HRESULT ComRaiseError(LONG number, const OLECHAR* source, const OLECHAR* description, const OLECHAR* helpFile,
                      DWORD helpContext) {
    return com::guarded([&]() -> HRESULT {
        IErrorInfo* info = nullptr;
        if (FAILED(ComCreateErrorInfo(&GUID_NULL, source, description, helpFile, helpContext, &info)))
            return E_OUTOFMEMORY;
        SetErrorInfo(0, info);
        // SetErrorInfo took its own reference, so the one from creation is dropped; keeping it
        // would leak the object.
        info->lpVtbl->Release(info);
        // The mask keeps the number out of the facility bits. 32755 is 0x7FF3 and gives
        // 0x800A7FF3; 70000 would be reduced to 4464.
        return MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, uint32_t(number) & 0xFFFF);
    });
}

// Returns hr even if the error object cannot be created, so the original failure code is not
// replaced by one about memory.
HRESULT ComSetError(HRESULT hr, const char* source, const char* description) {
    return com::guarded([&]() -> HRESULT {
        com::Bstr wideSource = com::Bstr::adopt(ComBstrFromUtf8(source, source ? std::strlen(source) : 0));
        com::Bstr wideDescription =
            com::Bstr::adopt(ComBstrFromUtf8(description, description ? std::strlen(description) : 0));
        IErrorInfo* info = nullptr;
        if (SUCCEEDED(
                ComCreateErrorInfo(&GUID_NULL, wideSource.get(), wideDescription.get(), nullptr, 0, &info))) {
            SetErrorInfo(0, info);
            info->lpVtbl->Release(info);
        }
        return hr;
    });
}

// The reverse of ComRaiseError: 0x800A7FF3 has facility 10 and gives 32755, while E_FAIL has
// another facility and comes back whole.
LONG ComErrorNumber(HRESULT hr) {
    if (FAILED(hr) && HRESULT_FACILITY(hr) == FACILITY_CONTROL)
        return HRESULT_CODE(hr);
    return hr;
}

HRESULT ComExcepInfoFromError(HRESULT hr, EXCEPINFO* excepInfo) {
    return com::guarded([&]() -> HRESULT {
        // A caller that passed no record would lose the error if it were taken: it stays for GetErrorInfo.
        if (!excepInfo)
            return hr;
        IErrorInfo* info = nullptr;
        // This takes the error from the thread, so the reference must be released below once the
        // texts are copied.
        GetErrorInfo(0, &info);
        *excepInfo = EXCEPINFO{};
        excepInfo->scode = hr;
        if (info) {
            info->lpVtbl->GetSource(info, &excepInfo->bstrSource);
            info->lpVtbl->GetDescription(info, &excepInfo->bstrDescription);
            info->lpVtbl->GetHelpFile(info, &excepInfo->bstrHelpFile);
            info->lpVtbl->GetHelpContext(info, &excepInfo->dwHelpContext);
        } else if (const char* text = ComHResultText(hr)) {
            excepInfo->bstrDescription = ComBstrFromUtf8(text, std::strlen(text));
        }
        if (info)
            info->lpVtbl->Release(info);
        // The result only says that details are in the record; the original code travels in scode.
        return DISP_E_EXCEPTION;
    });
}

char* ComDescribeError(HRESULT hr) {
    return com::guardedOr<char*>(nullptr, [&]() -> char* {
        std::string message;
        IErrorInfo* info = nullptr;
        if (GetErrorInfo(0, &info) == S_OK) {
            BSTR description = nullptr;
            info->lpVtbl->GetDescription(info, &description);
            char* text = ComUtf8FromBstr(description);
            if (text)
                message = text;
            CoTaskMemFree(text);
            SysFreeString(description);
            info->lpVtbl->Release(info);
        }
        // Reached with an empty message both when there was no error object and when its
        // description was empty, so the caller still gets a text.
        if (message.empty()) {
            if (const char* text = ComHResultText(hr)) {
                message = text;
            } else {
                char buffer[32];
                std::snprintf(buffer, sizeof buffer, "Error 0x%08X.", unsigned(hr));
                message = buffer;
            }
        }
        // The extra byte holds the NUL, which the copy below includes.
        auto* result = static_cast<char*>(CoTaskMemAlloc(message.size() + 1));
        if (result)
            std::memcpy(result, message.c_str(), message.size() + 1);
        return result;
    });
}

void ComClearExcepInfo(EXCEPINFO* info) {
    if (!info)
        return;
    // The strings are freed before the record is reset, which leaves no pointers to freed text for
    // a later call.
    SysFreeString(info->bstrSource);
    SysFreeString(info->bstrDescription);
    SysFreeString(info->bstrHelpFile);
    *info = EXCEPINFO{};
}

} // extern "C"
