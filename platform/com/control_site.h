#pragma once
/* Placing a control: the two interfaces between a control and the host that places it.
 *
 * IControlSite, implemented by the HOST, one per placed control. Slots after IUnknown's:
 *   GetWindow(This, void** window)
 *       the window the control lives in, as an opaque handle (on this platform the host's QWidget*), or
 *       NULL while the host has none. S_OK.
 *   OnPropertyChanged(This, const OLECHAR* name)
 *       the control tells that a property the host saves has changed, so its saved data is out of date.
 *       `name` is borrowed for the call. S_OK.
 *   GetExtent(This, LONG* width, LONG* height)
 *       the control's size in the container's units (twips on this platform's forms). S_OK.
 *   SetExtent(This, LONG width, LONG height)
 *       the control asks for a new size; the host applies it (it may refuse with E_FAIL). It does not call
 *       the control's Resize in turn. S_OK.
 *
 * IControl, implemented by the CONTROL (answered by QueryInterface on any of its interfaces). The host
 * calls, in this order:
 *   1. SetSite(This, site)          site AddRef'd and kept by the control. Before anything else.
 *   2. Initialize(This)             every instance, once.
 *   3. InitProperties(This)         a new instance without saved data, or
 *      ReadProperties(This, bag)    an instance restored from saved data (bag borrowed for the call).
 *                                   On failure nothing of the saved data is applied and the error object
 *                                   says which value was wrong.
 *   then at any time
 *      WriteProperties(This, bag)   when the host saves (bag borrowed).
 *      Resize(This)                 after the host changed the control's size (GetExtent tells the new
 *                                   one); the control may ask for another with SetExtent.
 *   and last
 *      SetSite(This, NULL)          releases the site; the host calls it before its last Release of the
 *                                   control, which breaks the reference cycle between the two.
 * Each returns S_OK or a failure with an error object. */

#include "platform/com/property_bag.h"

COM_EXTERN_C_BEGIN

typedef struct IControlSite IControlSite;
typedef struct IControlSiteVtbl {
    HRESULT (*QueryInterface)(IControlSite* This, REFIID riid, void** ppv);
    ULONG (*AddRef)(IControlSite* This);
    ULONG (*Release)(IControlSite* This);
    HRESULT (*GetWindow)(IControlSite* This, void** window);
    HRESULT (*OnPropertyChanged)(IControlSite* This, const OLECHAR* name);
    HRESULT (*GetExtent)(IControlSite* This, LONG* width, LONG* height);
    HRESULT (*SetExtent)(IControlSite* This, LONG width, LONG height);
} IControlSiteVtbl;
COM_STATIC_ASSERT(sizeof(IControlSiteVtbl) == 7 * COM_PTR_SIZE, "IControlSite has seven slots");
struct IControlSite {
    const IControlSiteVtbl* lpVtbl;
};
extern const IID IID_IControlSite; /* {73B396DF-9867-4B14-881B-A975D09FAB8B} */

typedef struct IControl IControl;
typedef struct IControlVtbl {
    HRESULT (*QueryInterface)(IControl* This, REFIID riid, void** ppv);
    ULONG (*AddRef)(IControl* This);
    ULONG (*Release)(IControl* This);
    HRESULT (*SetSite)(IControl* This, IControlSite* site);
    HRESULT (*Initialize)(IControl* This);
    HRESULT (*InitProperties)(IControl* This);
    HRESULT (*ReadProperties)(IControl* This, IPropertyBag* bag);
    HRESULT (*WriteProperties)(IControl* This, IPropertyBag* bag);
    HRESULT (*Resize)(IControl* This);
} IControlVtbl;
COM_STATIC_ASSERT(sizeof(IControlVtbl) == 9 * COM_PTR_SIZE, "IControl has nine slots");
struct IControl {
    const IControlVtbl* lpVtbl;
};
extern const IID IID_IControl; /* {8CEDEA97-B64E-4D08-8312-EE4E5F602DBF} */

COM_EXTERN_C_END
