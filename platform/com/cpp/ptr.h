#pragma once
// Ptr<T>: one counted reference to a C interface (anything whose vtable starts with IUnknown's slots) or
// to a C++ object built on com::Object. Releases it when it goes; copies add a reference.
//
//     com::Ptr<IDispatch> control;
//     HRESULT hr = CoCreateInstance(&clsid, nullptr, CLSCTX_INPROC_SERVER, &IID_IDispatch, control.put());
//     auto bag = com::Ptr<IPropertyBag>::adopt(rawBagWithItsReference);

#include "platform/com/cpp/interfaces.h"

#include <cstddef>
#include <type_traits>
#include <utility>

namespace com {

template <class T> class Ptr {
public:
    Ptr() = default;
    Ptr(std::nullptr_t) {}
    Ptr(const Ptr& other) : m_pointer(other.m_pointer) { addRef(m_pointer); }
    Ptr(Ptr&& other) noexcept : m_pointer(std::exchange(other.m_pointer, nullptr)) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ptr(Ptr<U>&& other)
    noexcept : m_pointer(other.detach()) {}
    ~Ptr() { release(m_pointer); }

    Ptr& operator=(Ptr other) noexcept {
        std::swap(m_pointer, other.m_pointer);
        return *this;
    }

    // Takes over the reference `pointer` carries (an out-parameter's, a new object's).
    static Ptr adopt(T* pointer) {
        Ptr result;
        result.m_pointer = pointer;
        return result;
    }
    // Adds a reference of its own to a borrowed pointer.
    static Ptr retain(T* pointer) {
        addRef(pointer);
        return adopt(pointer);
    }

    T* get() const { return m_pointer; }
    T* operator->() const { return m_pointer; }
    T& operator*() const { return *m_pointer; }
    explicit operator bool() const { return m_pointer != nullptr; }

    // For an out-parameter: drops the current reference and gives the slot to fill.
    T** put() {
        reset();
        return &m_pointer;
    }
    void** putVoid() { return reinterpret_cast<void**>(put()); }
    // Gives the reference away to the caller.
    T* detach() { return std::exchange(m_pointer, nullptr); }
    void reset() { release(std::exchange(m_pointer, nullptr)); }

    // QueryInterface for I; empty when the object lacks it.
    template <class I> Ptr<I> query() const {
        Ptr<I> result;
        if (!m_pointer)
            return result;
        if constexpr (requires { m_pointer->lpVtbl->QueryInterface(m_pointer, nullptr, nullptr); })
            m_pointer->lpVtbl->QueryInterface(m_pointer, &InterfaceTraits<I>::iid(), result.putVoid());
        else
            m_pointer->QueryInterface(&InterfaceTraits<I>::iid(), result.putVoid());
        return result;
    }

private:
    static void addRef(T* pointer) {
        if (!pointer)
            return;
        if constexpr (requires { pointer->lpVtbl->AddRef(pointer); })
            pointer->lpVtbl->AddRef(pointer);
        else
            pointer->AddRef();
    }
    static void release(T* pointer) {
        if (!pointer)
            return;
        if constexpr (requires { pointer->lpVtbl->Release(pointer); })
            pointer->lpVtbl->Release(pointer);
        else
            pointer->Release();
    }

    T* m_pointer = nullptr;
};

} // namespace com
