/*
 * Tests the collection object as a late-bound caller sees it: members are found by name, then
 * called by DISPID with VARIANT arguments. Further tests cover the code for each kind of bad call,
 * and enumeration through the object that the NewEnum member returns. The helpers at the top
 * create a collection, view it as IDispatch and unpack names and strings.
 */
#include "platform/com/collection.h"
#include "platform/com/cpp/ptr.h"
#include "platform/com/cpp/values.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// EXPECT and not ASSERT, because a gtest ASSERT can only be used in a function that returns void.
com::Ptr<ICollection> newCollection() {
    com::Ptr<ICollection> collection;
    EXPECT_EQ(ComCreateCollection(collection.put()), S_OK);
    return collection;
}

// Adds no reference: the pointer is good only while `collection` holds the object. The cast relies
// on the ICollection table starting with the slots of IDispatch.
IDispatch* dispatchOf(const com::Ptr<ICollection>& collection) {
    return reinterpret_cast<IDispatch*>(collection.get());
}

DISPID idOf(const com::Ptr<ICollection>& collection, const char16_t* name) {
    DISPID id = 12345;
    EXPECT_EQ(ComDispatchIdOfName(dispatchOf(collection), name, &id), S_OK) << std::u16string(name).size();
    return id;
}

// Returns an empty string for any other type instead of reading the wrong union member. Taking the
// length from the BSTR keeps embedded NULs.
std::u16string textOf(const VARIANT& value) {
    EXPECT_EQ(value.vt, VT_BSTR);
    return value.vt == VT_BSTR ? std::u16string(value.bstrVal, SysStringLen(value.bstrVal)) : u"";
}

} // namespace

TEST(Collection, AddCountItemRemoveThroughDispatchByName) {
    auto collection = newCollection();
    IDispatch* dispatch = dispatchOf(collection);
    // Lower, upper and mixed case all resolve, so the lookup ignores case.
    const DISPID add = idOf(collection, u"add"), count = idOf(collection, u"COUNT"),
                 item = idOf(collection, u"Item"), remove = idOf(collection, u"Remove");
    // DISPID_VALUE marks the default member, which is why the other tests reach Item without
    // looking up its name.
    EXPECT_EQ(item, DISPID_VALUE);

    for (const char16_t* path : {u"/home/a.txt", u"/home/b.txt", u"/home/c.txt"}) {
        com::Variant value = com::Variant::fromString(path);
        ASSERT_EQ(ComDispatchCall(dispatch, add, &value.get(), 1, nullptr, nullptr), S_OK);
    }
    com::Variant result;
    ASSERT_EQ(ComDispatchGet(dispatch, count, result.put(), nullptr), S_OK);
    ASSERT_EQ(result.type(), VT_I4);
    EXPECT_EQ(result.get().lVal, 3);

    // Item takes its index as any number type, 1-based.
    com::Variant two = com::Variant::fromI2(2);
    ASSERT_EQ(ComDispatchCall(dispatch, item, &two.get(), 1, result.put(), nullptr), S_OK);
    EXPECT_EQ(textOf(result.get()), u"/home/b.txt");
    com::Variant textIndex = com::Variant::fromString(u"3");
    ASSERT_EQ(ComDispatchCall(dispatch, item, &textIndex.get(), 1, result.put(), nullptr), S_OK);
    EXPECT_EQ(textOf(result.get()), u"/home/c.txt");

    // Removing the second of three closes the gap: c.txt moves from index 3 to 2, so the same
    // argument now finds it.
    ASSERT_EQ(ComDispatchCall(dispatch, remove, &two.get(), 1, nullptr, nullptr), S_OK);
    ASSERT_EQ(ComDispatchCall(dispatch, item, &two.get(), 1, result.put(), nullptr), S_OK);
    EXPECT_EQ(textOf(result.get()), u"/home/c.txt");
}

