#pragma once
// The UserControl1 object as hosts see it: the dual interface _UserControl1 (late bound through
// IDispatch by the dispatch identifiers, or early bound through its slots; see pendlow.h) and IControl,
// through which its host places, loads and saves it.

#include "dialogctl/dispatch_members.h"
#include "dialogctl/pendlow.h"
#include "dialogctl/user_control.h"

#include "platform/com/cpp/object.h"

namespace pendlow {

class UserControlObject final : public com::Object<UserControlObject, _UserControl1, IControl>,
                                private ControlHost {
public:
    UserControlObject() = default;

    // Live objects of this library (controls and class factories) and its server locks.
    static com::ModuleCounter& moduleCounter();

    // IDispatch.
    HRESULT GetTypeInfoCount(UINT* count);
    HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info);
    HRESULT GetIDsOfNames(REFIID riid, OLECHAR** names, UINT count, LCID lcid, DISPID* ids);
    HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* excepInfo, UINT* argError);

    // The slots of _UserControl1, one accessor for each kind of value; `member` is the slot's member.
    HRESULT getObject(const DispatchMember& member, IDispatch** value);
    HRESULT putObject(const DispatchMember& member, IDispatch* value);
    HRESULT getShort(const DispatchMember& member, SHORT* value);
    HRESULT putShort(const DispatchMember& member, SHORT value);
    HRESULT getLong(const DispatchMember& member, LONG* value);
    HRESULT putLong(const DispatchMember& member, LONG value);
    HRESULT getString(const DispatchMember& member, BSTR* value);
    HRESULT putString(const DispatchMember& member, BSTR value);
    HRESULT callMethod(const DispatchMember& member, VARIANT* result);

    // IControl.
    HRESULT SetSite(IControlSite* site);
    HRESULT Initialize();
    HRESULT InitProperties();
    HRESULT ReadProperties(IPropertyBag* bag);
    HRESULT WriteProperties(IPropertyBag* bag);
    HRESULT Resize();

private:
    ~UserControlObject() override = default;

    // ControlHost, over the site.
    void propertyChanged(std::u16string_view name) override;
    Extent extent() override;
    void requestExtent(Extent extent) override;
    HWND window() override;

    HRESULT getValue(const DispatchMember& member, VARIANT* result);
    HRESULT putValue(const DispatchMember& member, const VARIANT& value, UINT* argError);

    UserControl1 m_control;
    com::Ptr<IControlSite> m_site;
};

} // namespace pendlow

namespace com {

// The slots of one member of _UserControl1: member I of userControl1Members().
template <class T, std::size_t I> struct UserControl1Slots {
    static const pendlow::DispatchMember& member() { return pendlow::userControl1Members()[I]; }
    static T* object(_UserControl1* self) { return implementationOf<T>(self); }
    static HRESULT getObject(_UserControl1* self, IDispatch** v) {
        return guarded([&] { return object(self)->getObject(member(), v); });
    }
    static HRESULT putObject(_UserControl1* self, IDispatch* v) {
        return guarded([&] { return object(self)->putObject(member(), v); });
    }
    static HRESULT getShort(_UserControl1* self, SHORT* v) {
        return guarded([&] { return object(self)->getShort(member(), v); });
    }
    static HRESULT putShort(_UserControl1* self, SHORT v) {
        return guarded([&] { return object(self)->putShort(member(), v); });
    }
    static HRESULT getLong(_UserControl1* self, LONG* v) {
        return guarded([&] { return object(self)->getLong(member(), v); });
    }
    static HRESULT putLong(_UserControl1* self, LONG v) {
        return guarded([&] { return object(self)->putLong(member(), v); });
    }
    static HRESULT getString(_UserControl1* self, BSTR* v) {
        return guarded([&] { return object(self)->getString(member(), v); });
    }
    static HRESULT putString(_UserControl1* self, BSTR v) {
        return guarded([&] { return object(self)->putString(member(), v); });
    }
    static HRESULT call(_UserControl1* self, VARIANT* r) {
        return guarded([&] { return object(self)->callMethod(member(), r); });
    }
};

template <> struct InterfaceTraits<_UserControl1> {
    using Base = IDispatch;
    static const IID& iid() { return IID__UserControl1; }
    template <class T, std::size_t I> using S = UserControl1Slots<T, I>;
    // In the interface's member order, which is the order of userControl1Members().
    template <class T>
    static constexpr _UserControl1Vtbl vtable{
        &UnknownSlots<_UserControl1, T>::queryInterface,
        &UnknownSlots<_UserControl1, T>::addRef,
        &UnknownSlots<_UserControl1, T>::release,
        &DispatchSlots<_UserControl1, T>::getTypeInfoCount,
        &DispatchSlots<_UserControl1, T>::getTypeInfo,
        &DispatchSlots<_UserControl1, T>::getIDsOfNames,
        &DispatchSlots<_UserControl1, T>::invoke,
        &S<T, 0>::getObject,
        &S<T, 0>::putObject, // cFileName
        &S<T, 1>::getObject,
        &S<T, 1>::putObject, // cFileTitle
        &S<T, 2>::getShort,
        &S<T, 2>::putShort, // CancelError
        &S<T, 3>::getShort,
        &S<T, 3>::putShort, // MultiSelect
        &S<T, 4>::getString,
        &S<T, 4>::putString, // DefaultFilename
        &S<T, 5>::getString,
        &S<T, 5>::putString, // DialogTitle
        &S<T, 6>::getString,
        &S<T, 6>::putString, // InitialDir
        &S<T, 7>::getString,
        &S<T, 7>::putString, // Filter
        &S<T, 8>::getShort,
        &S<T, 8>::putShort, // FilterIndex
        &S<T, 9>::getString,
        &S<T, 9>::putString, // FontName
        &S<T, 10>::getShort,
        &S<T, 10>::putShort, // FontSize
        &S<T, 11>::getLong,
        &S<T, 11>::putLong, // FontColor
        &S<T, 12>::getShort,
        &S<T, 12>::putShort, // FontBold
        &S<T, 13>::getShort,
        &S<T, 13>::putShort, // FontItalic
        &S<T, 14>::getShort,
        &S<T, 14>::putShort, // FontUnderline
        &S<T, 15>::getShort,
        &S<T, 15>::putShort, // FontStrikeThru
        &S<T, 16>::call,
        &S<T, 17>::call,
        &S<T, 18>::call, // ShowOpen, ShowSave, ShowFont
        &S<T, 19>::call,
        &S<T, 20>::call,
        &S<T, 21>::call, // ShowColor, ShowPageSetup, ShowPrinter
    };
};

} // namespace com
