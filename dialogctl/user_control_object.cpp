/*
 * Exposes a UserControl1 to COM callers and acts as its host. Invoke finds the member by its id,
 * checks flags and arguments, and goes through getValue, putValue or callMethod to the slots,
 * which reach the control's fields through the member pointers in DispatchMember. The lifecycle
 * calls are passed on to the control, whose requests come back through the ControlHost methods and
 * go out to the site. Run-time errors leave as a failure code plus this thread's error object.
 * SetSite has to come before any handler that is to reach the host.
 */
#include "dialogctl/user_control_object.h"

#include "dialogctl/property_bag_access.h"

#include "platform/com/cpp/values.h"
#include "platform/com/error_info.h"

namespace pendlow {

namespace {

// Makes `error` this thread's error object and gives its code to return.
HRESULT raise(const RuntimeError& error) {
    com::Ptr<IErrorInfo> info;
    const HRESULT made = ComCreateErrorInfo(
        &IID__UserControl1, error.source.c_str(), error.description.c_str(),
        error.helpFile.empty() ? nullptr : error.helpFile.c_str(), error.helpContext, info.put());
    // If the error object cannot be made, the caller gets the code of that failure instead of the
    // error's own.
    if (FAILED(made))
        return made;
    // The thread keeps a reference of its own, so `info` can release its one on return.
    SetErrorInfo(0, info.get());
    return error.scode;
}

// The failures of Invoke that are run-time errors of the member, which reach the caller as
// DISP_E_EXCEPTION with a filled EXCEPINFO; the other codes of dispatch.h are passed as they are.
bool isRuntimeError(HRESULT hr) {
    return HRESULT_FACILITY(hr) == FACILITY_CONTROL;
}

} // namespace

com::ModuleCounter& UserControlObject::moduleCounter() {
    // One counter shared by all instances, constructed on first use.
    static com::ModuleCounter counter;
    return counter;
}

// IDispatch.

HRESULT UserControlObject::GetTypeInfoCount(UINT* count) {
    if (!count)
        return E_POINTER;
    *count = 1;
    return S_OK;
}

HRESULT UserControlObject::GetTypeInfo(UINT index, LCID, ITypeInfo** info) {
    if (!info)
        return E_POINTER;
    *info = nullptr;
    // There is one type description, at index 0, matching the count above. The out-pointer is
    // already null by now, so a refused index leaves nothing to release.
    if (index != 0)
        return DISP_E_BADINDEX;
    const std::span<const COM_FUNCTION_INFO> functions = userControl1Functions();
    return ComCreateDispatchTypeInfo(&IID__UserControl1, u"_UserControl1", functions.data(),
                                     UINT(functions.size()), info);
}

HRESULT UserControlObject::GetIDsOfNames(REFIID, OLECHAR** names, UINT count, LCID, DISPID* ids) {
    return com::idsOfNames(userControl1Names(), names, count, ids);
}

HRESULT UserControlObject::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                  EXCEPINFO* excepInfo, UINT* argError) {
    const DispatchMember* member = memberById(id);
    if (!member)
        return DISP_E_MEMBERNOTFOUND;
    // A caller may pass no parameter block at all; an empty one stands in, so the argument checks
    // below need no null test.
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    if (!params)
        params = &none;

    // This stands when the flags don't suit the member, such as a put on a method or a plain
    // PROPERTYPUT on a collection.
    HRESULT hr = DISP_E_MEMBERNOTFOUND;
    if (member->type == MemberType::Method) {
        if (flags & DISPATCH_METHOD) {
            hr = com::expectNoArguments(params);
            if (SUCCEEDED(hr)) {
                // callMethod refuses a null result, so a caller that wants none gets this local.
                // callMethod initialises it, and it is cleared here after a success.
                VARIANT ignored;
                hr = callMethod(*member, result ? result : &ignored);
                if (SUCCEEDED(hr) && !result)
                    VariantClear(&ignored);
            }
        }
    } else if (flags & (DISPATCH_PROPERTYGET | DISPATCH_METHOD)) {
        hr = com::expectNoArguments(params);
        // Without a place for the result the read is skipped and the call still succeeds.
        if (SUCCEEDED(hr) && result)
            hr = getValue(*member, result);
    } else if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        // A Let for a value, a Set (by reference) for the two collections.
        const WORD wanted =
            member->type == MemberType::Collection ? DISPATCH_PROPERTYPUTREF : DISPATCH_PROPERTYPUT;
        if (flags & wanted) {
            const VARIANT* value = nullptr;
            hr = com::propertyPutValue(params, &value, argError);
            if (SUCCEEDED(hr))
                hr = putValue(*member, *value, argError);
        }
    }
    // Works on the error object that raise() has just set on this thread, so no other COM call
    // should come between the two.
    if (FAILED(hr) && isRuntimeError(hr))
        return ComExcepInfoFromError(hr, excepInfo);
    return hr;
}

