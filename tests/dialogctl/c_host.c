/* A host written in plain C that places the control through nothing but the runtime's published
 * interface and the library's four exports: it registers the library in a scratch registry, creates the
 * control by ProgID, implements the host's site, and drives every member late bound.
 *
 * Usage: c_host <path of Pendlow.so> <path of the dialog answerer>. Exit status 0 when every check held. */

#define _GNU_SOURCE
#include "c_host_dialogs.h"
#include "c_host_support.h"

#include <dlfcn.h>
#include <ftw.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <uchar.h>
#include <unistd.h>

/* ---- The property table: every property with a value to put and its type. ---- */

typedef struct Property {
    /* The name as the control spells it; a notification must carry exactly this text, while a
       lookup by name accepts another case. */
    const char16_t* name;
    DISPID id;
    VARTYPE type;
    /* For VT_BOOL, -1 is VARIANT_TRUE, and valueOf and holds narrow the number to the width of the
       type. */
    LONG number;          /* for VT_BOOL, VT_I2, VT_I4 */
    const char16_t* text; /* for VT_BSTR */
    /* Also marks the properties that are written to a property bag and come back from it; the font
       properties have 0 here. */
    int saved;            /* sends the notification */
} Property;

/* The values differ from the defaults that checkDefaultsAndSize tests, so a put that did nothing
   shows up when the property is read back. The two collection properties hold objects and are
   tested apart from this table. */
static const Property properties[] = {
    {u"CancelError", ID_CancelError, VT_BOOL, -1, NULL, 1},
    {u"MultiSelect", ID_MultiSelect, VT_BOOL, -1, NULL, 1},
    {u"DefaultFilename", ID_DefaultFilename, VT_BSTR, 0, u"notes.txt", 1},
    {u"DialogTitle", ID_DialogTitle, VT_BSTR, 0, u"Pick one", 1},
    {u"InitialDir", ID_InitialDir, VT_BSTR, 0, u"/srv/data", 1},
    {u"Filter", ID_Filter, VT_BSTR, 0, u"Text Files Only | *.txt|", 1},
    {u"FilterIndex", ID_FilterIndex, VT_I2, -5, NULL, 1},
    {u"FontName", ID_FontName, VT_BSTR, 0, u"DejaVu Sans", 0},
    {u"FontSize", ID_FontSize, VT_I2, 0, NULL, 0},
    {u"FontColor", ID_FontColor, VT_I4, 0x00FF8040, NULL, 0},
    {u"FontBold", ID_FontBold, VT_BOOL, -1, NULL, 0},
    {u"FontItalic", ID_FontItalic, VT_BOOL, -1, NULL, 0},
    {u"FontUnderline", ID_FontUnderline, VT_BOOL, -1, NULL, 0},
    {u"FontStrikeThru", ID_FontStrikeThru, VT_BOOL, -1, NULL, 0},
};
enum { propertyCount = sizeof properties / sizeof properties[0] };

/* Builds a variant of the property's own type. For text it owns a string, so the caller clears it
   with VariantClear after use. */
static VARIANT valueOf(const Property* p) {
    switch (p->type) {
    case VT_BOOL:
        return makeBool((VARIANT_BOOL)p->number);
    case VT_I2:
        return makeI2((SHORT)p->number);
    case VT_I4:
        return makeI4(p->number);
    default:
        return makeText(p->text);
    }
}

/* The type is compared first, because the variant's value is a union and reading the member of
   another type would give a meaningless result. It also makes the check strict: a 4-byte 7 does
   not pass for a 2-byte 7. */
static int holds(const VARIANT* v, const Property* p) {
    if (v->vt != p->type)
        return 0;
    switch (p->type) {
    case VT_BOOL:
        return v->boolVal == (VARIANT_BOOL)p->number;
    case VT_I2:
        return v->iVal == (SHORT)p->number;
    case VT_I4:
        return v->lVal == p->number;
    default:
        return bstrEquals(v->bstrVal, p->text);
    }
}

/* Reads one property and compares it with an expected value, using a nameless table entry made on
   the spot so that holds can do the comparison. The actual type is printed on a mismatch, since
   the failed check alone would not show whether the type or the value was wrong. */
