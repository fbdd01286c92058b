// What C++ throws inside an interface slot or an exported function must come out as a code, never as an
// exception unwinding into a C caller: std::bad_alloc as E_OUTOFMEMORY, anything else as E_UNEXPECTED.
//
// The slots are made to throw by an object of the test whose methods throw. The exported functions are
// made to throw by this executable's own operator new, which fails the next allocation of this thread
// when armed (its own binary, so that no other test runs with it).

#include "platform/com/activation.h"
#include "platform/com/cpp/class_factory.h"
#include "platform/com/cpp/dispatch_support.h"
#include "platform/com/cpp/values.h"
#include "platform/com/error_info.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <stdexcept>

namespace {

thread_local bool failNextAllocation = false;

void* allocate(std::size_t size) {
    if (failNextAllocation) {
        failNextAllocation = false;
        throw std::bad_alloc();
    }
    if (void* block = std::malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}
// The forms a nothrow new-expression calls when the constructor throws.
void operator delete(void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}

namespace {

enum class Fault { OutOfMemory, Logic, NotAnException };

[[noreturn]] void raise(Fault fault) {
    switch (fault) {
    case Fault::OutOfMemory:
        throw std::bad_alloc();
    case Fault::Logic:
        throw std::logic_error("a fault inside the slot");
    case Fault::NotAnException:
        throw 42;
    }
    std::abort();
}

// Every method throws the fault it was made with.
class Thrower final : public com::Object<Thrower, IDispatch, IControl> {
public:
    explicit Thrower(Fault fault) : m_fault(fault) {}
    HRESULT GetIDsOfNames(REFIID, OLECHAR**, UINT, LCID, DISPID*) { raise(m_fault); }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) { raise(m_fault); }
    HRESULT SetSite(IControlSite*) { raise(m_fault); }
    HRESULT Initialize() { raise(m_fault); }
    HRESULT InitProperties() { raise(m_fault); }
    HRESULT ReadProperties(IPropertyBag*) { raise(m_fault); }
    HRESULT WriteProperties(IPropertyBag*) { raise(m_fault); }
    HRESULT Resize() { raise(m_fault); }
    void* findInterface(REFIID) { raise(m_fault); }

private:
    ~Thrower() override = default;
    Fault m_fault;
};

// Its constructor runs out of memory, as one that fills a container might.
class UnbuildableObject final : public com::Object<UnbuildableObject, IDispatch> {
public:
    UnbuildableObject() { throw std::bad_alloc(); }
    HRESULT GetIDsOfNames(REFIID, OLECHAR**, UINT, LCID, DISPID*) { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) { return E_NOTIMPL; }

private:
    ~UnbuildableObject() override = default;
};

} // namespace

TEST(Guard, EverySlotKindTurnsWhatItThrowsIntoItsCode) {
    const struct {
        Fault fault;
        HRESULT expected;
    } rows[] = {
        {Fault::OutOfMemory, E_OUTOFMEMORY},
        {Fault::Logic, E_UNEXPECTED},
        {Fault::NotAnException, E_UNEXPECTED},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.fault));
        com::Ptr<Thrower> object = com::make<Thrower>(row.fault);
        ASSERT_TRUE(object);
        IDispatch* dispatch = object->as<IDispatch>();
        IControl* control = object->as<IControl>();

        OLECHAR name[] = u"Anything";
        OLECHAR* names[] = {name};
        DISPID id = 0;
        EXPECT_EQ(dispatch->lpVtbl->GetIDsOfNames(dispatch, &IID_NULL, names, 1, 0, &id), row.expected);
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        EXPECT_EQ(dispatch->lpVtbl->Invoke(dispatch, 1, &IID_NULL, 0, DISPATCH_METHOD, &none, nullptr,
                                           nullptr, nullptr),
                  row.expected);
        EXPECT_EQ(control->lpVtbl->Resize(control), row.expected);
        EXPECT_EQ(control->lpVtbl->ReadProperties(control, nullptr), row.expected);

        // An interface the object looks up itself: the lookup throws, the query fails cleanly.
        void* found = &found;
        EXPECT_EQ(dispatch->lpVtbl->QueryInterface(dispatch, &IID_ICollection, &found), row.expected);
        EXPECT_EQ(dispatch->lpVtbl->AddRef(dispatch), 2u) << "no reference was taken by the failed query";
        dispatch->lpVtbl->Release(dispatch);
    }
}

TEST(Guard, ClassFactoryReportsAConstructorThatRunsOutOfMemory) {
    const CLSID clsid = {9, 8, 7, {6, 5, 4, 3, 2, 1, 0, 1}};
    com::Ptr<IClassFactory> factory;
    ASSERT_EQ(com::classObjectFor<UnbuildableObject>(&clsid, clsid, &IID_IClassFactory, factory.putVoid()),
              S_OK);
    void* made = &made;
    EXPECT_EQ(factory->lpVtbl->CreateInstance(factory.get(), nullptr, &IID_IDispatch, &made), E_OUTOFMEMORY);
    EXPECT_EQ(made, nullptr);
}

TEST(Guard, ExportedFunctionsReportMemoryRunningOut) {
    com::Ptr<ICollection> collection;
    ASSERT_EQ(ComCreateCollection(collection.put()), S_OK);
    auto* dispatch = reinterpret_cast<IDispatch*>(collection.get());
    const com::Variant argument = com::Variant::fromI2(1);

    failNextAllocation = true;
    EXPECT_EQ(ComDispatchCall(dispatch, COM_DISPID_COLLECTION_ADD, &argument.get(), 1, nullptr, nullptr),
              E_OUTOFMEMORY);
    failNextAllocation = true;
    CLSID clsid;
    EXPECT_EQ(CLSIDFromProgID(u"Some.Library.WithALongName", &clsid), E_OUTOFMEMORY);
    failNextAllocation = true;
    EXPECT_EQ(ComBstrFromUtf8("more than a few characters", 26), nullptr);
    failNextAllocation = true;
    EXPECT_EQ(ComDescribeError(static_cast<HRESULT>(0x80041234)), nullptr);
    EXPECT_FALSE(failNextAllocation) << "each call above allocated";

    // Nothing was left half done: the collection is as it was and works.
    LONG count = -1;
    EXPECT_EQ(collection->lpVtbl->get_Count(collection.get(), &count), S_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(ComDispatchCall(dispatch, COM_DISPID_COLLECTION_ADD, &argument.get(), 1, nullptr, nullptr),
              S_OK);
}
