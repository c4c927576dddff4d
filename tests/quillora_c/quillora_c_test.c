/*
 * The control as a C host sees it: the library loaded with dlopen, the class
 * object, QueryInterface, reference counts, members through the vtable and
 * through dispatch, and everything released again. Includes nothing of the
 * project but Quillora.h and the C hosts' helpers.
 *
 * Usage: quillora_c_test LIBRARY TEMPORARY-FOLDER
 */

#include <stdio.h>
#include <string.h>

#include "import_control/Quillora.h"
#include "tests/quillora_c/AnfitrionC.h"

/* Counts failed checks. CHECK reports and counts a failure but lets the run go on, so one run
   shows every failing check. */
static int fallos = 0;

/* The do/while(0) wrapper makes the macro a single statement, usable after an if without braces. */
#define CHECK(cond)                                                            \
    do {                                                                       \
        if (!(cond)) {                                                         \
            fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #cond); \
            ++fallos;                                                          \
        }                                                                      \
    } while (0)

/* These two are looked up in main, unlike the pair CargarBiblioteca already loads. */
static PFN_SysAllocString pSysAllocString;
static PFN_SysStringLen pSysStringLen;

/* True when the automation string holds exactly the ASCII text. */
static int Igual(BSTR s, const char* texto) {
    /* The strings match only when the lengths agree, every unit equals its ASCII byte, and the
       unit after the last one is the terminator. */
    size_t n = strlen(texto);
    if (pSysStringLen(s) != n) {
        return 0;
    }
    for (size_t i = 0; i < n; ++i) {
        if (s[i] != (OLECHAR)(unsigned char)texto[i]) {
            return 0;
        }
    }
    return s[n] == 0;
}

static void ProbarCadenas(void) {
    static const OLECHAR hola[] = {'h', 'o', 'l', 'a', 0};
    BSTR s = pSysAllocString(hola);
    CHECK(s != NULL && pSysStringLen(s) == 4 && s[4] == 0 && s[0] == 'h');
    pSysFreeString(s);
    /* With a null source, SysAllocStringLen still gives 3 units, here expected to be zero, plus
       the terminator at index 3. */
    BSTR vacia = pSysAllocStringLen(NULL, 3);
    CHECK(vacia != NULL && pSysStringLen(vacia) == 3 && vacia[0] == 0 && vacia[3] == 0);
    pSysFreeString(vacia);
    /* Null input gives no string and a length of 0, and freeing null is accepted. */
    CHECK(pSysAllocString(NULL) == NULL);
    CHECK(pSysStringLen(NULL) == 0);
    pSysFreeString(NULL);
}

static DISPID Id(_ControlImportVesk* c, const char* nombre) {
    /* The name is freed right after the lookup, and any failure maps to DISPID_UNKNOWN whatever
       the call left in `id`. */
    BSTR n = Cadena(nombre);
    LPOLESTR nombres[1] = {n};
    DISPID id = 12345;
    HRESULT hr = c->lpVtbl->GetIDsOfNames(c, &IID_NULL, nombres, 1, 0, &id);
    pSysFreeString(n);
    return SUCCEEDED(hr) ? id : DISPID_UNKNOWN;
}

/* Invoke with at most one argument. */
static HRESULT Invocar(_ControlImportVesk* c, DISPID id, WORD banderas, VARIANT* argumento,
                       VARIANT* resultado, UINT* errorArgumento) {
    /* Only a plain property put names its one argument DISPID_PROPERTYPUT; `poner` lives on this
       frame until Invoke returns. */
    DISPID poner = DISPID_PROPERTYPUT;
    DISPPARAMS p = {argumento, NULL, argumento != NULL ? 1u : 0u, 0};
    if (banderas == DISPATCH_PROPERTYPUT) {
        p.rgdispidNamedArgs = &poner;
        p.cNamedArgs = 1;
    }
    /* The record is zeroed, so the three frees below free null strings when Invoke filled nothing
       in. */
    EXCEPINFO excepcion;
    memset(&excepcion, 0, sizeof excepcion);
    HRESULT hr =
        c->lpVtbl->Invoke(c, id, &IID_NULL, 0, banderas, &p, resultado, &excepcion, errorArgumento);
    pSysFreeString(excepcion.bstrSource);
    pSysFreeString(excepcion.bstrDescription);
    pSysFreeString(excepcion.bstrHelpFile);
    return hr;
}