static void checkValue(IDispatch* control, DISPID id, VARTYPE type, LONG number, const char16_t* text) {
    Property expected = {u"", id, type, number, text, 0};
    VARIANT value;
    CHECK_HR(S_OK, getProperty(control, id, &value));
    if (!holds(&value, &expected))
        fprintf(stderr, "  (property 0x%08X: type %u)\n", (unsigned)id, value.vt);
    CHECK(holds(&value, &expected));
    VariantClear(&value);
}

/* ---- The checks. ---- */

static void checkRegistration(const char* modulePath) {
    /* Reads back what registerServer has just written, so main must call this after registering
       and before unregistering. */
    ComClassEntry entry;
    CHECK_HR(S_OK, ComFindClassByProgId("Pendlow.UserControl1", &entry));
    GUID clsid;
    ComGuidFromString("{2389E8BD-370D-4B98-948D-1CF179918FA7}", &clsid);
    CHECK(IsEqualGUID(&entry.clsid, &clsid));
    CHECK(entry.miscStatus == 0x20191);
    CHECK(entry.toolboxBitmap == 30000);
    CHECK(entry.flags == COM_CLASS_CONTROL);
    CHECK(entry.threading == ComThreadingApartment);
    /* An exact comparison, which works because main resolved the path with realpath before loading
       the library from it. */
    CHECK(strcmp(entry.modulePath, modulePath) == 0);

    GUID libid;
    ComGuidFromString("{94AEB6C0-F024-4533-AA6D-DC8F1D753A7D}", &libid);
    ComTypeLibEntry lib;
    CHECK_HR(S_OK, ComFindTypeLib(&libid, &lib));
    CHECK(lib.majorVersion == 4 && lib.minorVersion == 0 && lib.lcid == 0);
    CHECK(strcmp(lib.helpString, "Pendlow") == 0 && strcmp(lib.name, "Pendlow") == 0);
}

static void checkDefaultsAndSize(void) {
    Site site;
    siteInit(&site);
    /* No property bag is passed, so the control starts as a newly placed one. A control created
       from a bag, even an empty one, has other font values; see checkSaveAndRestore. */
    IDispatch* control = createControl(&site, NULL);
    if (!control)
        return;
    /* Initialize forced the size: height first, then width, whatever the host had. */
    CHECK(site.width == 375 && site.height == 360);
    CHECK(site.extentRequests == 2);

    checkValue(control, ID_CancelError, VT_BOOL, 0, NULL);
    checkValue(control, ID_MultiSelect, VT_BOOL, 0, NULL);
    checkValue(control, ID_FilterIndex, VT_I2, 1, NULL);
    checkValue(control, ID_DefaultFilename, VT_BSTR, 0, u"");
    checkValue(control, ID_DialogTitle, VT_BSTR, 0, u"");
    checkValue(control, ID_InitialDir, VT_BSTR, 0, u"");
    checkValue(control, ID_Filter, VT_BSTR, 0, u"");
    checkValue(control, ID_FontName, VT_BSTR, 0, u"Arial");
    checkValue(control, ID_FontSize, VT_I2, 10, NULL);
    checkValue(control, ID_FontColor, VT_I4, 0, NULL);
    checkValue(control, ID_FontBold, VT_BOOL, 0, NULL);
    checkValue(control, ID_FontStrikeThru, VT_BOOL, 0, NULL);
    VARIANT files;
    CHECK_HR(S_OK, getProperty(control, ID_cFileName, &files));
    /* An object property that holds no object still reads as VT_DISPATCH, with a null pointer, not
       as VT_EMPTY. */
    CHECK(files.vt == VT_DISPATCH && files.pdispVal == NULL); /* Nothing */

    /* Resizing to anything leaves it 375 by 360. */
    IControl* lifecycle = NULL;
    control->lpVtbl->QueryInterface(control, &IID_IControl, (void**)&lifecycle);
    /* One size far too large and one far too small, so the control has to correct both directions. */
    site.width = 9000;
    site.height = 15;
    CHECK_HR(S_OK, lifecycle->lpVtbl->Resize(lifecycle));
    CHECK(site.width == 375 && site.height == 360);
    lifecycle->lpVtbl->Release(lifecycle);

    /* Neither setting up the defaults nor forcing the size counts as a change of a property. */
    CHECK(site.notifications == 0);
    destroyControl(control);
    /* The host's own reference is the one left: the control has let go of its site. */
    CHECK(site.references == 1);
}

