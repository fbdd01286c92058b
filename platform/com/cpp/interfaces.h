/*
 * Builds the C vtables through which callers reach C++ classes. Each InterfaceTraits
 * specialisation ties an interface to its IID, to the interface it extends and to a vtable
 * template. Face stores the address of vtable<T> in the record it hands out; a call through that
 * record enters a slot, which recovers the T object with implementationOf and calls the member of
 * the same name. The slots keep no state, and their order must match the Vtbl struct in the
 * interface's C header, because callers find a function by its place alone.
 */
#pragma once
// Interface traits of the runtime's interfaces: a class implementing one of them declares member
// functions with the slot names and signatures of its header, without `This` (for IDispatch:
// GetIDsOfNames and Invoke; GetTypeInfoCount and GetTypeInfo are optional and default to "no type
// information").
//
// A module's own interface (a dual interface extending IDispatch, say) gets its traits the same way:
//
//     template <> struct com::InterfaceTraits<IMyDual> {
//         using Base = IDispatch;                     // QueryInterface then answers IID_IDispatch too
//         static const IID& iid() { return IID_IMyDual; }
//         template <class T> static constexpr IMyDualVtbl vtable{
//             &UnknownSlots<IMyDual, T>::queryInterface, &UnknownSlots<IMyDual, T>::addRef,
//             &UnknownSlots<IMyDual, T>::release, &DispatchSlots<IMyDual, T>::getTypeInfoCount,
//             &DispatchSlots<IMyDual, T>::getTypeInfo, &DispatchSlots<IMyDual, T>::getIDsOfNames,
//             &DispatchSlots<IMyDual, T>::invoke,
//             [](IMyDual* self, BSTR* out) {
//                 return guarded([&] { return implementationOf<T>(self)->get_Title(out); });
//             }, ...};
//     };
//
// Each slot that calls into the class goes through guarded() (guarded.h), so that nothing the class
// throws reaches a caller written in C.
//
// A class that answers an extra IID with an interface it already has (an event interface's IID, say)
// does so in findInterface (object.h) instead.

#include "platform/com/class_factory.h"
#include "platform/com/collection.h"
#include "platform/com/control_site.h"
#include "platform/com/cpp/face.h"
#include "platform/com/error_info.h"
#include "platform/com/property_bag.h"

#include <cstring>

