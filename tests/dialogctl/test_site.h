// The site of a placed control for the dialog tests: a window of its own, whose handle the dialogs
// get as their owner, and no interest in the rest.

#pragma once

#include "dialogctl/pendlow.h"

#include "platform/com/cpp/object.h"
#include "platform/sysdlg/types.h"

namespace testing_support {

constexpr HWND siteWindow = 0x5A5A;

class Site final : public com::Object<Site, IControlSite> {
public:
    HRESULT GetWindow(void** window) {
        *window = reinterpret_cast<void*>(siteWindow);
        return S_OK;
    }
    HRESULT OnPropertyChanged(const OLECHAR*) { return S_OK; }
    HRESULT GetExtent(LONG* w, LONG* h) {
        *w = *h = 0;
        return S_OK;
    }
    HRESULT SetExtent(LONG, LONG) { return S_OK; }

private:
    ~Site() override = default;
};

} // namespace testing_support
