#pragma once
// ClassFactory<T>: the class factory of a class T built on com::Object, and the body of a module's
// DllGetClassObject for it:
//
//     extern "C" HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
//         return com::classObjectFor<UserControl1>(clsid, CLSID_UserControl1, riid, ppv);
//     }
//
// CreateInstance makes a T with its default constructor. When T counts its objects (moduleCounter()),
// the factory counts as a live object too and LockServer counts locks, so DllCanUnloadNow stays S_FALSE
// while a host holds a factory.

#include "platform/com/cpp/object.h"

namespace com {

template <class T> class ClassFactory final : public Object<ClassFactory<T>, IClassFactory> {
public:
    static ModuleCounter& moduleCounter() requires CountedByModule<T> { return T::moduleCounter(); }

    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        Ptr<T> object = make<T>();
        if (!object)
            return E_OUTOFMEMORY;
        return object->QueryInterface(riid, ppv);
    }

    HRESULT LockServer(BOOL lock) {
        if constexpr (CountedByModule<T>) {
            if (lock)
                T::moduleCounter().lock();
            else
                T::moduleCounter().unlock();
        }
        return S_OK;
    }

private:
    ~ClassFactory() override = default;
};

template <class T> HRESULT classObjectFor(REFCLSID requested, const CLSID& served, REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (!requested || !IsEqualGUID(requested, &served))
        return CLASS_E_CLASSNOTAVAILABLE;
    Ptr<ClassFactory<T>> factory = make<ClassFactory<T>>();
    if (!factory)
        return E_OUTOFMEMORY;
    return factory->QueryInterface(riid, ppv);
}

} // namespace com
