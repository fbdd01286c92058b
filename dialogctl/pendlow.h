#pragma once
/* The published interface of the control library Pendlow, for hosts that bind early (C or C++).
 *
 * A host that binds late needs none of this: it creates "Pendlow.UserControl1" through the component
 * registry and calls IDispatch::Invoke with the dispatch identifiers below, which are the contract.
 * Nothing here needs linking against the library.
 *
 * _UserControl1 is a dual interface: its first seven slots are IDispatch's, then one slot per accessor in
 * the interface's member order (a property's get before its put). The object also answers IControl
 * (platform/com/control_site.h), through which its host places, loads and saves it.
 *
 * Contract of the slots:
 * - get_X(This, out) stores the field into *out: a BSTR or an object reference in *out then belongs to
 *   the caller (who frees or releases it). get_cFileName gives NULL (Nothing) before the first confirmed
 *   file dialog. S_OK; E_POINTER for a NULL out; E_OUTOFMEMORY.
 * - put_X(This, value) stores value unchanged (a BSTR is copied; NULL is the empty text); no range check.
 *   The puts of the seven saved properties (CancelError to MultiSelect) then tell the host's site
 *   OnPropertyChanged with the property's name. S_OK; E_OUTOFMEMORY.
 * - putref_cFileName / putref_cFileTitle(This, object) keep a reference to `object` (NULL for Nothing)
 *   and release the one held before. S_OK.
 * - ShowX(This, result): *result (initialised by the callee, cleared by the caller) is Empty, or the
 *   colour as VT_I4 for ShowColor. A cancelled or failed dialog with CancelError True fails with
 *   PENDLOW_E_CANCEL (MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, 32755)) and this thread's error
 *   object set: source the library's file name without extension, description "Cancel was selected.",
 *   help file "cmdlg98.chm", help context 32755. Through Invoke the same reaches the caller as
 *   DISP_E_EXCEPTION with that EXCEPINFO (scode PENDLOW_E_CANCEL); a caller that passes no EXCEPINFO
 *   gets PENDLOW_E_CANCEL itself and the error object, as through the slot. */

#include "platform/com/dispatch.h"

COM_EXTERN_C_BEGIN

#define PENDLOW_PROGID u"Pendlow.UserControl1"
#define PENDLOW_CLSID_TEXT "{2389E8BD-370D-4B98-948D-1CF179918FA7}"
#define PENDLOW_IID_USERCONTROL1_TEXT "{70662C56-A7EF-402E-99E5-7D3E8C9607D2}"
#define PENDLOW_DIID_USERCONTROL1_EVENTS_TEXT "{99B8E9A9-4C30-49A6-9C99-218B6E2AF3F1}"
#define PENDLOW_LIBID_TEXT "{94AEB6C0-F024-4533-AA6D-DC8F1D753A7D}"

static const CLSID CLSID_UserControl1 = {
    0x2389E8BD, 0x370D, 0x4B98, {0x94, 0x8D, 0x1C, 0xF1, 0x79, 0x91, 0x8F, 0xA7}};
static const IID IID__UserControl1 = {
    0x70662C56, 0xA7EF, 0x402E, {0x99, 0xE5, 0x7D, 0x3E, 0x8C, 0x96, 0x07, 0xD2}};
static const IID DIID___UserControl1 = {
    0x99B8E9A9, 0x4C30, 0x49A6, {0x9C, 0x99, 0x21, 0x8B, 0x6E, 0x2A, 0xF3, 0xF1}};
static const GUID LIBID_Pendlow = {
    0x94AEB6C0, 0xF024, 0x4533, {0xAA, 0x6D, 0xDC, 0x8F, 0x1D, 0x75, 0x3A, 0x7D}};

#define PENDLOW_E_CANCEL ((HRESULT)0x800A7FF3)

/* Dispatch identifiers of _UserControl1. */
#define DISPID_UserControl1_cFileName ((DISPID)0x40030000)
#define DISPID_UserControl1_cFileTitle ((DISPID)0x40030001)
#define DISPID_UserControl1_CancelError ((DISPID)0x6803000D)
#define DISPID_UserControl1_MultiSelect ((DISPID)0x6803000C)
#define DISPID_UserControl1_DefaultFilename ((DISPID)0x6803000B)
#define DISPID_UserControl1_DialogTitle ((DISPID)0x6803000A)
#define DISPID_UserControl1_InitialDir ((DISPID)0x68030009)
#define DISPID_UserControl1_Filter ((DISPID)0x68030008)
#define DISPID_UserControl1_FilterIndex ((DISPID)0x68030007)
#define DISPID_UserControl1_FontName ((DISPID)0x68030006)
#define DISPID_UserControl1_FontSize ((DISPID)0x68030005)
#define DISPID_UserControl1_FontColor ((DISPID)0x68030004)
#define DISPID_UserControl1_FontBold ((DISPID)0x68030003)
#define DISPID_UserControl1_FontItalic ((DISPID)0x68030002)
#define DISPID_UserControl1_FontUnderline ((DISPID)0x68030001)
#define DISPID_UserControl1_FontStrikeThru ((DISPID)0x68030000)
#define DISPID_UserControl1_ShowOpen ((DISPID)0x60030013)
#define DISPID_UserControl1_ShowSave ((DISPID)0x60030014)
#define DISPID_UserControl1_ShowFont ((DISPID)0x60030015)
#define DISPID_UserControl1_ShowColor ((DISPID)0x60030016)
#define DISPID_UserControl1_ShowPageSetup ((DISPID)0x60030017)
#define DISPID_UserControl1_ShowPrinter ((DISPID)0x60030018)