static void checkPutsAndGets(void) {
    Site site;
    siteInit(&site);
    IDispatch* control = createControl(&site, NULL);
    if (!control)
        return;
    /* Counts the notifications due so far; it is also the index in site.notified where the next
       name must appear. */
    int expectedNotifications = 0;
    for (int i = 0; i < propertyCount; ++i) {
        const Property* p = &properties[i];
        VARIANT value = valueOf(p);
        CHECK_HR(S_OK, putProperty(control, p->id, DISPATCH_PROPERTYPUT, &value));
        /* Cleared before the property is read back, so a text that comes back right cannot depend
           on the caller's string. */
        VariantClear(&value);
        VARIANT back;
        CHECK_HR(S_OK, getProperty(control, p->id, &back));
        if (!holds(&back, p))
            fprintf(stderr, "  (property %d read back wrong)\n", i);
        CHECK(holds(&back, p));
        VariantClear(&back);
        /* Only the saved properties notify, each under its own name. */
        if (p->saved) {
            /* The count is checked before the name is read, so a missing notification is reported
               as such. */
            CHECK(site.notifications == expectedNotifications + 1);
            const char16_t* name = site.notified[expectedNotifications];
            /* The length is counted by hand because strlen does not work on 16-bit characters and
               textEquals takes a length. */
            size_t length = 0;
            while (name[length])
                ++length;
            CHECK(textEquals(name, length, p->name));
            ++expectedNotifications;
        }
        CHECK(site.notifications == expectedNotifications);
    }
    /* Guards the table itself: seven of its entries are marked as saved, and a changed mark would
       otherwise quietly weaken the checks above. */
    CHECK(expectedNotifications == 7);

    /* By name: GetIDsOfNames finds every member in any case, and nothing else. */
    for (int i = 0; i < propertyCount; ++i) {
        /* Room for 31 characters and the terminator. The longest name in the table,
           DefaultFilename, has 15; a name of 32 or more would write past the end. */
        char16_t lower[32];
        size_t k = 0;
        for (; properties[i].name[k]; ++k) {
            char16_t c = properties[i].name[k];
            /* Lowers ASCII letters only, which is enough for these names: 'A' is 65 and becomes
               97, 'a'. */
            lower[k] = (c >= u'A' && c <= u'Z') ? (char16_t)(c + 32) : c;
        }
        lower[k] = 0;
        OLECHAR* names[1] = {lower};
        DISPID id = 0;
        CHECK_HR(S_OK,
                 control->lpVtbl->GetIDsOfNames(control, &IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id));
        CHECK(id == properties[i].id);
    }
    {
        OLECHAR name[] = u"SHOWPRINTER";
        OLECHAR* names[1] = {name};
        DISPID id = 0;
        CHECK_HR(S_OK,
                 control->lpVtbl->GetIDsOfNames(control, &IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id));
        CHECK(id == ID_ShowPrinter);
        /* Close to cFileName but not a member, so a lookup that accepted part of a name would be
           caught. */
        OLECHAR unknown[] = u"FileName";
        names[0] = unknown;
        CHECK_HR(DISP_E_UNKNOWNNAME,
                 control->lpVtbl->GetIDsOfNames(control, &IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id));
        /* The variable still held the id of ShowPrinter, so this shows that a failed lookup
           overwrites it. */
        CHECK(id == DISPID_UNKNOWN);
    }
    /* Put by name, through the runtime's helpers: FilterIndex 0 is stored as it is. */
    {
        DISPID id = 0;
        CHECK_HR(S_OK, ComDispatchIdOfName(control, u"filterINDEX", &id));
        VARIANT zero = makeI2(0);
        CHECK_HR(S_OK, ComDispatchPut(control, id, &zero, NULL));
        checkValue(control, ID_FilterIndex, VT_I2, 0, NULL);
        /* A text that holds a number converts, as a typed argument does; one that does not is refused. */
        VARIANT seven = makeText(u"7");
        CHECK_HR(S_OK, ComDispatchPut(control, id, &seven, NULL));
        VariantClear(&seven);
        checkValue(control, ID_FilterIndex, VT_I2, 7, NULL);
        VARIANT word = makeText(u"seven");
        CHECK_HR(DISP_E_TYPEMISMATCH, putProperty(control, id, DISPATCH_PROPERTYPUT, &word));
        VariantClear(&word);
        /* The refused put left the earlier 7 in place. */
        checkValue(control, ID_FilterIndex, VT_I2, 7, NULL);
    }
    /* Members and forms that do not exist. */
    {
        VARIANT value;
        CHECK_HR(DISP_E_MEMBERNOTFOUND, getProperty(control, 0x12345, &value));
        VARIANT text = makeText(u"x");
        /* ShowOpen exists, but as a method, so the put form of it must be reported as not found. */
        CHECK_HR(DISP_E_MEMBERNOTFOUND, putProperty(control, ID_ShowOpen, DISPATCH_PROPERTYPUT, &text));
        VariantClear(&text);
    }

    /* The collections: Set keeps the caller's object, a get hands out one more reference, and the
     * control lets go of it with the old value or with itself. */
    ICollection* list = NULL;
    CHECK_HR(S_OK, ComCreateCollection(&list));
    CHECK_HR(S_OK, ComCollectionAddString(list, u"/tmp/a.txt", 10));
    VARIANT object;
    VariantInit(&object);
    /* The variant borrows the host's reference without adding one. It must therefore not be
       cleared with VariantClear, which would release a reference that the host still counts on. */
    object.vt = VT_DISPATCH;
    object.pdispVal = (IDispatch*)list;
    CHECK_HR(S_OK, ComDispatchPut(control, ID_cFileName, &object, NULL));
    CHECK_HR(S_OK, ComDispatchPut(control, ID_cFileTitle, &object, NULL));
    VARIANT got;
    CHECK_HR(S_OK, getProperty(control, ID_cFileName, &got));
    CHECK(got.vt == VT_DISPATCH && got.pdispVal == (IDispatch*)list);
    /* Gives back the extra reference that came with the get; the count at the end of this block
       depends on it. */
    VariantClear(&got);
    VARIANT nothing;
    VariantInit(&nothing);
    nothing.vt = VT_DISPATCH;
    nothing.pdispVal = NULL;
    /* Putting Nothing makes the control drop the list it held as cFileTitle, while cFileName keeps
       its own reference. */
    CHECK_HR(S_OK, ComDispatchPut(control, ID_cFileTitle, &nothing, NULL));
    /* The count runs 1 for the host, 3 after the two puts, 4 and back to 3 around the get, 2 once
       cFileTitle is Nothing, and 3 with this AddRef. */
    CHECK(list->lpVtbl->AddRef(list) == 3); /* ours, the control's cFileName, this one */
    list->lpVtbl->Release(list);

    destroyControl(control);
    CHECK(list->lpVtbl->Release(list) == 0); /* the control gave its reference back */
    CHECK(site.references == 1);
}

