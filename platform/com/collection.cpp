// Collection: a vector of VARIANTs behind ICollection, with its enumerator.

#include "platform/com/collection.h"
#include "platform/com/cpp/dispatch_support.h"
#include "platform/com/cpp/guarded.h"
#include "platform/com/cpp/object.h"
#include "platform/com/cpp/values.h"

#include <vector>

namespace {

// Invoke's switch needs a case for each identifier listed here, since GetIDsOfNames hands them to
// late-bound callers.
constexpr com::DispatchMember members[] = {
    {u"Item", COM_DISPID_COLLECTION_ITEM},   {u"Add", COM_DISPID_COLLECTION_ADD},
    {u"Count", COM_DISPID_COLLECTION_COUNT}, {u"Remove", COM_DISPID_COLLECTION_REMOVE},
    {u"_NewEnum", DISPID_NEWENUM},
};

// Declared early because the two classes refer to each other; Next and Skip are defined after
// Collection, where items() is known.
class Collection;

class Enumerator final : public com::Object<Enumerator, IEnumVARIANT> {
public:
    Enumerator(com::Ptr<Collection> collection, size_t position)
        : m_collection(std::move(collection)), m_position(position) {}

    HRESULT Next(ULONG count, VARIANT* items, ULONG* fetched);
    HRESULT Skip(ULONG count);
    HRESULT Reset() {
        m_position = 0;
        return S_OK;
    }
    HRESULT Clone(IEnumVARIANT** copy);

private:
    ~Enumerator() override = default;

    com::Ptr<Collection> m_collection;
    // Zero-based index of the next item, tied to a place and not to an item. Removals can leave it
    // beyond the end of the list, which Next and Skip allow for.
    size_t m_position;
};

class Collection final : public com::Object<Collection, ICollection> {
public:
    const std::vector<com::Variant>& items() const { return m_items; }

    HRESULT get_Count(LONG* count) {
        if (!count)
            return E_POINTER;
        *count = LONG(m_items.size());
        return S_OK;
    }

    HRESULT Item(const VARIANT* index, VARIANT* item) {
        if (!item)
            return E_POINTER;
        // Makes *item empty before anything can fail, so the caller may clear it on each failure
        // below. Whatever it held before is overwritten, not released.
        VariantInit(item);
        size_t position = 0;
        const HRESULT hr = positionOf(index, &position);
        if (FAILED(hr))
            return hr;
        return VariantCopyInd(item, &m_items[position].get());
    }

    HRESULT Add(const VARIANT* item) {
        if (!item)
            return E_POINTER;
        com::Variant copy;
        // VariantCopyInd reads through a VT_BYREF argument, so the list stores the value itself
        // and not a pointer into the caller's variables. The list is only touched once the copy
        // has succeeded.
        const HRESULT hr = VariantCopyInd(copy.put(), item);
        if (FAILED(hr))
            return hr;
        m_items.push_back(std::move(copy));
        return S_OK;
    }

    HRESULT Remove(const VARIANT* index) {
        size_t position = 0;
        const HRESULT hr = positionOf(index, &position);
        if (FAILED(hr))
            return hr;
        m_items.erase(m_items.begin() + std::ptrdiff_t(position));
        return S_OK;
    }

    HRESULT get__NewEnum(IUnknown** enumerator) {
        if (!enumerator)
            return E_POINTER;
        // The enumerator takes its own reference to this collection. detach() then passes the new
        // object's single reference to the caller instead of dropping it at the end of the scope.
        auto object = com::make<Enumerator>(com::Ptr<Collection>::retain(this), 0);
        *enumerator = object ? object.detach()->asUnknown() : nullptr;
        return *enumerator ? S_OK : E_OUTOFMEMORY;
    }

    HRESULT GetIDsOfNames(REFIID, OLECHAR** names, UINT count, LCID, DISPID* ids) {
        return com::idsOfNames(members, names, count, ids);
    }

