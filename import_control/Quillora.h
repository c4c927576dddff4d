/*
 * Quillora: the import control ControlImportVesk as a host loads it.
 *
 * The library libquillora.so is an in-process server with a small COM-style
 * binary interface of its own, declared here for C and C++ hosts. The header
 * needs nothing but the standard C headers.
 *
 * How a host uses it:
 *   1. Find the library: the registration record (a text file, see
 *      QUILLORA_REGISTRY_ENV) names it under the class's ProgID, or the host
 *      knows its path. Load it (dlopen) and look up DllGetClassObject.
 *   2. DllGetClassObject(&CLSID_ControlImportVesk, &IID_IClassFactory, &f),
 *      then f->lpVtbl->CreateInstance(f, NULL, &IID__ControlImportVesk, &c)
 *      creates a control; creating one runs its initialisation.
 *   3. Call its members through the vtable (c->lpVtbl->put_PathBase(c, s)) or
 *      by name through IDispatch (GetIDsOfNames, then Invoke).
 *   4. Release every reference. The last Release destroys the control and
 *      runs its termination steps. DllCanUnloadNow answers S_OK once no
 *      control and no server lock is left.
 *
 * Rules of the binary interface:
 *   - Every method returns an HRESULT, except AddRef and Release, which
 *     return the new reference count.
 *   - A control belongs to the thread that created it (apartment threading).
 *     A call from any other thread answers RPC_E_WRONG_THREAD and changes
 *     nothing; AddRef and Release from another thread change nothing and
 *     answer 0. Every thread has its own import options and state, shared by
 *     all the controls it created.
 *   - Strings are automation strings (BSTR): UTF-16 text preceded by its
 *     length, allocated by SysAllocString or SysAllocStringLen and freed by
 *     SysFreeString, all exported by the library. A NULL BSTR is the empty
 *     text. A string passed in stays the caller's; a string handed out
 *     (get_Porcentaje, get_version, a VT_BSTR result of Invoke) becomes the
 *     caller's, who frees it.
 *   - Boolean is the 16-bit VARIANT_BOOL, True being VARIANT_TRUE (-1);
 *     Integer is a 16-bit signed SHORT; Double is a C double.
 */

#ifndef QUILLORA_H
#define QUILLORA_H

#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define QUILLORA_EXPORT __attribute__((visibility("default")))
#define QUILLORA_MAYBE_UNUSED __attribute__((unused))
#else
#define QUILLORA_EXPORT
#define QUILLORA_MAYBE_UNUSED
#endif

/* ---- Base types ------------------------------------------------------- */

typedef int32_t HRESULT;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef uint32_t UINT;
typedef int32_t BOOL;
typedef uint32_t LCID;
typedef LONG DISPID;
typedef uint16_t VARTYPE;
typedef int16_t VARIANT_BOOL;
typedef char16_t OLECHAR;
typedef OLECHAR* BSTR;
typedef OLECHAR* LPOLESTR;

#define VARIANT_TRUE ((VARIANT_BOOL)-1)
#define VARIANT_FALSE ((VARIANT_BOOL)0)

typedef struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
} GUID;
typedef GUID IID;
typedef GUID CLSID;
typedef const GUID* REFGUID;
typedef const IID* REFIID;
typedef const CLSID* REFCLSID;

/* ---- HRESULT codes ---------------------------------------------------- */

#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)

