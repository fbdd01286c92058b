/* Support for the plain-C host: the checks' bookkeeping, the host's site, and small calling helpers over
 * IDispatch::Invoke. C11, the runtime's published interface only. */
#ifndef PENDLOW_C_HOST_SUPPORT_H
#define PENDLOW_C_HOST_SUPPORT_H

#include "platform/com/com.h"

#include <stdio.h>
#include <uchar.h>

/* A failed check is counted and the run goes on, so code after it must still guard its own
   pointers, as the callers of createControl do by testing for NULL. */
extern int failures;

/* The do-while makes the macro one statement, so it can stand unbraced under an if, as in
   showOpen. The condition is evaluated once. */
#define CHECK(condition)                                                                                     \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);                    \
            ++failures;                                                                                      \
        }                                                                                                    \
    } while (0)

/* The call is made once and its result kept, so it may have side effects; `expected` is evaluated
   again for the message. The match is exact: S_FALSE, which is 1, fails against S_OK although
   SUCCEEDED would accept it. */
#define CHECK_HR(expected, call)                                                                             \
    do {                                                                                                     \
        HRESULT hr_ = (call);                                                                                \
        if (hr_ != (HRESULT)(expected)) {                                                                    \
            fprintf(stderr, "%s:%d: %s gave 0x%08X, expected 0x%08X\n", __FILE__, __LINE__, #call,           \
                    (unsigned)hr_, (unsigned)(expected));                                                    \
            ++failures;                                                                                      \
        }                                                                                                    \
    } while (0)

/* The dispatch identifiers, as the contract gives them. */
enum {
    /* These go straight to Invoke with no lookup by name, so each must equal the control's own
       identifier. checkTypeInformation compares two of them, ShowOpen and DialogTitle, with the
       type information. */
    ID_cFileName = 0x40030000,
    ID_cFileTitle = 0x40030001,
    ID_CancelError = 0x6803000D,
    ID_MultiSelect = 0x6803000C,
    ID_DefaultFilename = 0x6803000B,
    ID_DialogTitle = 0x6803000A,
    ID_InitialDir = 0x68030009,
    ID_Filter = 0x68030008,
    ID_FilterIndex = 0x68030007,
    ID_FontName = 0x68030006,
    ID_FontSize = 0x68030005,
    ID_FontColor = 0x68030004,
    ID_FontBold = 0x68030003,
    ID_FontItalic = 0x68030002,
    ID_FontUnderline = 0x68030001,
    ID_FontStrikeThru = 0x68030000,
    ID_ShowOpen = 0x60030013,
    ID_ShowSave = 0x60030014,
    ID_ShowFont = 0x60030015,
    ID_ShowColor = 0x60030016,
    ID_ShowPageSetup = 0x60030017,
    ID_ShowPrinter = 0x60030018
};

/* ---- The host's site: records notifications and size requests, counts its references. ---- */

typedef struct Site {
    /* Must stay the first member: the site's methods receive a pointer to it and cast that to
       Site. */
    IControlSite face;
    /* Kept for checking only; reaching zero frees nothing. */
    ULONG references;
    /* The last size the control asked for, granted unchanged and given back by siteGetExtent; 1000
       by 2000 until then. */
    LONG width, height;
    /* Counts each request, even one that repeats the current size. */
    int extentRequests;
    char16_t notified[16][32];
    /* Can pass 16, so a reader of `notified` must stop at the smaller of the two. */
    int notifications;
} Site;

void siteInit(Site* site);

int textEquals(const OLECHAR* a, size_t lengthA, const char16_t* b);
int bstrEquals(BSTR text, const char16_t* expected);

HRESULT getProperty(IDispatch* control, DISPID id, VARIANT* value);
/* `flags` chooses the kind of put, DISPATCH_PROPERTYPUT or DISPATCH_PROPERTYPUTREF. */
HRESULT putProperty(IDispatch* control, DISPID id, WORD flags, VARIANT* value);
VARIANT makeBool(VARIANT_BOOL value);
VARIANT makeI2(SHORT value);
VARIANT makeI4(LONG value);
VARIANT makeText(const char16_t* text);

/* Creates, sites and initialises a control; loads it from `bag`, or gives it first-time defaults. */
IDispatch* createControl(Site* site, IPropertyBag* bag);
/* Drops the caller's reference as well, so `control` must not be used afterwards. */
void destroyControl(IDispatch* control);

#endif
