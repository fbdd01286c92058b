// Type information of a dispatch interface, built from a table of its functions.

#include "platform/com/type_info.h"
#include "platform/com/bstr.h"
#include "platform/com/cpp/dispatch_support.h"
#include "platform/com/cpp/object.h"

#include <memory>
#include <new>
#include <string>
#include <vector>

// Describes a dispatch interface to callers of ITypeInfo from a table of functions.
// ComCreateDispatchTypeInfo() copies the caller's table into a DispatchTypeInfo, whose members are
// not changed afterwards. The vtable in InterfaceTraits forwards the supported slots to that
// object and answers the others with a fixed error. Descriptions handed out by GetTypeAttr() and
// GetFuncDesc() are separate allocations that the caller gives back through the matching release
// slots.
extern "C" const IID IID_ITypeInfo = {
    0x00020401, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace com {

namespace {
// Clears the output pointer before failing, so a caller that ignores the result does not use an
// uninitialised one.
template <class P> HRESULT notImplemented(P** out) {
    if (out)
        *out = nullptr;
    return E_NOTIMPL;
}
} // namespace

// The entries fill ITypeInfoVtbl by position, so their order must follow its slots; a swapped pair
// with the same signature would still compile. The capture-less lambdas convert to plain function
// pointers, and self() gets from the interface pointer to the implementing object.
template <> struct InterfaceTraits<ITypeInfo> {
    using Base = IUnknown;
    static const IID& iid() { return IID_ITypeInfo; }
    template <class T> static T* self(ITypeInfo* i) { return implementationOf<T>(i); }
    template <class T>
    static constexpr ITypeInfoVtbl vtable{
        &UnknownSlots<ITypeInfo, T>::queryInterface,
        &UnknownSlots<ITypeInfo, T>::addRef,
        &UnknownSlots<ITypeInfo, T>::release,
        [](ITypeInfo* i, TYPEATTR** attr) { return self<T>(i)->GetTypeAttr(attr); },
        [](ITypeInfo*, void** comp) { return notImplemented(comp); },
        [](ITypeInfo* i, UINT index, FUNCDESC** desc) { return self<T>(i)->GetFuncDesc(index, desc); },
        [](ITypeInfo*, UINT, VARDESC** desc) {
            // The table describes functions only, so no index names a variable.
            if (desc)
                *desc = nullptr;
            return TYPE_E_ELEMENTNOTFOUND;
        },
        [](ITypeInfo* i, MEMBERID id, BSTR* names, UINT max, UINT* count) {
            return self<T>(i)->GetNames(id, names, max, count);
        },
        [](ITypeInfo*, UINT, DWORD*) { return E_NOTIMPL; },
        [](ITypeInfo*, UINT, INT*) { return E_NOTIMPL; },
        [](ITypeInfo* i, OLECHAR** names, UINT count, MEMBERID* ids) {
            return self<T>(i)->GetIDsOfNames(names, count, ids);
        },
        [](ITypeInfo*, void*, MEMBERID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) { return E_NOTIMPL; },
        [](ITypeInfo* i, MEMBERID id, BSTR* name, BSTR* doc, DWORD* helpContext, BSTR* helpFile) {
            return self<T>(i)->GetDocumentation(id, name, doc, helpContext, helpFile);
        },
        [](ITypeInfo*, MEMBERID, INVOKEKIND, BSTR*, BSTR*, WORD*) { return E_NOTIMPL; },
        [](ITypeInfo*, DWORD, ITypeInfo** info) { return notImplemented(info); },
        [](ITypeInfo*, MEMBERID, INVOKEKIND, void** address) { return notImplemented(address); },
        [](ITypeInfo*, IUnknown*, REFIID, void** object) { return notImplemented(object); },
        [](ITypeInfo*, MEMBERID, BSTR*) { return E_NOTIMPL; },
        [](ITypeInfo*, void** library, UINT*) { return notImplemented(library); },
        [](ITypeInfo*, TYPEATTR* attr) { delete attr; },
        [](ITypeInfo*, FUNCDESC* desc) {
            // Mirrors GetFuncDesc(): the parameter array comes from new[] and the description from
            // new. The test guards the member access; deleting null itself does nothing.
            if (desc)
                delete[] desc->lprgelemdescParam;
            delete desc;
        },
        [](ITypeInfo*, VARDESC*) {},
    };
};

} // namespace com

namespace {

// One row of the table, owning its strings so that the caller's may go away. A property can take
// several rows with the same memid, one for each invkind. VT_EMPTY as argument means that the row
// takes none.
struct Function {
    std::u16string name;
    MEMBERID memid;
    INVOKEKIND invkind;
    VARTYPE result;
    VARTYPE argument;
    std::u16string argumentName;
};

// Null becomes an empty string, which the name lookups below treat as no argument name.
std::u16string copied(const OLECHAR* text) {
    return text ? std::u16string(text) : std::u16string();
}

class DispatchTypeInfo final : public com::Object<DispatchTypeInfo, ITypeInfo> {
public:
    DispatchTypeInfo(const IID& iid, std::u16string name, std::vector<Function> functions)
        : m_iid(iid), m_name(std::move(name)), m_functions(std::move(functions)) {}

    HRESULT GetTypeAttr(TYPEATTR** attr) {
        if (!attr)
            return E_POINTER;
        auto* out = new (std::nothrow) TYPEATTR{};
        // Stores the pointer before testing it, so the caller sees null when memory runs out.
        if (!(*attr = out))
            return E_OUTOFMEMORY;
        out->guid = m_iid;
        out->memidConstructor = MEMBERID_NIL;
        out->memidDestructor = MEMBERID_NIL;
        out->cbSizeInstance = sizeof(void*);
        out->typekind = TKIND_DISPATCH;
        // Counts rows, not distinct members: a property with a get and a put row counts as 2.
        // These are also the indexes that GetFuncDesc() accepts.
        out->cFuncs = WORD(m_functions.size());
        out->cbSizeVft = WORD(sizeof(IDispatchVtbl));
        out->cbAlignment = WORD(alignof(void*));
        out->wMajorVerNum = 1;
        out->tdescAlias.vt = VT_EMPTY;
        return S_OK;
    }

    HRESULT GetFuncDesc(UINT index, FUNCDESC** desc) {
        if (!desc)
            return E_POINTER;
        *desc = nullptr;
        if (index >= m_functions.size())
            return TYPE_E_ELEMENTNOTFOUND;
        const Function& f = m_functions[index];
        // Owns the description until release() below, so a failed allocation of the parameter
        // array does not leak it.
        std::unique_ptr<FUNCDESC> out(new (std::nothrow) FUNCDESC{});
        if (!out)
            return E_OUTOFMEMORY;
        // Without an argument, cParams stays 0 and the array null from the value-initialisation.
        if (f.argument != VT_EMPTY) {
            out->lprgelemdescParam = new (std::nothrow) ELEMDESC[1]{};
            if (!out->lprgelemdescParam)
                return E_OUTOFMEMORY;
            out->lprgelemdescParam[0].tdesc.vt = f.argument;
            out->lprgelemdescParam[0].paramdesc.wParamFlags = PARAMFLAG_FIN;
            out->cParams = 1;
        }
        out->memid = f.memid;
        out->funckind = FUNC_DISPATCH;
        out->invkind = f.invkind;
        out->callconv = CC_CDECL;
        out->elemdescFunc.tdesc.vt = f.result;
        *desc = out.release();
        return S_OK;
    }

    // Returns the member's name, then its argument's name if there is one, up to max. For a
    // property whose get row has no argument and whose put row calls it "value", the result is the
    // property name and "value", with count 2.
    HRESULT GetNames(MEMBERID id, BSTR* names, UINT max, UINT* count) {
        if (!names || !count)
            return E_POINTER;
        *count = 0;
        const Function* named = nullptr;
        const Function* withArgument = nullptr;
        for (const Function& f : m_functions) {
            if (f.memid != id)
                continue;
            // The first row with the id supplies the member name, while the argument name may come
            // from a later row.
            named = named ? named : &f;
            if (!withArgument && !f.argumentName.empty())
                withArgument = &f;
        }
        if (!named)
            return TYPE_E_ELEMENTNOTFOUND;
        std::vector<const std::u16string*> out{&named->name};
        if (withArgument)
            out.push_back(&withArgument->argumentName);
        for (const std::u16string* text : out) {
            // Stopping at max is a success: with max 1 just the member name is returned, and with
            // max 0 nothing.
            if (*count == max)
                break;
            names[*count] = SysAllocStringLen(text->data(), UINT(text->size()));
            // Frees the names made so far, last first, which also brings count back to 0.
            if (!names[*count]) {
                while (*count)
                    SysFreeString(names[--*count]);
                return E_OUTOFMEMORY;
            }
            ++*count;
        }
        return S_OK;
    }

    // The first name is the member and the rest are names of its arguments. Unknown names get
    // DISPID_UNKNOWN while the others are still filled in, so after DISP_E_UNKNOWNNAME the caller
    // can see which ones failed.
    HRESULT GetIDsOfNames(OLECHAR** names, UINT count, MEMBERID* ids) {
        if (!names || !ids || count == 0)
            return E_INVALIDARG;
        const Function* member = nullptr;
        for (const Function& f : m_functions) {
            if (names[0] && com::namesEqual(names[0], f.name.c_str())) {
                member = &f;
                break;
            }
        }
        ids[0] = member ? member->memid : DISPID_UNKNOWN;
        bool allKnown = member != nullptr;
        for (UINT i = 1; i < count; ++i) {
            ids[i] = DISPID_UNKNOWN;
            for (const Function& f : m_functions) {
                // Looks through all rows with the member's memid, not just the one matched by
                // name, so the argument of a put row is found even if the get row comes first. An
                // argument name in names[1] gets id 0.
                if (member && f.memid == member->memid && !f.argumentName.empty() && names[i] &&
                    com::namesEqual(names[i], f.argumentName.c_str()))
                    ids[i] = MEMBERID(i - 1);
            }
            allKnown = allKnown && ids[i] != DISPID_UNKNOWN;
        }
        return allKnown ? S_OK : DISP_E_UNKNOWNNAME;
    }

    // MEMBERID_NIL asks for the interface's own name; another id gives the name of the first row
    // that has it. An unknown id fails before any output is touched.
    HRESULT GetDocumentation(MEMBERID id, BSTR* name, BSTR* doc, DWORD* helpContext, BSTR* helpFile) {
        const std::u16string* text = id == MEMBERID_NIL ? &m_name : nullptr;
        for (const Function& f : m_functions) {
            if (!text && f.memid == id)
                text = &f.name;
        }
        if (!text)
            return TYPE_E_ELEMENTNOTFOUND;
        // No documentation or help is stored, so these outputs are cleared. Each output is
        // optional.
        if (doc)
            *doc = nullptr;
        if (helpFile)
            *helpFile = nullptr;
        if (helpContext)
            *helpContext = 0;
        if (name && !(*name = SysAllocStringLen(text->data(), UINT(text->size()))))
            return E_OUTOFMEMORY;
        return S_OK;
    }

private:
    ~DispatchTypeInfo() override = default;

    IID m_iid;
    std::u16string m_name;
    std::vector<Function> m_functions;
};

} // namespace

// Creates the object behind info, which is null after any failure past the first check. A null
// function table is accepted when count is 0 and gives an interface without functions.
extern "C" HRESULT ComCreateDispatchTypeInfo(const IID* iid, const OLECHAR* name,
                                             const COM_FUNCTION_INFO* functions, UINT count,
                                             ITypeInfo** info) {
    if (!info)
        return E_POINTER;
    *info = nullptr;
    if (!iid || !name || (count && !functions))
        return E_INVALIDARG;
    std::vector<Function> copies;
    // Copying the strings and growing the vector can throw, and an exception must not cross this C
    // interface, so it becomes a result code.
    try {
        copies.reserve(count);
        for (UINT i = 0; i < count; ++i) {
            const COM_FUNCTION_INFO& f = functions[i];
            copies.push_back(
                {copied(f.name), f.memid, f.invkind, f.result, f.argument, copied(f.argumentName)});
        }
        return com::makeInto<DispatchTypeInfo>(info, *iid, std::u16string(name), std::move(copies));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}