/* Lets the control write itself into a new bag and returns the bag's text form. The text outlives
   the bag, and the caller frees it with CoTaskMemFree. */
static char* saveControl(IDispatch* control) {
    IPropertyBag* bag = NULL;
    CHECK_HR(S_OK, ComCreatePropertyBag(&bag));
    IControl* lifecycle = NULL;
    control->lpVtbl->QueryInterface(control, &IID_IControl, (void**)&lifecycle);
    CHECK_HR(S_OK, lifecycle->lpVtbl->WriteProperties(lifecycle, bag));
    lifecycle->lpVtbl->Release(lifecycle);
    char* text = NULL;
    CHECK_HR(S_OK, ComSavePropertyBag(bag, &text, NULL));
    bag->lpVtbl->Release(bag);
    return text;
}

static void checkSaveAndRestore(void) {
    Site site;
    siteInit(&site);
    IDispatch* control = createControl(&site, NULL);
    if (!control)
        return;
    /* At its defaults the control saves nothing. */
    char* text = saveControl(control);
    /* An empty text rather than NULL: saving succeeded and wrote no line, since properties at
       their defaults are left out. */
    CHECK(text && text[0] == 0);
    CoTaskMemFree(text);

    /* Sets the font properties too, so that their absence from the saved text below means
       something. */
    for (int i = 0; i < propertyCount; ++i) {
        VARIANT value = valueOf(&properties[i]);
        CHECK_HR(S_OK, putProperty(control, properties[i].id, DISPATCH_PROPERTYPUT, &value));
        VariantClear(&value);
    }
    text = saveControl(control);
    /* The order is the one in which the control writes, not that of the table: MultiSelect comes
       last here and second there. The comparison covers the whole text, so a stray font line or a
       changed order fails. */
    const char* expected = "CancelError=bool:True\n"
                           "DefaultFilename=str:notes.txt\n"
                           "DialogTitle=str:Pick one\n"
                           "InitialDir=str:/srv/data\n"
                           "Filter=str:Text Files Only | *.txt|\n"
                           "FilterIndex=i2:-5\n"
                           "MultiSelect=bool:True\n";
    if (!text || strcmp(text, expected) != 0)
        fprintf(stderr, "  saved:\n%s\n", text ? text : "(none)");
    CHECK(text && strcmp(text, expected) == 0);
    destroyControl(control);

    /* Restored: the seven saved values come back; the font fields stay as an instance is born. */
    IPropertyBag* bag = NULL;
    CHECK_HR(S_OK, ComLoadPropertyBag(text, strlen(text), &bag));
    /* Freed before the control reads the bag, so the bag has to stand on its own from here on. */
    CoTaskMemFree(text);
    Site restoredSite;
    siteInit(&restoredSite);
    IDispatch* restored = createControl(&restoredSite, bag);
    bag->lpVtbl->Release(bag);
    if (!restored)
        return;
    for (int i = 0; i < propertyCount; ++i) {
        if (properties[i].saved) {
            VARIANT value;
            CHECK_HR(S_OK, getProperty(restored, properties[i].id, &value));
            CHECK(holds(&value, &properties[i]));
            VariantClear(&value);
        }
    }
    /* An empty name and size 0, where a control placed without a bag starts with Arial and 10. */
    checkValue(restored, ID_FontName, VT_BSTR, 0, u"");
    checkValue(restored, ID_FontSize, VT_I2, 0, NULL);
    CHECK(restoredSite.notifications == 0); /* loading is not a change */
    destroyControl(restored);

    /* An empty saved bag gives the persisted defaults. */
    CHECK_HR(S_OK, ComCreatePropertyBag(&bag));
    Site emptySite;
    siteInit(&emptySite);
    IDispatch* fresh = createControl(&emptySite, bag);
    bag->lpVtbl->Release(bag);
    if (fresh) {
        /* A property missing from the bag takes its default, which for FilterIndex is 1 and not 0. */
        checkValue(fresh, ID_FilterIndex, VT_I2, 1, NULL);
        checkValue(fresh, ID_CancelError, VT_BOOL, 0, NULL);
        checkValue(fresh, ID_Filter, VT_BSTR, 0, u"");
        checkValue(fresh, ID_FontName, VT_BSTR, 0, u"");
        destroyControl(fresh);
    }
}

