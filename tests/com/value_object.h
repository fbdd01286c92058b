/*
 * Answers late-bound reads of one stored variant: the name lookup maps Value to DISPID_VALUE, and
 * a property get on that id copies the variant out. The destruction count is shared by all
 * instances, so a test zeroes it before counting.
 */
#pragma once
// A counted test object whose default property (DISPID_VALUE) is a value of the test's choosing; it
// counts its destructions.

#include "platform/com/cpp/dispatch_support.h"
#include "platform/com/cpp/object.h"
#include "platform/com/cpp/values.h"

class ValueObject final : public com::Object<ValueObject, IDispatch> {
public:
    explicit ValueObject(com::Variant value) : m_value(std::move(value)) {}
    static inline int destroyed = 0;

    HRESULT GetIDsOfNames(REFIID, OLECHAR** names, UINT count, LCID, DISPID* ids) {
        static constexpr com::DispatchMember members[] = {{u"Value", DISPID_VALUE}};
        return com::idsOfNames(members, names, count, ids);
    }
    HRESULT Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                   UINT*) {
        if (member != DISPID_VALUE || !(flags & DISPATCH_PROPERTYGET))
            return DISP_E_MEMBERNOTFOUND;
        if (const HRESULT hr = com::expectNoArguments(params); FAILED(hr))
            return hr;
        // VariantCopy clears its target first, so result must arrive initialised; a null result
        // still succeeds.
        return result ? VariantCopy(result, &m_value.get()) : S_OK;
    }

private:
    ~ValueObject() override { ++destroyed; }
    com::Variant m_value;
};
