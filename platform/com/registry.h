#pragma once
/* The component registry: which module serves which class, and which type libraries exist.
 *
 * It is one UTF-8 text file, <data>/vostrel/component-registry, where <data> is $XDG_DATA_HOME or, when
 * that is unset or not absolute, ~/.local/share. Every change rewrites the file beside itself and renames
 * it into place (under a lock file beside it), so a reader never sees half a registry. One entry a line,
 * tab-separated key=value fields after the kind ('%' escapes '%', tab and newline as %25 %09 %0A):
 *     class    clsid={...}  progid=...  module=/abs/path.so  control=1  creatable=0  misc=0x00020191
 *              toolbox=30000  threading=apartment
 *     typelib  libid={...}  version=4.0  lcid=0  name=...  help=...  module=/abs/path.so
 * The system registries, the same file under each folder of $XDG_DATA_DIRS, are read after the user's;
 * in them a module path that does not start with '/' is relative to the folder that holds the file, its
 * links resolved, so that an installed tree moved as a whole keeps its classes; the user's registry
 * names modules by absolute paths only.
 * Comments ('#'), entries of other kinds and fields this version does not know are kept as they stand
 * when the file is rewritten. A line that cannot be read (or a file cut short in a line) fails every
 * lookup with REGDB_E_READREGDB and an error object naming the file, the line and what is wrong, and the
 * file is not rewritten until it is mended; so is anything in the registry's place that is not a file. A
 * text that would not fit its field of an entry (a module path of PATH_MAX bytes or more, say) is such a
 * line, never cut to fit. Lookups read the file again only when it has changed.
 *
 * Trust: a module is loaded (and registered) only when its real file is owned by the user or by root, is
 * not writable by other users, and lies in a folder of the same kind (owned by the user or root, not
 * writable by others; group write counts only when the group is the owner's private group), and every
 * folder above it up to the root is of that kind too or, like /tmp, shared but sticky and owned by the
 * user or root. The check is made on the descriptors that loading then uses (module_trust.h). Otherwise
 * the entry is refused with E_ACCESSDENIED and an error object that names the module and the reason: a
 * registry must not be a way to make a program run someone else's code.
 *
 * Every failing call sets this thread's error object (error_info.h) with a readable description. */

#include "platform/com/guid.h"
#include "platform/com/hresult.h"

COM_EXTERN_C_BEGIN

typedef enum ComThreading {
    ComThreadingApartment = 0,
    ComThreadingFree = 1,
    ComThreadingBoth = 2
} ComThreading;

/* Flags of a class entry. */
#define COM_CLASS_CONTROL 0x1u   /* a control a host can place on a form */
#define COM_CLASS_CREATABLE 0x2u /* creatable with New by a program (controls are not) */

/* What a module registers, in the module's own static data. Texts are UTF-8. */
typedef struct ComClassRegistration {
    CLSID clsid;
    const char* progId;
    uint32_t flags;         /* COM_CLASS_* */
    uint32_t miscStatus;    /* the OLEMISC_* bits a host reads before placing the control */
    uint32_t toolboxBitmap; /* resource number of the toolbox picture, 0 for none */
    ComThreading threading;
} ComClassRegistration;
COM_STATIC_ASSERT(sizeof(ComClassRegistration) == 32 + COM_PTR_SIZE, "layout");

typedef struct ComTypeLibRegistration {
    GUID libid;
    uint16_t majorVersion;
    uint16_t minorVersion;
    LCID lcid;
    const char* name;
    const char* helpString;
} ComTypeLibRegistration;
COM_STATIC_ASSERT(sizeof(ComTypeLibRegistration) == 24 + 2 * COM_PTR_SIZE, "layout");

/* The registration descriptor of a module, handed by its DllRegisterServer / DllUnregisterServer to the
 * functions below. `moduleAddress` is any address inside the module (its DllGetClassObject, say): the
 * runtime finds the module's file from it. */
typedef struct ComRegistrationDescriptor {
    uint32_t size; /* sizeof(ComRegistrationDescriptor) */
    uint32_t classCount;
    const ComClassRegistration* classes;
    const ComTypeLibRegistration* typeLib; /* NULL when the module has none */
    const void* moduleAddress;
} ComRegistrationDescriptor;
COM_STATIC_ASSERT(sizeof(ComRegistrationDescriptor) == 8 + 3 * COM_PTR_SIZE, "layout");

/* Adds (or replaces) the module's classes and type library. A class replaces the entry with the same
 * CLSID and any entry with the same ProgID. E_ACCESSDENIED for an untrusted module, E_INVALIDARG for a
 * malformed descriptor, REGDB_E_WRITEREGDB when the file cannot be written. */
HRESULT ComRegisterModule(const ComRegistrationDescriptor* descriptor);
/* Removes the module's classes (by CLSID) and its type library (by libid, version and locale). Removing
 * what is not there is S_OK. */
HRESULT ComUnregisterModule(const ComRegistrationDescriptor* descriptor);

#define COM_PROGID_CAPACITY 256
#define COM_PATH_CAPACITY 4096
#define COM_TEXT_CAPACITY 256

/* A registered class as the registry holds it. */
typedef struct ComClassEntry {
    CLSID clsid;
    uint32_t flags;
    uint32_t miscStatus;
    uint32_t toolboxBitmap;
    ComThreading threading;
    char progId[COM_PROGID_CAPACITY];
    char modulePath[COM_PATH_CAPACITY];
} ComClassEntry;
COM_STATIC_ASSERT(sizeof(ComClassEntry) == 32 + COM_PROGID_CAPACITY + COM_PATH_CAPACITY, "layout");

typedef struct ComTypeLibEntry {
    GUID libid;
    uint16_t majorVersion;
    uint16_t minorVersion;
    LCID lcid;
    char name[COM_TEXT_CAPACITY];
    char helpString[COM_TEXT_CAPACITY];
    char modulePath[COM_PATH_CAPACITY];
} ComTypeLibEntry;
COM_STATIC_ASSERT(sizeof(ComTypeLibEntry) == 24 + 2 * COM_TEXT_CAPACITY + COM_PATH_CAPACITY, "layout");

/* Looks a class up by CLSID or by ProgID (UTF-8, exact). REGDB_E_CLASSNOTREG when absent. */
HRESULT ComFindClass(REFCLSID clsid, ComClassEntry* entry);
HRESULT ComFindClassByProgId(const char* progId, ComClassEntry* entry);
/* Looks a type library up by libid (any version and locale: the highest version). TYPE_E_LIBNOTREGISTERED. */
HRESULT ComFindTypeLib(REFGUID libid, ComTypeLibEntry* entry);

/* The registry file's path, NUL-terminated, into `path` of `capacity` bytes. E_INVALIDARG when it does
 * not fit; E_FAIL when neither XDG_DATA_HOME nor HOME gives a folder. */
HRESULT ComRegistryPath(char* path, size_t capacity);

/* Checks that a module may be loaded, by the trust rule above. S_OK, or E_ACCESSDENIED (or
 * CO_E_DLLNOTFOUND for a missing file) with an error object naming the module and the reason. */
HRESULT ComCheckModuleTrusted(const char* modulePath);

COM_EXTERN_C_END