static void ProbarInterfaces(_ControlImportVesk* c) {
    void* p = NULL;
    /* QueryInterface hands back the same pointer for IUnknown, IDispatch and the control's own
       interface, adding a reference each time; each Release back to 1 takes that reference away. */
    CHECK(c->lpVtbl->QueryInterface(c, &IID_IUnknown, &p) == S_OK && p == c);
    CHECK(((IUnknown*)p)->lpVtbl->Release((IUnknown*)p) == 1);
    CHECK(c->lpVtbl->QueryInterface(c, &IID_IDispatch, &p) == S_OK && p == c);
    CHECK(((IDispatch*)p)->lpVtbl->Release((IDispatch*)p) == 1);
    CHECK(c->lpVtbl->QueryInterface(c, &IID__ControlImportVesk, &p) == S_OK && p == c);
    CHECK(c->lpVtbl->Release(c) == 1);

    /* The event interface, the factory interface, the class and library ids, and IID_NULL are not
       offered. Each must answer E_NOINTERFACE and null the pointer, which is preset to 1. */
    const IID* ajenas[] = {&DIID___ControlImportVesk, &IID_IClassFactory, &CLSID_ControlImportVesk,
                           &LIBID_ImportadorVESK, &IID_NULL};
    for (size_t i = 0; i < sizeof ajenas / sizeof ajenas[0]; ++i) {
        p = (void*)1;
        CHECK(c->lpVtbl->QueryInterface(c, ajenas[i], &p) == E_NOINTERFACE && p == NULL);
    }
    /* The count starts at 1, the reference the host got from CreateInstance. */
    CHECK(c->lpVtbl->AddRef(c) == 2);
    CHECK(c->lpVtbl->AddRef(c) == 3);
    CHECK(c->lpVtbl->Release(c) == 2);
    CHECK(c->lpVtbl->Release(c) == 1);
}

static void ProbarVtable(_ControlImportVesk* c, const char* carpeta) {
    BSTR texto = NULL;
    /* A new control reads version "1.4.9", Exito 4 and Porcentaje "0", and the caller frees each
       returned string. */
    CHECK(c->lpVtbl->get_version(c, &texto) == S_OK && Igual(texto, "1.4.9"));
    pSysFreeString(texto);
    SHORT exito = 0;
    CHECK(c->lpVtbl->get_Exito(c, &exito) == S_OK && exito == 4);
    CHECK(c->lpVtbl->get_Porcentaje(c, &texto) == S_OK && Igual(texto, "0"));
    pSysFreeString(texto);

    BSTR ruta = Cadena(carpeta);
    CHECK(c->lpVtbl->put_PathJWR(c, ruta) == S_OK);
    pSysFreeString(ruta);
    SHORT lengua = 2001;
    VARIANT_BOOL si = VARIANT_TRUE;
    double factor = 1.5;
    /* put_Idioma takes its value by pointer and leaves the caller's 2001 as it was. */
    CHECK(c->lpVtbl->put_Idioma(c, &lengua) == S_OK && lengua == 2001);
    CHECK(c->lpVtbl->put_MuestraMensajes(c, &si) == S_OK);
    CHECK(c->lpVtbl->put_FactorEuro(c, &factor) == S_OK);
    CHECK(c->lpVtbl->put_NumeroDecimales(c, 2) == S_OK);
    CHECK(c->lpVtbl->put_Euros(c, VARIANT_FALSE) == S_OK);
    /* A null string is accepted as a value. */
    CHECK(c->lpVtbl->put_Supermercado(c, NULL) == S_OK);
    CHECK(c->lpVtbl->LblProgreso_Click(c) == S_OK);
    /* Null pointers, whether in or out, answer E_POINTER. */
    CHECK(c->lpVtbl->put_Idioma(c, NULL) == E_POINTER);
    CHECK(c->lpVtbl->get_Exito(c, NULL) == E_POINTER);
}