    HRESULT Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                   UINT* argError) {
        // Late-bound callers may set both flags at once, so either bit is enough for a member that
        // reads.
        const bool read = flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET);
        com::Variant value;
        HRESULT hr = S_OK;
        switch (member) {
        case COM_DISPID_COLLECTION_ITEM:
            if (!read)
                return DISP_E_MEMBERNOTFOUND;
            hr = com::positionalArguments(params, 1);
            if (SUCCEEDED(hr))
                hr = Item(&com::argumentAt(params, 0), value.put());
            break;
        case COM_DISPID_COLLECTION_ADD:
        case COM_DISPID_COLLECTION_REMOVE:
            if (!(flags & DISPATCH_METHOD))
                return DISP_E_MEMBERNOTFOUND;
            hr = com::positionalArguments(params, 1);
            if (SUCCEEDED(hr))
                hr = member == COM_DISPID_COLLECTION_ADD ? Add(&com::argumentAt(params, 0))
                                                         : Remove(&com::argumentAt(params, 0));
            break;
        case COM_DISPID_COLLECTION_COUNT: {
            if (!read)
                return DISP_E_MEMBERNOTFOUND;
            hr = com::expectNoArguments(params);
            LONG count = 0;
            if (SUCCEEDED(hr))
                hr = get_Count(&count);
            value = com::Variant::fromI4(count);
            break;
        }
        case DISPID_NEWENUM: {
            if (!read)
                return DISP_E_MEMBERNOTFOUND;
            hr = com::expectNoArguments(params);
            // The reference that get__NewEnum returns moves into the VARIANT without another
            // AddRef, so value, or the caller's result, becomes its one owner.
            IUnknown* enumerator = nullptr;
            if (SUCCEEDED(hr))
                hr = get__NewEnum(&enumerator);
            if (SUCCEEDED(hr)) {
                VARIANT* out = value.put();
                out->vt = VT_UNKNOWN;
                out->punkVal = enumerator;
            }
            break;
        }
        default:
            return DISP_E_MEMBERNOTFOUND;
        }
        // Members that convert an argument take exactly one, so the argument at fault is at index
        // 0.
        if (hr == DISP_E_TYPEMISMATCH && argError)
            *argError = 0;
        if (FAILED(hr))
            return hr;
        // Without a result pointer the value stays in the local variable and ends with it.
        if (result)
            value.detachTo(result);
        return S_OK;
    }

private:
    ~Collection() override = default;

    // Turns a 1-based index of a convertible type into a vector position. With three items, index
    // 3 gives position 2, while 0 and 4 give DISP_E_BADINDEX. *position is written only on
    // success.
    HRESULT positionOf(const VARIANT* index, size_t* position) const {
        if (!index)
            return E_POINTER;
        VARIANT number;
        VariantInit(&number);
        const HRESULT hr = VariantChangeType(&number, index, 0, VT_I4);
        // A number too large for a Long is still a number, so it counts as out of range rather
        // than as a wrong type.
        if (FAILED(hr))
            return hr == DISP_E_OVERFLOW ? DISP_E_BADINDEX : DISP_E_TYPEMISMATCH;
        if (number.lVal < 1 || size_t(number.lVal) > m_items.size())
            return DISP_E_BADINDEX;
        *position = size_t(number.lVal - 1);
        return S_OK;
    }

    std::vector<com::Variant> m_items;
};

HRESULT Enumerator::Next(ULONG count, VARIANT* items, ULONG* fetched) {
    // With count 1 the return code alone tells whether an item came, so fetched may be NULL; for
    // more, the caller needs the number.
    if (!items || (count > 1 && !fetched))
        return E_POINTER;
    const auto& source = m_collection->items();
    ULONG done = 0;
    // Reads the live list on each pass. With three items and m_position 2, asking for two copies
    // one item, sets fetched to 1 and returns S_FALSE.
    for (; done < count && m_position < source.size(); ++done, ++m_position) {
        VariantInit(&items[done]);
        const HRESULT hr = VariantCopy(&items[done], &source[m_position].get());
        if (FAILED(hr)) {
            // Releases the copies already made, so a failed call leaves the caller nothing to
            // clear.
            for (ULONG k = 0; k < done; ++k)
                VariantClear(&items[k]);
            if (fetched)
                *fetched = 0;
            return hr;
        }
    }
    if (fetched)
        *fetched = done;
    return done == count ? S_OK : S_FALSE;
}

HRESULT Enumerator::Skip(ULONG count) {
    // The inner min keeps the unsigned subtraction from wrapping when the list has shrunk below
    // m_position. With five items at position 3, Skip(4) finds 2 left, moves to 5 and returns
    // S_FALSE.
    const size_t left = m_collection->items().size() - std::min(m_position, m_collection->items().size());
    m_position += std::min<size_t>(count, left);
    return count <= left ? S_OK : S_FALSE;
}

HRESULT Enumerator::Clone(IEnumVARIANT** copy) {
    return com::makeInto<Enumerator>(copy, m_collection, m_position);
}

} // namespace

extern "C" {

HRESULT ComCreateCollection(ICollection** collection) {
    return com::guarded([&]() -> HRESULT { return com::makeInto<Collection>(collection); });
}

HRESULT ComCollectionAddString(ICollection* collection, const OLECHAR* text, UINT length) {
    return com::guarded([&]() -> HRESULT {
        if (!collection || (length && !text))
            return E_POINTER;
        VARIANT item;
        item.vt = VT_BSTR;
        item.bstrVal = SysAllocStringLen(text, length);
        // NULL here means the allocation failed, because even an empty text gets a BSTR of its
        // own.
        if (!item.bstrVal)
            return E_OUTOFMEMORY;
        const HRESULT hr = collection->lpVtbl->Add(collection, &item);
        // Add stored its own copy, so the temporary text is freed whether or not the call
        // succeeded.
        VariantClear(&item);
        return hr;
    });
}

} // extern "C"