HRESULT UserControlObject::getValue(const DispatchMember& member, VARIANT* result) {
    VariantInit(result);
    switch (member.type) {
    case MemberType::Collection:
        result->vt = VT_DISPATCH;
        return getObject(member, &result->pdispVal);
    case MemberType::Boolean:
        result->vt = VT_BOOL;
        return getShort(member, &result->boolVal);
    case MemberType::Integer:
        result->vt = VT_I2;
        return getShort(member, &result->iVal);
    case MemberType::Long:
        result->vt = VT_I4;
        return getLong(member, &result->lVal);
    case MemberType::String: {
        const HRESULT hr = getString(member, &result->bstrVal);
        // The type is set only after the allocation succeeded; on failure the result stays
        // VT_EMPTY and a later VariantClear has nothing to free.
        if (SUCCEEDED(hr))
            result->vt = VT_BSTR;
        return hr;
    }
    case MemberType::Method:
        break;
    }
    return DISP_E_MEMBERNOTFOUND;
}

HRESULT UserControlObject::putValue(const DispatchMember& member, const VARIANT& value, UINT* argError) {
    // The argument is converted to the property's type as the call passes it; the Let itself then
    // stores it without any check.
    VARTYPE type = VT_EMPTY;
    switch (member.type) {
    case MemberType::Collection:
        type = VT_DISPATCH;
        break;
    case MemberType::Boolean:
        type = VT_BOOL;
        break;
    case MemberType::Integer:
        type = VT_I2;
        break;
    case MemberType::Long:
        type = VT_I4;
        break;
    case MemberType::String:
        type = VT_BSTR;
        break;
    case MemberType::Method:
        return DISP_E_MEMBERNOTFOUND;
    }
    // An argument of the property's own type is read as it is, without a converted copy.
    com::Variant converted;
    // A Long 5 given to an Integer property is converted to a 16-bit 5, while 40000 fails with
    // DISP_E_OVERFLOW. A Boolean argument that already is VT_BOOL keeps its 16 bits as they are,
    // but an Integer 5 given to a Boolean property becomes -1.
    if (value.vt != type) {
        const HRESULT hr = VariantChangeType(converted.put(), &value, 0, type);
        if (FAILED(hr)) {
            // The value is the call's single argument, at position 0 of the argument array.
            if (argError && (hr == DISP_E_TYPEMISMATCH || hr == DISP_E_OVERFLOW))
                *argError = 0;
            return hr;
        }
    }
    // `converted` owns any string or object it holds and is released on return, so the slots below
    // must copy the text or take a reference, as putString and putObject do.
    const VARIANT& v = value.vt == type ? value : converted.get();
    switch (member.type) {
    case MemberType::Collection:
        return putObject(member, v.pdispVal);
    case MemberType::Boolean:
        return putShort(member, v.boolVal);
    case MemberType::Integer:
        return putShort(member, v.iVal);
    case MemberType::Long:
        return putLong(member, v.lVal);
    case MemberType::String:
        return putString(member, v.bstrVal);
    case MemberType::Method:
        break;
    }
    return DISP_E_MEMBERNOTFOUND;
}

// The slots of _UserControl1.

namespace {
std::u16string_view notifyName(const DispatchMember& member) {
    // An empty name makes let store the value without telling the host, so only saved properties
    // are announced.
    return member.saved == Saved::Yes ? member.name : std::u16string_view();
}
} // namespace

HRESULT UserControlObject::getObject(const DispatchMember& member, IDispatch** value) {
    if (!value)
        return E_POINTER;
    *value = com::Ptr<IDispatch>(m_control.fields().*member.objectField).detach();
    return S_OK;
}

HRESULT UserControlObject::putObject(const DispatchMember& member, IDispatch* value) {
    // retain takes a reference for the field, leaving the caller's own untouched; null sets the
    // property to Nothing.
    m_control.let(member.objectField, com::Ptr<IDispatch>::retain(value), notifyName(member));
    return S_OK;
}