TEST(Collection, RejectsBadIndexesArgumentsAndMembers) {
    auto collection = newCollection();
    IDispatch* dispatch = dispatchOf(collection);
    ASSERT_EQ(ComCollectionAddString(collection.get(), u"x", 1), S_OK);
    com::Variant result;
    // With one item only index 1 is valid: 0 and -1 lie below the range, 2 just past the end.
    for (LONG index : {0, 2, -1}) {
        com::Variant value = com::Variant::fromI4(index);
        EXPECT_EQ(ComDispatchCall(dispatch, DISPID_VALUE, &value.get(), 1, result.put(), nullptr),
                  DISP_E_BADINDEX)
            << index;
    }
    // Text that is no number is a type mismatch and not a bad index, unlike the "3" that Item
    // accepts above.
    com::Variant word = com::Variant::fromString(u"first");
    EXPECT_EQ(ComDispatchCall(dispatch, DISPID_VALUE, &word.get(), 1, result.put(), nullptr),
              DISP_E_TYPEMISMATCH);
    EXPECT_EQ(ComDispatchCall(dispatch, DISPID_VALUE, nullptr, 0, result.put(), nullptr),
              DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(ComDispatchCall(dispatch, 77, nullptr, 0, result.put(), nullptr), DISP_E_MEMBERNOTFOUND);
    // Count can be read but not set, and a put answers as if there were no such member.
    EXPECT_EQ(ComDispatchPut(dispatch, COM_DISPID_COLLECTION_COUNT, &word.get(), nullptr),
              DISP_E_MEMBERNOTFOUND);

    DISPID id = 0;
    EXPECT_EQ(ComDispatchIdOfName(dispatch, u"Clear", &id), DISP_E_UNKNOWNNAME);
    // The id starts at 0, which is DISPID_VALUE. Were it left alone, a caller that ignored the
    // code would call Item.
    EXPECT_EQ(id, DISPID_UNKNOWN);
}

TEST(Collection, EnumeratesThroughNewEnumAndAnswersItsInterfaces) {
    auto collection = newCollection();
    for (const char16_t* name : {u"a", u"b", u"c"})
        ASSERT_EQ(ComCollectionAddString(collection.get(), name, 1), S_OK);

    com::Variant result;
    ASSERT_EQ(ComDispatchGet(dispatchOf(collection), DISPID_NEWENUM, result.put(), nullptr), S_OK);
    ASSERT_EQ(result.type(), VT_UNKNOWN);
    // `result` keeps its own reference, so retain takes another for the temporary, and query gives
    // the enumerator one that outlasts it.
    auto enumerator = com::Ptr<IUnknown>::retain(result.get().punkVal).query<IEnumVARIANT>();
    ASSERT_TRUE(enumerator);

    VARIANT items[4];
    ULONG fetched = 0;
    // Asking for 4 when 3 remain gives S_FALSE with the 3 delivered. Only the first `fetched`
    // entries may be read, as the array starts uninitialised.
    EXPECT_EQ(enumerator->lpVtbl->Next(enumerator.get(), 4, items, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 3u);
    std::u16string joined;
    for (ULONG i = 0; i < fetched; ++i) {
        joined += textOf(items[i]);
        // Each delivered item belongs to the caller, who must clear it.
        VariantClear(&items[i]);
    }
    EXPECT_EQ(joined, u"abc");
    EXPECT_EQ(enumerator->lpVtbl->Reset(enumerator.get()), S_OK);
    EXPECT_EQ(enumerator->lpVtbl->Skip(enumerator.get(), 2), S_OK);
    com::Ptr<IEnumVARIANT> clone;
    // A clone starts at the position of its source: after Reset and Skip(2) its first item is "c".
    // The count pointer may be null here because a single item is asked for.
    ASSERT_EQ(enumerator->lpVtbl->Clone(enumerator.get(), clone.put()), S_OK);
    EXPECT_EQ(clone->lpVtbl->Next(clone.get(), 1, items, nullptr), S_OK);
    EXPECT_EQ(textOf(items[0]), u"c");
    VariantClear(&items[0]);

    // One identity whichever interface is asked.
    auto viaDispatch = collection.query<IDispatch>();
    auto unknownA = collection.query<IUnknown>();
    auto unknownB = viaDispatch.query<IUnknown>();
    // COM defines identity by the IUnknown pointer alone; pointers to other interfaces of one
    // object may differ.
    EXPECT_EQ(unknownA.get(), unknownB.get());
    EXPECT_FALSE(collection.query<IClassFactory>());
}
