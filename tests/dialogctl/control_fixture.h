// A placed control for the dialog tests, reached through its dispatch interface as a host reaches it,
// with a table of system dialog functions the test fills, a print service of its own, and a check that
// no movable block outlives a test.

#pragma once

#include "fake_printers.h"

#include "dialogctl/pendlow.h"
#include "dialogctl/system_dialogs.h"
#include "dialogctl/user_control_object.h"

#include "platform/com/com.h"
#include "platform/com/cpp/values.h"
#include "platform/sysdlg/global_memory.h"

#include <gtest/gtest.h>

#include <string>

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

// What a Show method gave its caller.
struct Outcome {
    HRESULT hr = E_FAIL;
    com::Variant result;
    int number = 0; // the run-time error's number, 0 when none
    std::u16string description;
};

class ControlFixture : public ::testing::Test {
protected:
    ControlFixture() : printers({{"Office"}, {"Lab"}}) {}

    void SetUp() override {
        blocksBefore = GlobalLiveBlocks();
        previous = pendlow::installSystemDialogs(&table);
        object = com::make<pendlow::UserControlObject>();
        site = com::make<Site>();
        object->SetSite(site->as<IControlSite>());
        object->Initialize();
        object->InitProperties();
    }
    void TearDown() override {
        object->SetSite(nullptr);
        pendlow::installSystemDialogs(previous);
        EXPECT_EQ(GlobalLiveBlocks(), blocksBefore) << "a movable block was left alive";
    }

    IDispatch* dispatch() { return reinterpret_cast<IDispatch*>(object->as<_UserControl1>()); }

    Outcome show(DISPID id) {
        Outcome out;
        EXCEPINFO info{};
        out.hr = ComDispatchCall(dispatch(), id, nullptr, 0, out.result.put(), &info);
        if (out.hr == DISP_E_EXCEPTION) {
            out.number = ComErrorNumber(info.scode);
            if (info.bstrDescription)
                out.description.assign(info.bstrDescription, SysStringLen(info.bstrDescription));
        }
        ComClearExcepInfo(&info);
        return out;
    }

    com::Variant get(DISPID id) {
        com::Variant value;
        EXPECT_EQ(ComDispatchGet(dispatch(), id, value.put(), nullptr), S_OK);
        return value;
    }
    void put(DISPID id, const com::Variant& value) {
        ASSERT_EQ(ComDispatchPut(dispatch(), id, &value.get(), nullptr), S_OK);
    }
    void setCancelError(bool on) { put(DISPID_UserControl1_CancelError, com::Variant::fromBool(on)); }
    std::u16string text(DISPID id) {
        com::Variant v = get(id);
        return std::u16string(v.get().bstrVal, SysStringLen(v.get().bstrVal));
    }

    pendlow::SystemDialogFunctions table{};
    FakePrinters printers;
    com::Ptr<pendlow::UserControlObject> object;
    com::Ptr<Site> site;

private:
    const pendlow::SystemDialogFunctions* previous = nullptr;
    SIZE_T blocksBefore = 0;
};

// The bytes of a movable block, read as the platform holds them.
inline std::string blockBytes(HGLOBAL block) {
    const SIZE_T size = GlobalSize(block);
    const void* data = GlobalLock(block);
    std::string out(static_cast<const char*>(data), size);
    GlobalUnlock(block);
    return out;
}

} // namespace testing_support