static void ProbarDespacho(_ControlImportVesk* c) {
    UINT cuenta = 9;
    CHECK(c->lpVtbl->GetTypeInfoCount(c, &cuenta) == S_OK && cuenta == 0);
    /* Name lookup ignores letter case. */
    CHECK(Id(c, "Exito") == 18 && Id(c, "EXITO") == 18 && Id(c, "exito") == 18);
    CHECK(Id(c, "importar_background") == 25 && Id(c, "UserControl_Terminate") == 30);
    CHECK(Id(c, "NoSuchMember") == DISPID_UNKNOWN);

    VARIANT resultado;
    memset(&resultado, 0, sizeof resultado);
    /* A property get needs no arguments and fills `resultado`. The string member 19 returns
       belongs to the caller and is freed here. */
    CHECK(Invocar(c, 18, DISPATCH_PROPERTYGET, NULL, &resultado, NULL) == S_OK);
    CHECK(resultado.vt == VT_I2 && resultado.iVal == 4);
    CHECK(Invocar(c, 19, DISPATCH_PROPERTYGET | DISPATCH_METHOD, NULL, &resultado, NULL) == S_OK);
    CHECK(resultado.vt == VT_BSTR && Igual(resultado.bstrVal, "1.4.9"));
    pSysFreeString(resultado.bstrVal);

    VARIANT argumento;
    memset(&argumento, 0, sizeof argumento);
    UINT errorArgumento = 99;
    argumento.vt = VT_BSTR;
    /* "3" converts for Integer member 4, while "three" does not, and the bad argument is reported
       as index 0. */
    argumento.bstrVal = Cadena("3");
    CHECK(Invocar(c, 4, DISPATCH_PROPERTYPUT, &argumento, NULL, NULL) == S_OK);
    pSysFreeString(argumento.bstrVal);
    argumento.bstrVal = Cadena("three");
    CHECK(Invocar(c, 4, DISPATCH_PROPERTYPUT, &argumento, NULL, &errorArgumento) ==
          DISP_E_TYPEMISMATCH);
    CHECK(errorArgumento == 0);
    pSysFreeString(argumento.bstrVal);

    argumento.vt = VT_I4;
    /* 40000 is above 32767, the top of the Integer member. */
    argumento.lVal = 40000;
    CHECK(Invocar(c, 4, DISPATCH_PROPERTYPUT, &argumento, NULL, &errorArgumento) ==
          DISP_E_OVERFLOW);
    SHORT lengua = 1000;
    argumento.vt = VT_I2 | VT_BYREF;
    argumento.piVal = &lengua;
    CHECK(Invocar(c, 27, DISPATCH_PROPERTYPUT, &argumento, NULL, NULL) == S_OK);
    argumento.vt = VT_R8;
    argumento.dblVal = 1.0;
    /* Member 26 takes no argument: with one it answers DISP_E_BADPARAMCOUNT, and with none it
       answers S_OK. */
    CHECK(Invocar(c, 26, DISPATCH_METHOD, &argumento, NULL, NULL) == DISP_E_BADPARAMCOUNT);
    CHECK(Invocar(c, 18, DISPATCH_PROPERTYPUT, &argumento, NULL, NULL) == DISP_E_MEMBERNOTFOUND);
    CHECK(Invocar(c, 4, DISPATCH_PROPERTYGET, NULL, &resultado, NULL) == DISP_E_MEMBERNOTFOUND);
    CHECK(Invocar(c, 31, DISPATCH_METHOD, NULL, NULL, NULL) == DISP_E_MEMBERNOTFOUND);
    CHECK(Invocar(c, 26, DISPATCH_METHOD, NULL, NULL, NULL) == S_OK);

    /* A riid other than IID_NULL is refused with DISP_E_UNKNOWNINTERFACE. */
    DISPPARAMS vacios = {NULL, NULL, 0, 0};
    CHECK(c->lpVtbl->Invoke(c, 18, &IID_IUnknown, 0, DISPATCH_PROPERTYGET, &vacios, &resultado,
                            NULL, NULL) == DISP_E_UNKNOWNINTERFACE);
}