typedef struct _UserControl1 _UserControl1;
typedef struct _UserControl1Vtbl {
    HRESULT (*QueryInterface)(_UserControl1* This, REFIID riid, void** ppv);
    ULONG (*AddRef)(_UserControl1* This);
    ULONG (*Release)(_UserControl1* This);
    HRESULT (*GetTypeInfoCount)(_UserControl1* This, UINT* count);
    HRESULT (*GetTypeInfo)(_UserControl1* This, UINT index, LCID lcid, ITypeInfo** info);
    HRESULT (*GetIDsOfNames)
    (_UserControl1* This, REFIID riid, OLECHAR** names, UINT count, LCID lcid, DISPID* ids);
    HRESULT (*Invoke)
    (_UserControl1* This, DISPID member, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
     VARIANT* result, EXCEPINFO* excepInfo, UINT* argError);
    HRESULT (*get_cFileName)(_UserControl1* This, IDispatch** value);
    HRESULT (*putref_cFileName)(_UserControl1* This, IDispatch* value);
    HRESULT (*get_cFileTitle)(_UserControl1* This, IDispatch** value);
    HRESULT (*putref_cFileTitle)(_UserControl1* This, IDispatch* value);
    HRESULT (*get_CancelError)(_UserControl1* This, VARIANT_BOOL* value);
    HRESULT (*put_CancelError)(_UserControl1* This, VARIANT_BOOL New_CancelError);
    HRESULT (*get_MultiSelect)(_UserControl1* This, VARIANT_BOOL* value);
    HRESULT (*put_MultiSelect)(_UserControl1* This, VARIANT_BOOL New_MultiSelect);
    HRESULT (*get_DefaultFilename)(_UserControl1* This, BSTR* value);
    HRESULT (*put_DefaultFilename)(_UserControl1* This, BSTR New_Filename);
    HRESULT (*get_DialogTitle)(_UserControl1* This, BSTR* value);
    HRESULT (*put_DialogTitle)(_UserControl1* This, BSTR New_DialogTitle);
    HRESULT (*get_InitialDir)(_UserControl1* This, BSTR* value);
    HRESULT (*put_InitialDir)(_UserControl1* This, BSTR New_InitialDir);
    HRESULT (*get_Filter)(_UserControl1* This, BSTR* value);
    HRESULT (*put_Filter)(_UserControl1* This, BSTR New_Filter);
    HRESULT (*get_FilterIndex)(_UserControl1* This, SHORT* value);
    HRESULT (*put_FilterIndex)(_UserControl1* This, SHORT New_FilterIndex);
    HRESULT (*get_FontName)(_UserControl1* This, BSTR* value);
    HRESULT (*put_FontName)(_UserControl1* This, BSTR New_FontName);
    HRESULT (*get_FontSize)(_UserControl1* This, SHORT* value);
    HRESULT (*put_FontSize)(_UserControl1* This, SHORT New_FontSize);
    HRESULT (*get_FontColor)(_UserControl1* This, LONG* value);
    HRESULT (*put_FontColor)(_UserControl1* This, LONG New_FontColor);
    HRESULT (*get_FontBold)(_UserControl1* This, VARIANT_BOOL* value);
    HRESULT (*put_FontBold)(_UserControl1* This, VARIANT_BOOL New_FontBold);
    HRESULT (*get_FontItalic)(_UserControl1* This, VARIANT_BOOL* value);
    HRESULT (*put_FontItalic)(_UserControl1* This, VARIANT_BOOL New_FontItalic);
    HRESULT (*get_FontUnderline)(_UserControl1* This, VARIANT_BOOL* value);
    HRESULT (*put_FontUnderline)(_UserControl1* This, VARIANT_BOOL New_FontUnderline);
    HRESULT (*get_FontStrikeThru)(_UserControl1* This, VARIANT_BOOL* value);
    HRESULT (*put_FontStrikeThru)(_UserControl1* This, VARIANT_BOOL New_FontStrikeThru);
    HRESULT (*ShowOpen)(_UserControl1* This, VARIANT* result);
    HRESULT (*ShowSave)(_UserControl1* This, VARIANT* result);
    HRESULT (*ShowFont)(_UserControl1* This, VARIANT* result);
    HRESULT (*ShowColor)(_UserControl1* This, VARIANT* result);
    HRESULT (*ShowPageSetup)(_UserControl1* This, VARIANT* result);
    HRESULT (*ShowPrinter)(_UserControl1* This, VARIANT* result);
} _UserControl1Vtbl;
COM_STATIC_ASSERT(sizeof(_UserControl1Vtbl) == (7 + 16 * 2 + 6) * COM_PTR_SIZE,
                  "_UserControl1: IDispatch's slots, a get and a put for each of 16 properties, 6 methods");
struct _UserControl1 {
    const _UserControl1Vtbl* lpVtbl;
};

COM_EXTERN_C_END
