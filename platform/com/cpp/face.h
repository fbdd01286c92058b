#pragma once
// How a C++ class carries a C interface: one Face per interface it implements, a base class holding the
// interface record (the vtable pointer) whose vtable forwards every slot to the class's member function
// of the same name. The interface pointer handed out is the address of that record, and a slot gets back
// to the object by casting it to the Face and then down to the class.

#include "platform/com/cpp/guarded.h"
#include "platform/com/unknown.h"

namespace com {

// What the runtime knows of an interface I: its IID, the interface it extends (IUnknown extends nothing),
// and, for a class T that implements it, the vtable of forwarding slots. Specialised in interfaces.h for
// the runtime's interfaces; a module specialises it for interfaces of its own.
template <class I> struct InterfaceTraits;

template <class I, class T> struct Face { I record{&InterfaceTraits<I>::template vtable<T>}; };

// The object behind an interface pointer that T's Face<I, T> handed out.
template <class T, class I> T* implementationOf(I* self) {
    return static_cast<T*>(reinterpret_cast<Face<I, T>*>(self));
}

// The IUnknown slots every vtable starts with. Every slot that calls into the class runs through guarded()
// so that nothing thrown there reaches a C caller; AddRef and Release only count (and delete, whose
// destructors cannot throw), so they need no guard.
template <class I, class T> struct UnknownSlots {
    static HRESULT queryInterface(I* self, REFIID riid, void** ppv) {
        return guarded([&] { return implementationOf<T>(self)->QueryInterface(riid, ppv); });
    }
    static ULONG addRef(I* self) { return implementationOf<T>(self)->AddRef(); }
    static ULONG release(I* self) { return implementationOf<T>(self)->Release(); }
};

template <> struct InterfaceTraits<IUnknown> {
    using Base = void;
    static const IID& iid() { return IID_IUnknown; }
    template <class T>
    static constexpr IUnknownVtbl vtable{&UnknownSlots<IUnknown, T>::queryInterface,
                                         &UnknownSlots<IUnknown, T>::addRef,
                                         &UnknownSlots<IUnknown, T>::release};
};

} // namespace com