int main(int argc, char** argv) {
    /* Wrong usage exits with 2; a load failure or any failed check exits with 1. */
    if (argc != 3) {
        fprintf(stderr, "usage: %s LIBRARY TEMPORARY-FOLDER\n", argv[0]);
        return 2;
    }
    void* biblioteca = CargarBiblioteca(argv[1]);
    if (biblioteca == NULL) {
        return 1;
    }
    PFN_DllGetClassObject pDllGetClassObject = NULL;
    PFN_DllCanUnloadNow pDllCanUnloadNow = NULL;
    PFN_DllRegisterServer pDllRegisterServer = NULL;
    PFN_DllUnregisterServer pDllUnregisterServer = NULL;
    /* Simbolo ends the program when any of these exports is missing. */
    Simbolo(biblioteca, "DllGetClassObject", &pDllGetClassObject);
    Simbolo(biblioteca, "DllCanUnloadNow", &pDllCanUnloadNow);
    Simbolo(biblioteca, "DllRegisterServer", &pDllRegisterServer);
    Simbolo(biblioteca, "DllUnregisterServer", &pDllUnregisterServer);
    Simbolo(biblioteca, "SysAllocString", &pSysAllocString);
    Simbolo(biblioteca, "SysStringLen", &pSysStringLen);

    ProbarCadenas();
    /* No object exists yet, so the library reports that it can be unloaded. */
    CHECK(pDllCanUnloadNow() == S_OK);

    IClassFactory* fabrica = NULL;
    void* nada = (void*)1;
    /* A class id the library does not serve is refused, and the out pointer, preset to 1, is
       nulled. */
    CHECK(pDllGetClassObject(&IID__ControlImportVesk, &IID_IClassFactory, &nada) ==
              CLASS_E_CLASSNOTAVAILABLE &&
          nada == NULL);
    CHECK(pDllGetClassObject(&CLSID_ControlImportVesk, &IID_IClassFactory, (void**)&fabrica) ==
          S_OK);
    if (fabrica == NULL) {
        return 1;
    }
    /* While the factory is alive, the library does not unload. */
    CHECK(pDllCanUnloadNow() == S_FALSE);
    CHECK(fabrica->lpVtbl->QueryInterface(fabrica, &IID__ControlImportVesk, &nada) ==
          E_NOINTERFACE);

    _ControlImportVesk* control = NULL;
    /* Passing an outer object asks for aggregation, which the factory refuses. */
    CHECK(fabrica->lpVtbl->CreateInstance(fabrica, (IUnknown*)fabrica, &IID__ControlImportVesk,
                                          (void**)&control) == CLASS_E_NOAGGREGATION);
    CHECK(fabrica->lpVtbl->CreateInstance(fabrica, NULL, &IID__ControlImportVesk,
                                          (void**)&control) == S_OK);
    /* The factory's last reference goes here; the control still holds the library, as the next
       check shows. */
    CHECK(fabrica->lpVtbl->Release(fabrica) == 0);
    if (control == NULL) {
        return 1;
    }
    CHECK(pDllCanUnloadNow() == S_FALSE);

    ProbarInterfaces(control);
    ProbarVtable(control, argv[2]);
    ProbarDespacho(control);

    /* Releasing the control's last reference leaves no objects, so the library reports it can
       unload before it is closed. */
    CHECK(control->lpVtbl->Release(control) == 0);
    CHECK(pDllCanUnloadNow() == S_OK);
    dlclose(biblioteca);
    if (fallos != 0) {
        fprintf(stderr, "%d checks failed\n", fallos);
        return 1;
    }
    puts("all checks passed");
    return 0;
}
