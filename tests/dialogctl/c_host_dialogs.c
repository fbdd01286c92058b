/* The plain-C host against the real open dialog: the dialog answerer (dialog_answerer.h), loaded into this
 * process before the first dialog, chooses and cancels as a person would; nothing answers through the
 * platform's seam. */

#define _GNU_SOURCE
#include "c_host_dialogs.h"

#include "dialog_answerer.h"

#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

/* Both pointers are null until loadDialogAnswerer finds them, and checkRealOpenDialog calls them
   untested, so it may run only after the loader has returned nonzero. */
static DialogAnswererScriptFunction script;
static DialogAnswererCountFunction answered;

int loadDialogAnswerer(const char* path) {
    /* RTLD_NOW resolves the library's undefined functions here, so a missing one fails the load
       and not a later dialog; RTLD_GLOBAL offers its own symbols to libraries loaded after it. The
       handle stays open because both pointers lead into it. */
    void* helper = dlopen(path, RTLD_NOW | RTLD_GLOBAL);
    if (!helper) {
        fprintf(stderr, "%s\n", dlerror());
        return 0;
    }
    script = (DialogAnswererScriptFunction)dlsym(helper, "dialogAnswererScript");
    answered = (DialogAnswererCountFunction)dlsym(helper, "dialogAnswererAnswered");
    return script && answered;
}

static VARIANT utf8Text(const char* text) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    /* The length is in bytes, not characters. The caller clears the VARIANT, which frees the
       string. */
    v.bstrVal = ComBstrFromUtf8(text, (UINT)strlen(text));
    return v;
}

/* Item 1 of the collection property `id`, as UTF-8 (the caller frees it), and its count. */
static char* firstItem(IDispatch* control, DISPID id, LONG* count) {
    VARIANT list;
    *count = -1;
    if (FAILED(getProperty(control, id, &list)) || list.vt != VT_DISPATCH || !list.pdispVal)
        return NULL;
    VARIANT n, item, index = makeI4(1);
    char* text = NULL;
    /* Member 2 gives the count; member 0 is DISPID_VALUE, the default member, called with the
       index, which starts at 1. */
    if (SUCCEEDED(ComDispatchGet(list.pdispVal, 2, &n, NULL)))
        *count = n.lVal;
    if (SUCCEEDED(ComDispatchCall(list.pdispVal, 0, &index, 1, &item, NULL)) && item.vt == VT_BSTR)
        text = ComUtf8FromBstr(item.bstrVal);
    VariantClear(&item);
    VariantClear(&list);
    return text;
}

/* A choice and a cancel without CancelError both succeed with VT_EMPTY, so callers tell them apart
   by the collections, not by the result. After a failure the caller clears `info`. */
static HRESULT showOpen(IDispatch* control, EXCEPINFO* info) {
    VARIANT result;
    VariantInit(&result);
    memset(info, 0, sizeof *info);
    HRESULT hr = ComDispatchCall(control, ID_ShowOpen, NULL, 0, &result, info);
    if (SUCCEEDED(hr))
        CHECK(result.vt == VT_EMPTY);
    VariantClear(&result);
    return hr;
}

