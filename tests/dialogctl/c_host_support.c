/*
 * Gives the host's checks a control to work on and a site for it to talk to. createControl makes
 * the control from its ProgID, hands it the site and takes it through initialisation; the
 * control's calls back arrive through siteVtbl and are recorded in the Site, where a check can
 * read them. The Site is the caller's own memory: siteInit must fill it before createControl, and
 * it must outlive the control until destroyControl has detached it.
 */
#include "c_host_support.h"

#include <string.h>

int failures = 0;

int textEquals(const OLECHAR* a, size_t lengthA, const char16_t* b) {
    size_t lengthB = 0;
    while (b[lengthB])
        ++lengthB;
    /* The lengths are compared first, so memcmp stays within both texts: 6 units against the 20 of
       "Cancel was selected." is unequal without a byte being read. */
    return lengthA == lengthB && memcmp(a, b, lengthA * sizeof(OLECHAR)) == 0;
}

int bstrEquals(BSTR text, const char16_t* expected) {
    /* A null BSTR has length 0 and so equals an empty text. */
    return textEquals(text ? text : u"", SysStringLen(text), expected);
}

static HRESULT siteQueryInterface(IControlSite* self, REFIID riid, void** ppv) {
    if (IsEqualGUID(riid, &IID_IUnknown) || IsEqualGUID(riid, &IID_IControlSite)) {
        *ppv = self;
        self->lpVtbl->AddRef(self);
        return S_OK;
    }
    *ppv = NULL;
    return E_NOINTERFACE;
}
static ULONG siteAddRef(IControlSite* self) {
    return ++((Site*)self)->references;
}
static ULONG siteRelease(IControlSite* self) {
    return --((Site*)self)->references;
} /* on the stack */
static HRESULT siteGetWindow(IControlSite* self, void** window) {
    (void)self;
    *window = NULL;
    return S_OK;
}
static HRESULT siteOnPropertyChanged(IControlSite* self, const OLECHAR* name) {
    Site* site = (Site*)self;
    /* Only the first 16 names are kept, each cut to 31 units and a terminator, but the count goes
       on: a 17th call makes it 17 and stores nothing. */
    if (site->notifications < 16) {
        size_t i = 0;
        for (; name[i] && i < 31; ++i)
            site->notified[site->notifications][i] = name[i];
        site->notified[site->notifications][i] = 0;
    }
    ++site->notifications;
    return S_OK;
}
static HRESULT siteGetExtent(IControlSite* self, LONG* width, LONG* height) {
    *width = ((Site*)self)->width;
    *height = ((Site*)self)->height;
    return S_OK;
}
static HRESULT siteSetExtent(IControlSite* self, LONG width, LONG height) {
    Site* site = (Site*)self;
    site->width = width;
    site->height = height;
    ++site->extentRequests;
    return S_OK;
}
/* The entries are matched by position, so their order must be that of IControlSiteVtbl. */
static const IControlSiteVtbl siteVtbl = {siteQueryInterface,    siteAddRef,    siteRelease,  siteGetWindow,
                                          siteOnPropertyChanged, siteGetExtent, siteSetExtent};

void siteInit(Site* site) {
    memset(site, 0, sizeof *site);
    site->face.lpVtbl = &siteVtbl;
    /* This one reference stands for the host's own, so the count is back at 1 once the control has
       released all it took. */
    site->references = 1;
    site->width = 1000;
    site->height = 2000;
}

/* ---- Small calling helpers over Invoke. ---- */

HRESULT getProperty(IDispatch* control, DISPID id, VARIANT* value) {
    DISPPARAMS none = {NULL, NULL, 0, 0};
    /* Set to empty first, so that the caller can clear it even if Invoke fails before writing to
       it. */
    VariantInit(value);
    return control->lpVtbl->Invoke(control, id, &IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none,
                                   value, NULL, NULL);
}

HRESULT putProperty(IDispatch* control, DISPID id, WORD flags, VARIANT* value) {
    /* A property put must name its value argument DISPID_PROPERTYPUT; the value itself stays the
       caller's to clear. */
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params = {value, &named, 1, 1};
    UINT argError = 0;
    return control->lpVtbl->Invoke(control, id, &IID_NULL, LOCALE_USER_DEFAULT, flags, &params, NULL, NULL,
                                   &argError);
}

VARIANT makeBool(VARIANT_BOOL value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BOOL;
    v.boolVal = value;
    return v;
}
VARIANT makeI2(SHORT value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I2;
    v.iVal = value;
    return v;
}
VARIANT makeI4(LONG value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}
VARIANT makeText(const char16_t* text) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(text);
    return v;
}

IDispatch* createControl(Site* site, IPropertyBag* bag) {
    IDispatch* control = NULL;
    CHECK_HR(S_OK, ComCreateInstanceFromProgID(u"Pendlow.UserControl1", &IID_IDispatch, (void**)&control));
    if (!control)
        return NULL;
    IControl* lifecycle = NULL;
    CHECK_HR(S_OK, control->lpVtbl->QueryInterface(control, &IID_IControl, (void**)&lifecycle));
    /* The site is set before Initialize, so the control can already reach it there; just one of
       ReadProperties and InitProperties follows. */
    CHECK_HR(S_OK, lifecycle->lpVtbl->SetSite(lifecycle, &site->face));
    CHECK_HR(S_OK, lifecycle->lpVtbl->Initialize(lifecycle));
    if (bag)
        CHECK_HR(S_OK, lifecycle->lpVtbl->ReadProperties(lifecycle, bag));
    else
        CHECK_HR(S_OK, lifecycle->lpVtbl->InitProperties(lifecycle));
    lifecycle->lpVtbl->Release(lifecycle);
    return control;
}

void destroyControl(IDispatch* control) {
    IControl* lifecycle = NULL;
    CHECK_HR(S_OK, control->lpVtbl->QueryInterface(control, &IID_IControl, (void**)&lifecycle));
    lifecycle->lpVtbl->SetSite(lifecycle, NULL);
    lifecycle->lpVtbl->Release(lifecycle);
    /* Zero shows that nobody still holds the control; an interface the caller forgot to release
       fails here. */
    CHECK(control->lpVtbl->Release(control) == 0);
}