static void checkUnreadableSavedValue(void) {
    Site site;
    siteInit(&site);
    IDispatch* control = createControl(&site, NULL);
    if (!control)
        return;
    /* A value unlike both the default and the saved one, so that it shows whether the failed load
       touched it. */
    VARIANT title = makeText(u"before");
    CHECK_HR(S_OK, putProperty(control, ID_DialogTitle, DISPATCH_PROPERTYPUT, &title));
    VariantClear(&title);

    /* The readable line comes first on purpose: a control that applied values while reading would
       already have changed the title before it met the text that is no number. */
    const char* saved = "DialogTitle=str:after\nFilterIndex=str:second\n";
    IPropertyBag* bag = NULL;
    CHECK_HR(S_OK, ComLoadPropertyBag(saved, strlen(saved), &bag));
    IControl* lifecycle = NULL;
    control->lpVtbl->QueryInterface(control, &IID_IControl, (void**)&lifecycle);
    /* Called directly on a living control, not through creation, so that its state can be compared
       afterwards. */
    HRESULT hr = lifecycle->lpVtbl->ReadProperties(lifecycle, bag);
    CHECK(FAILED(hr));
    IErrorInfo* info = NULL;
    CHECK_HR(S_OK, GetErrorInfo(0, &info));
    if (info) {
        BSTR description = NULL;
        info->lpVtbl->GetDescription(info, &description);
        char* text = ComUtf8FromBstr(description);
        /* The message must name the property that could not be read, quotes included. */
        CHECK(text && strstr(text, "\"FilterIndex\"") != NULL);
        CoTaskMemFree(text);
        SysFreeString(description);
        info->lpVtbl->Release(info);
    }
    /* Nothing of the saved data was applied. */
    checkValue(control, ID_DialogTitle, VT_BSTR, 0, u"before");
    checkValue(control, ID_FilterIndex, VT_I2, 1, NULL);
    lifecycle->lpVtbl->Release(lifecycle);
    bag->lpVtbl->Release(bag);
    destroyControl(control);
}