HRESULT UserControlObject::getShort(const DispatchMember& member, SHORT* value) {
    if (!value)
        return E_POINTER;
    *value = m_control.fields().*member.shortField;
    return S_OK;
}

HRESULT UserControlObject::putShort(const DispatchMember& member, SHORT value) {
    m_control.let(member.shortField, value, notifyName(member));
    return S_OK;
}

HRESULT UserControlObject::getLong(const DispatchMember& member, LONG* value) {
    if (!value)
        return E_POINTER;
    *value = m_control.fields().*member.longField;
    return S_OK;
}

HRESULT UserControlObject::putLong(const DispatchMember& member, LONG value) {
    m_control.let(member.longField, value, notifyName(member));
    return S_OK;
}

HRESULT UserControlObject::getString(const DispatchMember& member, BSTR* value) {
    if (!value)
        return E_POINTER;
    // An empty text gives a BSTR of length 0, not null, so a null result can only mean that memory
    // ran out. Passing the length keeps NULs inside the text.
    const String& text = m_control.fields().*member.stringField;
    *value = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *value ? S_OK : E_OUTOFMEMORY;
}

HRESULT UserControlObject::putString(const DispatchMember& member, BSTR value) {
    m_control.let(member.stringField, value ? String(value, SysStringLen(value)) : String(),
                  notifyName(member));
    return S_OK;
}

HRESULT UserControlObject::callMethod(const DispatchMember& member, VARIANT* result) {
    if (!result)
        return E_POINTER;
    VariantInit(result);
    Fallible<ShowResult> outcome = (m_control.*member.method)();
    if (!outcome.ok())
        return raise(outcome.error());
    // A Show that succeeds without a value leaves the result VT_EMPTY.
    if (const auto& value = outcome.value().value) {
        result->vt = VT_I4;
        result->lVal = *value;
    }
    return S_OK;
}

// IControl.

HRESULT UserControlObject::SetSite(IControlSite* site) {
    m_site = com::Ptr<IControlSite>::retain(site);
    // The control gets a host only while a site is held. The ControlHost methods below use m_site
    // without a null test and rely on this.
    m_control.setHost(m_site ? this : nullptr);
    return S_OK;
}

HRESULT UserControlObject::Initialize() {
    // The control asks for its size here, which does nothing until a site has been set.
    m_control.Initialize();
    return S_OK;
}

HRESULT UserControlObject::InitProperties() {
    m_control.InitProperties();
    return S_OK;
}

HRESULT UserControlObject::ReadProperties(IPropertyBag* bag) {
    if (!bag)
        return E_POINTER;
    // Wraps the caller's bag for this call only and takes no reference to it.
    PropertyBagOver access(bag);
    if (Failure read = m_control.ReadProperties(access); !read.ok())
        return raise(read.error());
    return S_OK;
}

HRESULT UserControlObject::WriteProperties(IPropertyBag* bag) {
    if (!bag)
        return E_POINTER;
    PropertyBagOver access(bag);
    if (Failure written = m_control.WriteProperties(access); !written.ok())
        return raise(written.error());
    return S_OK;
}

HRESULT UserControlObject::Resize() {
    m_control.Resize();
    return S_OK;
}

// The host's services, through its site.

void UserControlObject::propertyChanged(std::u16string_view name) {
    const String text(name);
    m_site->lpVtbl->OnPropertyChanged(m_site.get(), text.c_str());
}

Extent UserControlObject::extent() {
    LONG width = 0, height = 0;
    // A failure gives 0 by 0. Resize then asks for 0 by 360 and after that 375 by 360, so the size
    // it ends with is the same.
    if (FAILED(m_site->lpVtbl->GetExtent(m_site.get(), &width, &height)))
        return {};
    return {width, height};
}

void UserControlObject::requestExtent(Extent extent) {
    m_site->lpVtbl->SetExtent(m_site.get(), extent.width, extent.height);
}

HWND UserControlObject::window() {
    // The site's window is the host's own identifier for it, which the system dialogs take as it is.
    void* window = nullptr;
    // A failed call reads as no window, and the dialog then opens without an owner.
    if (FAILED(m_site->lpVtbl->GetWindow(m_site.get(), &window)))
        return 0;
    return reinterpret_cast<HWND>(window);
}

} // namespace pendlow