#define S_OK ((HRESULT)0x00000000)
#define S_FALSE ((HRESULT)0x00000001)
#define E_NOTIMPL ((HRESULT)0x80004001u)
#define E_NOINTERFACE ((HRESULT)0x80004002u)
#define E_POINTER ((HRESULT)0x80004003u)
#define E_FAIL ((HRESULT)0x80004005u)
#define E_UNEXPECTED ((HRESULT)0x8000FFFFu)
#define E_OUTOFMEMORY ((HRESULT)0x8007000Eu)
#define E_INVALIDARG ((HRESULT)0x80070057u)
#define CLASS_E_NOAGGREGATION ((HRESULT)0x80040110u)
#define CLASS_E_CLASSNOTAVAILABLE ((HRESULT)0x80040111u)
#define SELFREG_E_TYPELIB ((HRESULT)0x80040200u)
#define SELFREG_E_CLASS ((HRESULT)0x80040201u)
#define RPC_E_WRONG_THREAD ((HRESULT)0x8001010Eu)
#define DISP_E_UNKNOWNINTERFACE ((HRESULT)0x80020001u)
#define DISP_E_MEMBERNOTFOUND ((HRESULT)0x80020003u)
#define DISP_E_PARAMNOTFOUND ((HRESULT)0x80020004u)
#define DISP_E_TYPEMISMATCH ((HRESULT)0x80020005u)
#define DISP_E_UNKNOWNNAME ((HRESULT)0x80020006u)
#define DISP_E_NONAMEDARGS ((HRESULT)0x80020007u)
#define DISP_E_BADVARTYPE ((HRESULT)0x80020008u)
#define DISP_E_EXCEPTION ((HRESULT)0x80020009u)
#define DISP_E_OVERFLOW ((HRESULT)0x8002000Au)
#define DISP_E_BADINDEX ((HRESULT)0x8002000Bu)
#define DISP_E_BADPARAMCOUNT ((HRESULT)0x8002000Eu)
#define DISP_E_PARAMNOTOPTIONAL ((HRESULT)0x8002000Fu)

/* ---- Identifiers ------------------------------------------------------ */