static void checkCancelContract(void) {
    Site site;
    siteInit(&site);
    IDispatch* control = createControl(&site, NULL);
    if (!control)
        return;
    ICollection* list = NULL;
    ComCreateCollection(&list);
    VARIANT object;
    VariantInit(&object);
    object.vt = VT_DISPATCH;
    object.pdispVal = (IDispatch*)list;
    /* Gives the control a list to hold, so that a cancelled dialog that cleared or replaced it
       would be noticed. */
    CHECK_HR(S_OK, ComDispatchPut(control, ID_cFileName, &object, NULL));

    /* The host runs with a print service that has no printer: ShowPrinter has nothing to print on
     * and says so (below); the other five show their dialogs, which are cancelled. */
    const DISPID shows[] = {ID_ShowOpen, ID_ShowSave, ID_ShowFont, ID_ShowColor, ID_ShowPageSetup};
    /* CancelError False: a cancelled dialog returns Empty and changes nothing. */
    for (int i = 0; i < 5; ++i) {
        VARIANT result;
        VariantInit(&result);
        EXCEPINFO info;
        memset(&info, 0, sizeof info);
        CHECK_HR(S_OK, ComDispatchCall(control, shows[i], NULL, 0, &result, &info));
        CHECK(result.vt == VT_EMPTY);
    }
    VARIANT files;
    CHECK_HR(S_OK, getProperty(control, ID_cFileName, &files));
    CHECK(files.vt == VT_DISPATCH && files.pdispVal == (IDispatch*)list);
    /* Releases the reference the get handed out; the last check of this function expects the
       host's to be the only one left. */
    VariantClear(&files);

    /* CancelError True: every Show method fails with the cancel error's five fields. */
    VARIANT on = makeBool(VARIANT_TRUE);
    CHECK_HR(S_OK, ComDispatchPut(control, ID_CancelError, &on, NULL));
    for (int i = 0; i < 5; ++i) {
        DISPPARAMS none = {NULL, NULL, 0, 0};
        VARIANT result;
        VariantInit(&result);
        EXCEPINFO info;
        memset(&info, 0, sizeof info);
        UINT argError = 0;
        /* Calls Invoke itself rather than the runtime's helper, so the result, the error record
           and the return code are seen just as the control delivers them. */
        CHECK_HR(DISP_E_EXCEPTION,
                 control->lpVtbl->Invoke(control, shows[i], &IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD,
                                         &none, &result, &info, &argError));
        CHECK(result.vt == VT_EMPTY);
        /* The low 16 bits carry the error number: 0x7FF3 is 32755. The number travels in scode, so
           wCode stays 0. */
        CHECK(info.scode == (SCODE)0x800A7FF3 && info.wCode == 0);
        CHECK(ComErrorNumber(info.scode) == 32755);
        CHECK(bstrEquals(info.bstrSource, u"Pendlow"));
        CHECK(bstrEquals(info.bstrDescription, u"Cancel was selected."));
        CHECK(bstrEquals(info.bstrHelpFile, u"cmdlg98.chm"));
        CHECK(info.dwHelpContext == 32755);
        /* Frees the strings in the record, which belong to the caller after a failed Invoke. */
        ComClearExcepInfo(&info);
    }
    CHECK_HR(S_OK, getProperty(control, ID_cFileName, &files));
    CHECK(files.pdispVal == (IDispatch*)list);
    VariantClear(&files);

    /* No printer: whatever CancelError says, ShowPrinter fails with an error that tells so. */
    for (int cancelError = 0; cancelError < 2; ++cancelError) {
        VARIANT setting = makeBool(cancelError ? VARIANT_TRUE : VARIANT_FALSE);
        CHECK_HR(S_OK, ComDispatchPut(control, ID_CancelError, &setting, NULL));
        VARIANT result;
        VariantInit(&result);
        EXCEPINFO info;
        memset(&info, 0, sizeof info);
        CHECK_HR(DISP_E_EXCEPTION, ComDispatchCall(control, ID_ShowPrinter, NULL, 0, &result, &info));
        CHECK(result.vt == VT_EMPTY);
        /* Differs from the 32755 of a cancelled dialog, so a caller can tell a missing printer
           from a user who changed their mind. */
        CHECK(ComErrorNumber(info.scode) == 484);
        CHECK(bstrEquals(info.bstrDescription, u"There is no printer installed."));
        ComClearExcepInfo(&info);
    }

    /* A host that passes no EXCEPINFO still gets the number (from the code) and the texts (from this
     * thread's error object). */
    {
        DISPPARAMS none = {NULL, NULL, 0, 0};
        VARIANT result;
        VariantInit(&result);
        HRESULT hr = control->lpVtbl->Invoke(control, ID_ShowOpen, &IID_NULL, LOCALE_USER_DEFAULT,
                                             DISPATCH_METHOD, &none, &result, NULL, NULL);
        CHECK(FAILED(hr) && ComErrorNumber(hr) == 32755);
        IErrorInfo* error = NULL;
        /* Takes the error object away from the thread as well as returning it, so the check for
           S_FALSE further down starts from a clean state. */
        CHECK_HR(S_OK, GetErrorInfo(0, &error));
        if (error) {
            BSTR source = NULL, description = NULL, helpFile = NULL;
            DWORD helpContext = 0;
            error->lpVtbl->GetSource(error, &source);
            error->lpVtbl->GetDescription(error, &description);
            error->lpVtbl->GetHelpFile(error, &helpFile);
            error->lpVtbl->GetHelpContext(error, &helpContext);
            CHECK(bstrEquals(source, u"Pendlow"));
            CHECK(bstrEquals(description, u"Cancel was selected."));
            CHECK(bstrEquals(helpFile, u"cmdlg98.chm"));
            CHECK(helpContext == 32755);
            SysFreeString(source);
            SysFreeString(description);
            SysFreeString(helpFile);
            error->lpVtbl->Release(error);
        }
        /* The reserved interface argument must be IID_NULL; the method does not run. */
        CHECK_HR(DISP_E_UNKNOWNINTERFACE,
                 control->lpVtbl->Invoke(control, ID_ShowOpen, &IID_IDispatch, LOCALE_USER_DEFAULT,
                                         DISPATCH_METHOD, &none, &result, NULL, NULL));
        /* S_FALSE means that no error object is waiting. Had ShowOpen run, its cancelled dialog
           would have left one, as it did above. */
        CHECK_HR(S_FALSE, GetErrorInfo(0, &error));
    }

    destroyControl(control);
    /* The control has released its list with itself, so the host's reference was the last. */
    CHECK(list->lpVtbl->Release(list) == 0);
}

