// Texts of the standard codes, and the memory pair that both sides of an interface share.

#include "platform/com/hresult.h"

#include <cstdlib>

extern "C" {

// malloc(0) may return null, which a caller would take for exhausted memory; asking for at least
// one byte leaves null with that single meaning.
void* CoTaskMemAlloc(size_t size) {
    return std::malloc(size ? size : 1);
}

// Blocks must come from CoTaskMemAlloc, as both rest on the same C heap. Null is accepted, so
// ComDescribeError can free the result of a failed conversion without checking it.
void CoTaskMemFree(void* block) {
    std::free(block);
}

// Matches the whole 32-bit value, not just the code part, so 0x800A7FF3 from ComRaiseError has no
// text here. The results are string literals that stay valid for the life of the module and must
// not reach CoTaskMemFree. A code newly added to hresult.h needs its own case.
const char* ComHResultText(HRESULT hr) {
    switch (hr) {
    case S_OK:
        return "The operation completed successfully.";
    case S_FALSE:
        return "The operation completed with a negative answer.";
    case E_NOTIMPL:
        return "Not implemented.";
    case E_NOINTERFACE:
        return "No such interface supported.";
    case E_POINTER:
        return "Invalid pointer.";
    case E_ABORT:
        return "Operation aborted.";
    case E_FAIL:
        return "Unspecified error.";
    case E_UNEXPECTED:
        return "Catastrophic failure.";
    case E_ACCESSDENIED:
        return "Access denied.";
    case E_HANDLE:
        return "Invalid handle.";
    case E_OUTOFMEMORY:
        return "Out of memory.";
    case E_INVALIDARG:
        return "One or more arguments are invalid.";
    case CLASS_E_NOAGGREGATION:
        return "Class does not support aggregation.";
    case CLASS_E_CLASSNOTAVAILABLE:
        return "The module does not serve this class.";
    case REGDB_E_READREGDB:
        return "Could not read the component registry.";
    case REGDB_E_WRITEREGDB:
        return "Could not write the component registry.";
    case REGDB_E_CLASSNOTREG:
        return "Class not registered.";
    case CO_E_CLASSSTRING:
        return "Invalid class string.";
    case CO_E_DLLNOTFOUND:
        return "The component module could not be loaded.";
    case CO_E_ERRORINDLL:
        return "The component module has an error in its image.";
    case TYPE_E_LIBNOTREGISTERED:
        return "Library not registered.";
    case DISP_E_UNKNOWNINTERFACE:
        return "Unknown interface.";
    case DISP_E_MEMBERNOTFOUND:
        return "Member not found.";
    case DISP_E_PARAMNOTFOUND:
        return "Parameter not found.";
    case DISP_E_TYPEMISMATCH:
        return "Type mismatch.";
    case DISP_E_UNKNOWNNAME:
        return "Unknown name.";
    case DISP_E_NONAMEDARGS:
        return "No named arguments.";
    case DISP_E_BADVARTYPE:
        return "Bad variable type.";
    case DISP_E_EXCEPTION:
        return "Exception occurred.";
    case DISP_E_OVERFLOW:
        return "Out of present range.";
    case DISP_E_BADINDEX:
        return "Invalid index.";
    case DISP_E_UNKNOWNLCID:
        return "Unknown language.";
    case DISP_E_BADPARAMCOUNT:
        return "Invalid number of parameters.";
    case DISP_E_PARAMNOTOPTIONAL:
        return "Parameter not optional.";
    case DISP_E_NOTACOLLECTION:
        return "Does not support a collection.";
    // Null is an ordinary answer that callers must handle: ComDescribeError then prints the
    // number, as in "Error 0x800A7FF3.", and ComExcepInfoFromError leaves the description unset.
    default:
        return nullptr;
    }
}

} // extern "C"