void checkRealOpenDialog(const char* sandbox) {
    char folder[512], chosen[600], steps[700];
    /* Each buffer has room for what is added to the one before: a full folder of 511 bytes and the
       11 of "/chosen.txt" make 522, within 600; the script adds 22 more, within 700. */
    snprintf(folder, sizeof folder, "%s/docs", sandbox);
    snprintf(chosen, sizeof chosen, "%s/chosen.txt", folder);
    /* mkdir makes one level and fails on a folder that exists, so the sandbox must be there
       already, without a docs folder. */
    CHECK(mkdir(folder, 0700) == 0);
    FILE* file = fopen(chosen, "w");
    CHECK(file != NULL);
    if (file)
        fclose(file);

    Site site;
    siteInit(&site);
    IDispatch* control = createControl(&site, NULL);
    if (!control)
        return;
    VARIANT dir = utf8Text(folder), filter = makeText(u"Text Files Only | *.txt|"),
            title = makeText(u"Vosterl");
    CHECK_HR(S_OK, ComDispatchPut(control, ID_InitialDir, &dir, NULL));
    CHECK_HR(S_OK, ComDispatchPut(control, ID_Filter, &filter, NULL));
    CHECK_HR(S_OK, ComDispatchPut(control, ID_DialogTitle, &title, NULL));
    VariantClear(&dir);
    VariantClear(&filter);
    VariantClear(&title);

    /* One line for each dialog, in the order of the three showOpen calls below; it has to be
       handed over before the first of them. */
    snprintf(steps, sizeof steps, "choose %s\ncancel\ncancel\n", chosen);
    script(steps);
    const int before = answered();
    EXCEPINFO info;

    /* CancelError False: a chosen file fills both collections. */
    CHECK_HR(S_OK, showOpen(control, &info));
    LONG count = 0;
    char* path = firstItem(control, ID_cFileName, &count);
    CHECK(count == 1 && path && strcmp(path, chosen) == 0);
    CoTaskMemFree(path);
    char* name = firstItem(control, ID_cFileTitle, &count);
    CHECK(count == 1 && name && strcmp(name, "chosen.txt") == 0);
    CoTaskMemFree(name);

    /* Cancelled, CancelError False: Empty, and the choice stays. */
    CHECK_HR(S_OK, showOpen(control, &info));
    path = firstItem(control, ID_cFileName, &count);
    CHECK(count == 1 && path && strcmp(path, chosen) == 0);
    CoTaskMemFree(path);

    /* Cancelled, CancelError True: the cancel error. */
    VARIANT on = makeBool(VARIANT_TRUE);
    CHECK_HR(S_OK, ComDispatchPut(control, ID_CancelError, &on, NULL));
    CHECK_HR(DISP_E_EXCEPTION, showOpen(control, &info));
    /* 0x7FF3 is 32755, the low word under 0x800A. Invoke itself returns only DISP_E_EXCEPTION, so
       the number has to be read from the EXCEPINFO. */
    CHECK(info.scode == (SCODE)0x800A7FF3); /* the cancel error, 32755 */
    CHECK(bstrEquals(info.bstrDescription, u"Cancel was selected."));
    ComClearExcepInfo(&info);

    /* Counted from `before`, so earlier answers do not matter; a call that returned as expected
       without its dialog being answered would leave this short of 3. */
    CHECK(answered() - before == 3);
    destroyControl(control);
    /* The file goes first, since a folder can be removed only when it is empty. */
    remove(chosen);
    remove(folder);
}

void checkTypeInformation(void) {
    Site site;
    siteInit(&site);
    IDispatch* control = createControl(&site, NULL);
    if (!control)
        return;
    UINT count = 0;
    CHECK_HR(S_OK, control->lpVtbl->GetTypeInfoCount(control, &count));
    CHECK(count == 1);
    ITypeInfo* info = NULL;
    CHECK_HR(S_OK, control->lpVtbl->GetTypeInfo(control, 0, LOCALE_USER_DEFAULT, &info));
    if (info) {
        TYPEATTR* attr = NULL;
        CHECK_HR(S_OK, info->lpVtbl->GetTypeAttr(info, &attr));
        const UINT functions = attr ? attr->cFuncs : 0;
        /* A property that can be read and written has two function entries under one identifier,
           so this count is larger than the number of identifiers in c_host_support.h. */
        CHECK(attr && attr->typekind == TKIND_DISPATCH && functions == 38);
        if (attr)
            info->lpVtbl->ReleaseTypeAttr(info, attr);
        /* Every member found by name, with its identifier, kind and argument. */
        int showOpen = 0, titlePut = 0;
        for (UINT i = 0; i < functions; ++i) {
            FUNCDESC* desc = NULL;
            CHECK_HR(S_OK, info->lpVtbl->GetFuncDesc(info, i, &desc));
            if (!desc)
                continue;
            BSTR name = NULL;
            CHECK_HR(S_OK, info->lpVtbl->GetDocumentation(info, desc->memid, &name, NULL, NULL, NULL));
            if (bstrEquals(name, u"ShowOpen"))
                showOpen = desc->memid == ID_ShowOpen && desc->invkind == INVOKE_FUNC && desc->cParams == 0;
            /* The kind is tested as well as the name because a getter bears the same name; without
               it, a getter met after the setter would set titlePut back to 0. The parameter count
               is tested before the first parameter is read. */
            if (bstrEquals(name, u"DialogTitle") && desc->invkind == INVOKE_PROPERTYPUT)
                titlePut = desc->memid == ID_DialogTitle && desc->cParams == 1 &&
                           desc->lprgelemdescParam[0].tdesc.vt == VT_BSTR;
            SysFreeString(name);
            info->lpVtbl->ReleaseFuncDesc(info, desc);
        }
        CHECK(showOpen && titlePut);
        info->lpVtbl->Release(info);
    }
    destroyControl(control);
}