namespace com {

// The IDispatch slots, shared by IDispatch and by every dual interface that extends it.
template <class I, class T> struct DispatchSlots {
    // The requires test asks at compile time whether T has a member callable with this argument. A
    // member with an unsuitable signature is not reported: the default below is used instead.
    static HRESULT getTypeInfoCount(I* self, UINT* count) {
        if constexpr (requires(T * t) { t->GetTypeInfoCount(count); }) {
            return guarded([&] { return implementationOf<T>(self)->GetTypeInfoCount(count); });
        } else {
            // Plain assignments cannot throw, so this branch needs no guard. A count of 0 tells
            // the caller not to ask for type information.
            if (!count)
                return E_POINTER;
            *count = 0;
            return S_OK;
        }
    }
    static HRESULT getTypeInfo(I* self, UINT index, LCID lcid, ITypeInfo** info) {
        if constexpr (requires(T * t) { t->GetTypeInfo(index, lcid, info); }) {
            return guarded([&] { return implementationOf<T>(self)->GetTypeInfo(index, lcid, info); });
        } else {
            // Clears the out-pointer so that the caller does not release a stray value; a NULL
            // info is tolerated.
            if (info)
                *info = nullptr;
            // As the default count is 0, no index is in range.
            return DISP_E_BADINDEX;
        }
    }
    // There is no default here: a class without a matching GetIDsOfNames fails to compile once its
    // vtable is used. riid is passed on unchecked, unlike in invoke.
    static HRESULT getIDsOfNames(I* self, REFIID riid, OLECHAR** names, UINT count, LCID lcid, DISPID* ids) {
        return guarded(
            [&] { return implementationOf<T>(self)->GetIDsOfNames(riid, names, count, lcid, ids); });
    }
    static HRESULT invoke(I* self, DISPID member, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                          VARIANT* result, EXCEPINFO* excepInfo, UINT* argError) {
        // riid is reserved and must be IID_NULL; checked here once for every object, inline, as every
        // late-bound call passes it.
        static constexpr GUID null{};
        // REFIID is a pointer here, so NULL is ruled out before memcmp reads the 16 bytes. A
        // refused call never reaches the class and leaves result, excepInfo and argError
        // untouched.
        if (!riid || std::memcmp(riid, &null, sizeof null) != 0)
            return DISP_E_UNKNOWNINTERFACE;
        return guarded([&] {
            // The optional out-pointers go through as they came, so the class must test them
            // itself, as Collection does with result and argError.
            return implementationOf<T>(self)->Invoke(member, riid, lcid, flags, params, result, excepInfo,
                                                     argError);
        });
    }
};

template <> struct InterfaceTraits<IDispatch> {
    using Base = IUnknown;
    // Returns a reference to an extern object whose value is not a constant expression in this
    // header, which is why it is a function and not a constexpr member.
    static const IID& iid() { return IID_IDispatch; }
    // One constant table exists for each T and is shared by all its objects, which hold only its
    // address.
    template <class T>
    static constexpr IDispatchVtbl vtable{
        &UnknownSlots<IDispatch, T>::queryInterface, &UnknownSlots<IDispatch, T>::addRef,
        &UnknownSlots<IDispatch, T>::release,        &DispatchSlots<IDispatch, T>::getTypeInfoCount,
        &DispatchSlots<IDispatch, T>::getTypeInfo,   &DispatchSlots<IDispatch, T>::getIDsOfNames,
        &DispatchSlots<IDispatch, T>::invoke};
};

// Naming IDispatch as Base is sound because this table starts with the same seven slots, so an
// ICollection pointer can also be used as an IDispatch pointer.
template <> struct InterfaceTraits<ICollection> {
    using Base = IDispatch;
    static const IID& iid() { return IID_ICollection; }
    // Three IUnknown slots, four IDispatch slots and five of its own make the twelve that
    // collection.h asserts. Add and Remove have the same signature, so swapping them would compile
    // and each call would reach the wrong one.
    template <class T>
    static constexpr ICollectionVtbl vtable{
        &UnknownSlots<ICollection, T>::queryInterface,
        &UnknownSlots<ICollection, T>::addRef,
        &UnknownSlots<ICollection, T>::release,
        &DispatchSlots<ICollection, T>::getTypeInfoCount,
        &DispatchSlots<ICollection, T>::getTypeInfo,
        &DispatchSlots<ICollection, T>::getIDsOfNames,
        &DispatchSlots<ICollection, T>::invoke,
        [](ICollection* self, LONG* count) {
            // Early-bound calls arrive here, late-bound ones through invoke; in Collection both
            // end in the same get_Count, so the two routes give the same answer.
            return guarded([&] { return implementationOf<T>(self)->get_Count(count); });
        },
        [](ICollection* self, const VARIANT* index, VARIANT* item) {
            return guarded([&] { return implementationOf<T>(self)->Item(index, item); });
        },
        [](ICollection* self, const VARIANT* item) {
            return guarded([&] { return implementationOf<T>(self)->Add(item); });
        },
        [](ICollection* self, const VARIANT* index) {
            return guarded([&] { return implementationOf<T>(self)->Remove(index); });
        },
        [](ICollection* self, IUnknown** enumerator) {
            return guarded([&] { return implementationOf<T>(self)->get__NewEnum(enumerator); });
        }};
};

// T is the factory class, such as ClassFactory<X>, not the class whose objects it makes.
template <> struct InterfaceTraits<IClassFactory> {
    using Base = IUnknown;
    static const IID& iid() { return IID_IClassFactory; }
    template <class T>
    static constexpr IClassFactoryVtbl vtable{
        &UnknownSlots<IClassFactory, T>::queryInterface, &UnknownSlots<IClassFactory, T>::addRef,
        &UnknownSlots<IClassFactory, T>::release,
        [](IClassFactory* self, IUnknown* outer, REFIID riid, void** ppv) {
            // The constructor of the new object runs inside this guard, so a std::bad_alloc from
            // it reaches the caller as E_OUTOFMEMORY.
            return guarded([&] { return implementationOf<T>(self)->CreateInstance(outer, riid, ppv); });
        },
        [](IClassFactory* self, BOOL lock) {
            return guarded([&] { return implementationOf<T>(self)->LockServer(lock); });
        }};
};

template <> struct InterfaceTraits<IEnumVARIANT> {
    using Base = IUnknown;
    static const IID& iid() { return IID_IEnumVARIANT; }
    template <class T>
    static constexpr IEnumVARIANTVtbl vtable{
        &UnknownSlots<IEnumVARIANT, T>::queryInterface,
        &UnknownSlots<IEnumVARIANT, T>::addRef,
        &UnknownSlots<IEnumVARIANT, T>::release,
        [](IEnumVARIANT* self, ULONG count, VARIANT* items, ULONG* fetched) {
            // guarded() returns the member's own code unchanged, so S_FALSE, the sign of a short
            // read, gets through to the caller.
            return guarded([&] { return implementationOf<T>(self)->Next(count, items, fetched); });
        },
        [](IEnumVARIANT* self, ULONG count) {
            return guarded([&] { return implementationOf<T>(self)->Skip(count); });
        },
        [](IEnumVARIANT* self) { return guarded([&] { return implementationOf<T>(self)->Reset(); }); },
        [](IEnumVARIANT* self, IEnumVARIANT** copy) {
            // A clone is a new object with its own position, so this slot can fail for lack of
            // memory, unlike Reset in Collection's enumerator.
            return guarded([&] { return implementationOf<T>(self)->Clone(copy); });
        }};
};

template <> struct InterfaceTraits<IErrorInfo> {
    using Base = IUnknown;
    static const IID& iid() { return IID_IErrorInfo; }
    // The three text getters share one signature, so the compiler cannot detect a wrong order
    // among them; keep them as source, description, help file.
    template <class T>
    static constexpr IErrorInfoVtbl vtable{
        &UnknownSlots<IErrorInfo, T>::queryInterface,
        &UnknownSlots<IErrorInfo, T>::addRef,
        &UnknownSlots<IErrorInfo, T>::release,
        [](IErrorInfo* self, GUID* guid) {
            return guarded([&] { return implementationOf<T>(self)->GetGUID(guid); });
        },
        [](IErrorInfo* self, BSTR* text) {
            // The BSTR written to *text becomes the caller's to free, so the class must hand out a
            // copy and not a text it keeps.
            return guarded([&] { return implementationOf<T>(self)->GetSource(text); });
        },
        [](IErrorInfo* self, BSTR* text) {
            return guarded([&] { return implementationOf<T>(self)->GetDescription(text); });
        },
        [](IErrorInfo* self, BSTR* text) {
            return guarded([&] { return implementationOf<T>(self)->GetHelpFile(text); });
        },
        [](IErrorInfo* self, DWORD* context) {
            return guarded([&] { return implementationOf<T>(self)->GetHelpContext(context); });
        }};
};

template <> struct InterfaceTraits<IPropertyBag> {
    using Base = IUnknown;
    static const IID& iid() { return IID_IPropertyBag; }
    template <class T>
    static constexpr IPropertyBagVtbl vtable{
        &UnknownSlots<IPropertyBag, T>::queryInterface, &UnknownSlots<IPropertyBag, T>::addRef,
        &UnknownSlots<IPropertyBag, T>::release,
        [](IPropertyBag* self, const OLECHAR* name, const VARIANT* defaultValue, VARIANT* value) {
            // Read takes the default before the value, while Write below takes the value first.
            return guarded([&] { return implementationOf<T>(self)->Read(name, defaultValue, value); });
        },
        [](IPropertyBag* self, const OLECHAR* name, const VARIANT* value, const VARIANT* defaultValue) {
            // Both VARIANT pointers are const here, so exchanging them would compile and save the
            // default in place of the value.
            return guarded([&] { return implementationOf<T>(self)->Write(name, value, defaultValue); });
        }};
};

// Here T is a class on the host's side, so the guard keeps the host's exceptions out of the
// control that calls it.
template <> struct InterfaceTraits<IControlSite> {
    using Base = IUnknown;
    static const IID& iid() { return IID_IControlSite; }
    template <class T>
    static constexpr IControlSiteVtbl vtable{
        &UnknownSlots<IControlSite, T>::queryInterface,
        &UnknownSlots<IControlSite, T>::addRef,
        &UnknownSlots<IControlSite, T>::release,
        [](IControlSite* self, void** window) {
            return guarded([&] { return implementationOf<T>(self)->GetWindow(window); });
        },
        [](IControlSite* self, const OLECHAR* name) {
            // The name is only borrowed, so a T that needs it after returning must copy it.
            return guarded([&] { return implementationOf<T>(self)->OnPropertyChanged(name); });
        },
        [](IControlSite* self, LONG* width, LONG* height) {
            return guarded([&] { return implementationOf<T>(self)->GetExtent(width, height); });
        },
        [](IControlSite* self, LONG width, LONG height) {
            // Both sizes are LONG, so only their order tells width from height.
            return guarded([&] { return implementationOf<T>(self)->SetExtent(width, height); });
        }};
};

template <> struct InterfaceTraits<IControl> {
    using Base = IUnknown;
    static const IID& iid() { return IID_IControl; }
    // Initialize, InitProperties and Resize share one signature, and so do ReadProperties and
    // WriteProperties. A swap within either group would compile and break the call order that
    // control_site.h sets out.
    template <class T>
    static constexpr IControlVtbl vtable{
        &UnknownSlots<IControl, T>::queryInterface,
        &UnknownSlots<IControl, T>::addRef,
        &UnknownSlots<IControl, T>::release,
        [](IControl* self, IControlSite* site) {
            // NULL is a regular argument, the host's last call to drop the site, and it is passed
            // on; T must release the old site and accept having none.
            return guarded([&] { return implementationOf<T>(self)->SetSite(site); });
        },
        [](IControl* self) { return guarded([&] { return implementationOf<T>(self)->Initialize(); }); },
        [](IControl* self) { return guarded([&] { return implementationOf<T>(self)->InitProperties(); }); },
        [](IControl* self, IPropertyBag* bag) {
            return guarded([&] { return implementationOf<T>(self)->ReadProperties(bag); });
        },
        [](IControl* self, IPropertyBag* bag) {
            return guarded([&] { return implementationOf<T>(self)->WriteProperties(bag); });
        },
        [](IControl* self) { return guarded([&] { return implementationOf<T>(self)->Resize(); }); }};
};

} // namespace com
