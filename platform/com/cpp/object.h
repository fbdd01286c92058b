#pragma once
// com::Object: the C++ base of an object that implements C interfaces of the runtime.
//
//     class Greeter final : public com::Object<Greeter, IDispatch, IControl> {
//     public:
//         Greeter(int x);                    // constructors public; create with com::make<Greeter>(x)
//         HRESULT GetIDsOfNames(REFIID, OLECHAR**, UINT, LCID, DISPID*);   // the slots, without This
//         HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*);
//         HRESULT SetSite(IControlSite*);  ...
//         static com::ModuleCounter& moduleCounter();   // optional: counts live objects for
//                                                        // DllCanUnloadNow
//         void* findInterface(REFIID riid);   // optional: answer further IIDs (no reference added)
//     private:
//         ~Greeter() override;                // never public: only Release deletes
//     };
//
// The count starts at 1; make<T>() hands that reference to the Ptr it returns. QueryInterface answers
// IID_IUnknown (the first interface listed, always the same pointer), each listed interface and the
// interfaces it extends (IDispatch for ICollection), then whatever findInterface returns. The object
// deletes itself when Release brings the count to 0; its destructor is not public, which make<T>() checks
// at compile time, so no one can delete it or put it on the stack.
//
// as<I>() gives a listed interface's pointer without adding a reference (for handing out with AddRef, or
// for a call on the object's own interface).

#include "platform/com/cpp/interfaces.h"
#include "platform/com/cpp/ptr.h"

#include <atomic>
#include <new>
#include <type_traits>

namespace com {

// Live objects and server locks of one module: its DllCanUnloadNow answers S_OK when both are 0. A
// module keeps one in its own static data (a function-local static), never in a header, so that two
// modules never share it.
class ModuleCounter {
public:
    void objectCreated() { m_objects.fetch_add(1, std::memory_order_relaxed); }
    void objectDestroyed() { m_objects.fetch_sub(1, std::memory_order_acq_rel); }
    void lock() { m_locks.fetch_add(1, std::memory_order_relaxed); }
    void unlock() { m_locks.fetch_sub(1, std::memory_order_acq_rel); }
    long liveObjects() const { return m_objects.load(std::memory_order_acquire); }
    long locks() const { return m_locks.load(std::memory_order_acquire); }
    HRESULT canUnloadNow() const { return liveObjects() == 0 && locks() == 0 ? S_OK : S_FALSE; }

private:
    std::atomic<long> m_objects{0};
    std::atomic<long> m_locks{0};
};

template <class T>
concept CountedByModule = requires {
    { T::moduleCounter() } -> std::same_as<ModuleCounter&>;
};

template <class Derived, class First, class... Rest>
class Object : public Face<First, Derived>, public Face<Rest, Derived>... {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ULONG AddRef() { return m_count.fetch_add(1, std::memory_order_relaxed) + 1; }
    ULONG Release() {
        const ULONG count = m_count.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (count == 0)
            delete this;
        return count;
    }
    HRESULT QueryInterface(REFIID riid, void** ppv) {
        if (!ppv)
            return E_POINTER;
        *ppv = riid ? find(*riid) : nullptr;
        if (!*ppv)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }

    template <class I> I* as() { return &static_cast<Face<I, Derived>*>(this)->record; }
    IUnknown* asUnknown() { return reinterpret_cast<IUnknown*>(as<First>()); }

protected:
    Object() {
        if constexpr (CountedByModule<Derived>)
            Derived::moduleCounter().objectCreated();
    }
    virtual ~Object() {
        if constexpr (CountedByModule<Derived>)
            Derived::moduleCounter().objectDestroyed();
    }

private:
    template <class I> static bool extends(const IID& riid) {
        if (IsEqualGUID(&riid, &InterfaceTraits<I>::iid()))
            return true;
        if constexpr (std::is_void_v<typename InterfaceTraits<I>::Base>)
            return false;
        else
            return extends<typename InterfaceTraits<I>::Base>(riid);
    }

    void* find(const IID& riid) {
        if (IsEqualGUID(&riid, &IID_IUnknown))
            return as<First>();
        void* found = nullptr;
        auto tryFace = [&]<class I>() {
            if (!found && extends<I>(riid))
                found = as<I>();
        };
        tryFace.template operator()<First>();
        (tryFace.template operator()<Rest>(), ...);
        if (!found) {
            if constexpr (requires(Derived * d) { d->findInterface(&riid); })
                found = static_cast<Derived*>(this)->findInterface(&riid);
        }
        return found;
    }

    std::atomic<ULONG> m_count{1};
};

// Creates a counted object with its first reference; empty when memory runs out.
template <class T, class... Args> Ptr<T> make(Args&&... args) {
    static_assert(!std::is_destructible_v<T>,
                  "a counted object is deleted by Release only: make its destructor protected or private");
    return Ptr<T>::adopt(new (std::nothrow) T(std::forward<Args>(args)...));
}

// Creates a counted object and hands out its interface I through `out`, carrying the one reference:
// S_OK; E_POINTER for a null `out`; E_OUTOFMEMORY, with *out null, when memory runs out.
template <class T, class I, class... Args> HRESULT makeInto(I** out, Args&&... args) {
    if (!out)
        return E_POINTER;
    auto object = make<T>(std::forward<Args>(args)...);
    *out = object ? object.detach()->template as<I>() : nullptr;
    return *out ? S_OK : E_OUTOFMEMORY;
}

} // namespace com