static const IID IID_NULL QUILLORA_MAYBE_UNUSED = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
static const IID IID_IUnknown QUILLORA_MAYBE_UNUSED = {
    0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
static const IID IID_IDispatch QUILLORA_MAYBE_UNUSED = {
    0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
static const IID IID_IClassFactory QUILLORA_MAYBE_UNUSED = {
    0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

/* The type library ImportadorVESK 1.0, "Importación de Artículos". */
static const GUID LIBID_ImportadorVESK QUILLORA_MAYBE_UNUSED = {
    0x8E18C333, 0x4F9B, 0x4D39, {0x91, 0x56, 0x28, 0xB0, 0xB3, 0xBF, 0x9E, 0x99}};
/* The control's default interface _ControlImportVesk (dual). */
static const IID IID__ControlImportVesk QUILLORA_MAYBE_UNUSED = {
    0xBDB6F507, 0x09CF, 0x4F61, {0xA7, 0x21, 0x85, 0x60, 0xDA, 0x5B, 0x9E, 0x77}};
/* The control's event interface __ControlImportVesk (no members; the control
 * raises no events). */
static const IID DIID___ControlImportVesk QUILLORA_MAYBE_UNUSED = {
    0xBDAE7A30, 0x1F74, 0x428A, {0xAE, 0xC4, 0xA7, 0x21, 0x62, 0xBD, 0xED, 0xDF}};
/* The class ControlImportVesk. */
static const CLSID CLSID_ControlImportVesk QUILLORA_MAYBE_UNUSED = {
    0xD643715A, 0x6AAD, 0x4167, {0xB7, 0xCC, 0x24, 0x74, 0x90, 0x43, 0x57, 0xB3}};

#define QUILLORA_PROGID "ImportadorVESK.ControlImportVesk"
/* The environment variable naming the registration record; without it the
 * record is $XDG_DATA_HOME/quillora/registry.txt (~/.local/share when
 * XDG_DATA_HOME is not set). */
#define QUILLORA_REGISTRY_ENV "QUILLORA_REGISTRY"

/* ---- Variants and dispatch parameters --------------------------------- */

enum VARENUM {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2, /* Integer, 16-bit */
    VT_I4 = 3, /* Long, 32-bit */
    VT_R4 = 4,
    VT_R8 = 5, /* Double */
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8, /* String */
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11, /* Boolean */
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_DECIMAL = 14,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_BYREF = 0x4000 /* or-ed into a type: the variant holds a pointer */
};

typedef struct IUnknown IUnknown;
typedef struct IDispatch IDispatch;
typedef struct ITypeInfo ITypeInfo; /* never handed out: no type information */

/* Gives the variant its usual size; no member uses a record. */
typedef struct VARIANT_RECORD {
    void* pvRecord;
    void* pRecInfo;
} VARIANT_RECORD;

typedef struct VARIANT {
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        int64_t llVal;
        LONG lVal;
        uint8_t bVal;
        SHORT iVal;
        float fltVal;
        double dblVal;
        VARIANT_BOOL boolVal;
        HRESULT scode;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        SHORT* piVal;
        LONG* plVal;
        double* pdblVal;
        VARIANT_BOOL* pboolVal;
        BSTR* pbstrVal;
        struct VARIANT* pvarVal;
        void* byref;
        VARIANT_RECORD brecVal;
    };
} VARIANT;
typedef VARIANT VARIANTARG;

/* Arguments of Invoke, the last argument first (rgvarg[0] is the last). */
typedef struct DISPPARAMS {
    VARIANTARG* rgvarg;
    DISPID* rgdispidNamedArgs;
    UINT cArgs;
    UINT cNamedArgs;
} DISPPARAMS;

/* Filled by Invoke when a member fails (DISP_E_EXCEPTION). The caller frees
 * the three strings. */
typedef struct EXCEPINFO {
    WORD wCode;
    WORD wReserved;
    BSTR bstrSource;
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    DWORD dwHelpContext;
    void* pvReserved;
    HRESULT (*pfnDeferredFillIn)(struct EXCEPINFO*);
    HRESULT scode;
} EXCEPINFO;

#define DISPATCH_METHOD 0x1
#define DISPATCH_PROPERTYGET 0x2
#define DISPATCH_PROPERTYPUT 0x4
#define DISPATCH_PROPERTYPUTREF 0x8

#define DISPID_UNKNOWN ((DISPID)-1)
#define DISPID_PROPERTYPUT ((DISPID)-3)

/* ---- IUnknown, IDispatch, IClassFactory ------------------------------- */

typedef struct IUnknownVtbl {
    HRESULT (*QueryInterface)(IUnknown* This, REFIID riid, void** ppvObject);
    ULONG (*AddRef)(IUnknown* This);
    ULONG (*Release)(IUnknown* This);
} IUnknownVtbl;
struct IUnknown {
    const IUnknownVtbl* lpVtbl;
};

typedef struct IDispatchVtbl {
    HRESULT (*QueryInterface)(IDispatch* This, REFIID riid, void** ppvObject);
    ULONG (*AddRef)(IDispatch* This);
    ULONG (*Release)(IDispatch* This);
    /* Always 0: the control hands out no type information. */
    HRESULT (*GetTypeInfoCount)(IDispatch* This, UINT* pctinfo);
    HRESULT (*GetTypeInfo)(IDispatch* This, UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo);
    /* rgszNames[0] a member's name, letter case aside; the others the names
     * of its arguments. Each is a plain NUL-ended string (an automation string
     * will do too). */
    HRESULT(*GetIDsOfNames)
    (IDispatch* This, REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId);
    HRESULT(*Invoke)
    (IDispatch* This, DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
     DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr);
} IDispatchVtbl;
struct IDispatch {
    const IDispatchVtbl* lpVtbl;
};

typedef struct IClassFactory IClassFactory;
typedef struct IClassFactoryVtbl {
    HRESULT (*QueryInterface)(IClassFactory* This, REFIID riid, void** ppvObject);
    ULONG (*AddRef)(IClassFactory* This);
    ULONG (*Release)(IClassFactory* This);
    /* pUnkOuter must be NULL (no aggregation). */
    HRESULT(*CreateInstance)
    (IClassFactory* This, IUnknown* pUnkOuter, REFIID riid, void** ppvObject);
    HRESULT (*LockServer)(IClassFactory* This, BOOL fLock);
} IClassFactoryVtbl;
struct IClassFactory {
    const IClassFactoryVtbl* lpVtbl;
};

/* ---- _ControlImportVesk ----------------------------------------------- */

/* The control's default interface: IUnknown, IDispatch, then its 30 members
 * in this order (the dispatch ids are 1 to 30 in the same order). Write-only
 * properties are put_Name, read-only properties get_Name with the result
 * behind the last pointer; the others are methods. */
typedef struct _ControlImportVesk _ControlImportVesk;
typedef struct _ControlImportVeskVtbl {
    HRESULT (*QueryInterface)(_ControlImportVesk* This, REFIID riid, void** ppvObject);
    ULONG (*AddRef)(_ControlImportVesk* This);
    ULONG (*Release)(_ControlImportVesk* This);
    HRESULT (*GetTypeInfoCount)(_ControlImportVesk* This, UINT* pctinfo);
    HRESULT (*GetTypeInfo)(_ControlImportVesk* This, UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo);
    HRESULT(*GetIDsOfNames)
    (_ControlImportVesk* This, REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
     DISPID* rgDispId);
    HRESULT(*Invoke)
    (_ControlImportVesk* This, DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
     DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr);

    /*  1 */ HRESULT (*put_RechazarPrecioCero)(_ControlImportVesk* This, VARIANT_BOOL* yes_or_not);
    /*  2 */ HRESULT (*put_FactorEuro)(_ControlImportVesk* This, double* Cantidad);
    /*  3 */ HRESULT (*put_MuestraMensajes)(_ControlImportVesk* This, VARIANT_BOOL* Msg);
    /*  4 */ HRESULT (*put_NumeroDecimales)(_ControlImportVesk* This, SHORT Numero);
    /*  5 */ HRESULT (*put_MostrarFormulario)(_ControlImportVesk* This, VARIANT_BOOL* si_o_no);
    /*  6 */ HRESULT (*put_Euros)(_ControlImportVesk* This, VARIANT_BOOL si_o_no);
    /*  7 */ HRESULT (*put_ActivarLog)(_ControlImportVesk* This, VARIANT_BOOL* yes_or_not);
    /*  8 */ HRESULT (*put_No_modWGH)(_ControlImportVesk* This, VARIANT_BOOL verdadero);
    /*  9 */ HRESULT (*put_Supermercado)(_ControlImportVesk* This, BSTR Cliente);
    /* 10 */ HRESULT (*put_FamVacuno)(_ControlImportVesk* This, BSTR VacunoFamily);
    /* 11 */ HRESULT (*put_EtiquetaEspecial)(_ControlImportVesk* This, BSTR EtiquetaVacuno);
    /* 12 */ HRESULT (*put_PathJWR)(_ControlImportVesk* This, BSTR fimport);
    /* 13 */ HRESULT (*put_PathFile)(_ControlImportVesk* This, BSTR fimport);
    /* 14 */ HRESULT (*put_PathBase)(_ControlImportVesk* This, BSTR sPath);
    /* 15 */ HRESULT (*put_Fichero)(_ControlImportVesk* This, BSTR fimport);
    /* 16 */ HRESULT (*put_activarX7COD)(_ControlImportVesk* This, SHORT estado);
    /* 17 */ HRESULT (*get_Porcentaje)(_ControlImportVesk* This, BSTR* result);
    /* 18 */ HRESULT (*get_Exito)(_ControlImportVesk* This, SHORT* result);
    /* 19 */ HRESULT (*get_version)(_ControlImportVesk* This, BSTR* result);
    /* 20 */ HRESULT (*configurar)(_ControlImportVesk* This);
    /* 21 */ HRESULT (*importar)(_ControlImportVesk* This);
    /* 22 */ HRESULT (*ImportarFichaVacuno)(_ControlImportVesk* This);
    /* 23 */ HRESULT (*ImportarTramos)(_ControlImportVesk* This);
    /* 24 */ HRESULT (*CancelarImportacion)(_ControlImportVesk* This);
    /* 25 */ HRESULT (*Importar_Background)(_ControlImportVesk* This, BSTR MiFichero);
    /* 26 */ HRESULT (*LblProgreso_Click)(_ControlImportVesk* This);
    /* 27 */ HRESULT (*put_Idioma)(_ControlImportVesk* This, SHORT* Lengua);
    /* 28 */ HRESULT (*put_FamFijas)(_ControlImportVesk* This, VARIANT_BOOL* bFijas);
    /* 29 */ HRESULT (*put_SubFijas)(_ControlImportVesk* This, VARIANT_BOOL* bFijas);
    /* 30 */ HRESULT (*UserControl_Terminate)(_ControlImportVesk* This);
} _ControlImportVeskVtbl;
struct _ControlImportVesk {
    const _ControlImportVeskVtbl* lpVtbl;
};

/* ---- Exports of the library ------------------------------------------- */

/* The class object of CLSID_ControlImportVesk (riid IID_IClassFactory or
 * IID_IUnknown); CLASS_E_CLASSNOTAVAILABLE for any other class. */
QUILLORA_EXPORT HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv);
/* S_OK when no control is alive and no server lock is held, else S_FALSE. */
QUILLORA_EXPORT HRESULT DllCanUnloadNow(void);
/* Writes the class, its ProgID, its interfaces and its type library into the
 * registration record, with this library's full path. */
QUILLORA_EXPORT HRESULT DllRegisterServer(void);
/* Removes this library's entries from the registration record. */
QUILLORA_EXPORT HRESULT DllUnregisterServer(void);

/* A new automation string holding the NUL-ended text; NULL for NULL. */
QUILLORA_EXPORT BSTR SysAllocString(const OLECHAR* psz);
/* A new automation string of `ui` characters copied from `strIn` (all zero
 * when strIn is NULL), followed by a NUL. */
QUILLORA_EXPORT BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui);
/* The number of characters; 0 for NULL. */
QUILLORA_EXPORT UINT SysStringLen(BSTR bstr);
/* Frees an automation string; NULL is ignored. */
QUILLORA_EXPORT void SysFreeString(BSTR bstr);