/* The callback of the nftw walk in main. remove takes files and empty directories alike, and a
   result other than 0 ends the walk. */
static int removeEntry(const char* path, const struct stat* info, int flag, struct FTW* walk) {
    (void)info, (void)flag, (void)walk;
    return remove(path);
}

/* Returns 2 when the run could not be set up, 1 when the library does not load, lacks an entry
   point or fails a check, and 0 otherwise. The order matters: the scratch registry comes before
   the library, registration before the checks, and unregistering after the last object is gone. */
int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: c_host <Pendlow.so> <dialog answerer>\n");
        return 2;
    }
    if (!loadDialogAnswerer(argv[2]))
        return 2;
    char modulePath[PATH_MAX];
    /* Makes the path absolute and free of links, the form checkRegistration expects to find in the
       registry. */
    if (!realpath(argv[1], modulePath)) {
        perror(argv[1]);
        return 2;
    }
    /* A registry of our own: never the user's. */
    char sandbox[] = "/tmp/pendlow-c-host-XXXXXX";
    /* mkdtemp writes the chosen name over the X's, which is why sandbox is an array and not a
       pointer to a literal. */
    if (!mkdtemp(sandbox)) {
        perror("mkdtemp");
        return 2;
    }
    /* Both variables must be set before the library is loaded and registered, or the registration
       could land in the user's own data directory. */
    setenv("XDG_DATA_HOME", sandbox, 1);
    setenv("HOME", sandbox, 1);

    /* RTLD_NOW makes an unresolved symbol fail here instead of in the middle of a check, and
       RTLD_LOCAL keeps the library's symbols out of the host's global scope, so they are reached
       through dlsym. */
    void* module = dlopen(modulePath, RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    ComDllRegisterServerFunction registerServer =
        (ComDllRegisterServerFunction)dlsym(module, "DllRegisterServer");
    ComDllUnregisterServerFunction unregisterServer =
        (ComDllUnregisterServerFunction)dlsym(module, "DllUnregisterServer");
    ComDllCanUnloadNowFunction canUnloadNow = (ComDllCanUnloadNowFunction)dlsym(module, "DllCanUnloadNow");
    CHECK(registerServer && unregisterServer && canUnloadNow && dlsym(module, "DllGetClassObject"));
    /* The four entry points are all it shows. */
    CHECK(dlsym(module, "_ZN7pendlow11cancelErrorEv") == NULL);
    /* Tested again after the check because these pointers are about to be called. */
    if (!registerServer || !unregisterServer || !canUnloadNow)
        return 1;

    CHECK_HR(S_OK, registerServer());
    checkRegistration(modulePath);
    /* Registering creates no object that would keep the library in use. */
    CHECK_HR(S_OK, canUnloadNow());

    checkDefaultsAndSize();
    checkPutsAndGets();
    checkSaveAndRestore();
    checkUnreadableSavedValue();
    checkCancelContract();
    checkRealOpenDialog(sandbox);
    checkTypeInformation();

    /* A factory held keeps the library in use; once everything is released it may go. */
    IClassFactory* factory = NULL;
    GUID clsid;
    ComGuidFromString("{2389E8BD-370D-4B98-948D-1CF179918FA7}", &clsid);
    CHECK_HR(S_OK,
             CoGetClassObject(&clsid, CLSCTX_INPROC_SERVER, NULL, &IID_IClassFactory, (void**)&factory));
    CHECK_HR(S_FALSE, canUnloadNow());
    if (factory) {
        CHECK_HR(S_OK, factory->lpVtbl->LockServer(factory, 1));
        /* The count reaches 0, so the lock alone has to keep the library in use for the next
           check. */
        CHECK(factory->lpVtbl->Release(factory) == 0);
        CHECK_HR(S_FALSE, canUnloadNow()); /* locked */
        IClassFactory* again = NULL;
        CoGetClassObject(&clsid, CLSCTX_INPROC_SERVER, NULL, &IID_IClassFactory, (void**)&again);
        if (again) {
            /* Undone through a second factory, since the first is gone: the lock belongs to the
               library and not to the object it was taken through. */
            again->lpVtbl->LockServer(again, 0);
            again->lpVtbl->Release(again);
        }
    }
    CHECK_HR(S_OK, canUnloadNow());
    /* The runtime may now drop its own hold on the library. The handle from dlopen is still open,
       so unregisterServer stays valid for the call below. */
    CoFreeUnusedLibraries();

    CHECK_HR(S_OK, unregisterServer());
    ComClassEntry entry;
    CHECK_HR(REGDB_E_CLASSNOTREG, ComFindClassByProgId("Pendlow.UserControl1", &entry));
    IDispatch* none = NULL;
    CHECK(FAILED(ComCreateInstanceFromProgID(u"Pendlow.UserControl1", &IID_IDispatch, (void**)&none)));
    CHECK(none == NULL);
    /* The failure says what is missing, so a host can tell its user. */
    char* reason = ComDescribeError(E_FAIL);
    /* E_FAIL by itself says nothing about the class, so the ProgID must come from the details
       recorded by the failed creation. */
    CHECK(reason && strstr(reason, "Pendlow.UserControl1") != NULL);
    if (reason)
        fprintf(stderr, "  (creating an unregistered control: %s)\n", reason);
    CoTaskMemFree(reason);

    dlclose(module);
    /* FTW_DEPTH visits a directory after its contents, so it is empty when it is removed, and
       FTW_PHYS removes a link itself without following it out of the sandbox. */
    nftw(sandbox, removeEntry, 8, FTW_DEPTH | FTW_PHYS);
    if (failures)
        fprintf(stderr, "%d check(s) failed\n", failures);
    else
        printf("all checks held\n");
    return failures ? 1 : 0;
}