/* The calling thread's message queue, which the control processes while an
 * import runs (in the wait step between lines) and in its modal windows, as
 * a window system's queue would be. A host without a window system of its
 * own reaches a running import this way: a timer whose procedure calls, say,
 * CancelarImportacion runs inside the import, on the control's thread.
 * QuilloraSetTimer starts a timer that calls proc(context) every
 * `milliseconds` whenever the thread's messages are processed; it answers the
 * timer's id, never 0 (0 when proc is NULL). The procedure must not unwind
 * (no C++ exception may leave it). QuilloraKillTimer stops a timer of the
 * calling thread; an unknown id is ignored. */
typedef void (*QUILLORA_TIMERPROC)(void* context);
QUILLORA_EXPORT UINT QuilloraSetTimer(UINT milliseconds, QUILLORA_TIMERPROC proc, void* context);
QUILLORA_EXPORT void QuilloraKillTimer(UINT id);

/* The control's face for a host with Qt windows: the label LblProgreso (dark
 * blue, cyan text, no caption) drawn as a child widget filling `parent`, the
 * host's QWidget*, and added to its layout (or to a new one). On success
 * *face (when not NULL) is the face's QWidget*, which the control owns and
 * destroys with itself. Call it on the control's thread, which must be the
 * thread of the process's QApplication. E_NOTIMPL when the library draws no
 * windows there (no display: the control stays headless), E_POINTER without
 * a control or a parent, RPC_E_WRONG_THREAD from another thread. */
QUILLORA_EXPORT HRESULT QuilloraEmbedFace(_ControlImportVesk* control, void* parent, void** face);

/* Types of the exports, for dlsym. */
typedef HRESULT (*PFN_DllGetClassObject)(REFCLSID, REFIID, void**);
typedef HRESULT (*PFN_DllCanUnloadNow)(void);
typedef HRESULT (*PFN_DllRegisterServer)(void);
typedef HRESULT (*PFN_DllUnregisterServer)(void);
typedef BSTR (*PFN_SysAllocString)(const OLECHAR*);
typedef BSTR (*PFN_SysAllocStringLen)(const OLECHAR*, UINT);
typedef UINT (*PFN_SysStringLen)(BSTR);
typedef void (*PFN_SysFreeString)(BSTR);
typedef UINT (*PFN_QuilloraSetTimer)(UINT, QUILLORA_TIMERPROC, void*);
typedef void (*PFN_QuilloraKillTimer)(UINT);
typedef HRESULT (*PFN_QuilloraEmbedFace)(_ControlImportVesk*, void*, void**);

#ifdef __cplusplus
}
#endif

#endif /* QUILLORA_H */
