/*
 * A host that loads the library by the name it is given, relative to its
 * working folder or found through LD_LIBRARY_PATH, then moves to another
 * working folder and runs one unattended import. The application folder, and
 * with it the result file, must still be the library's folder. Includes
 * nothing of the project but Quillora.h and the C hosts' helpers.
 *
 * Usage: quillora_relativa LIBRARY FOLDER PATHBASE PATHJWR PATHFILE FILE
 * (FOLDER is the working folder moved to; the texts are ASCII). Exits with 0
 * when every call succeeded and Exito read 0.
 */

#include <stdio.h>
#include <unistd.h>

#include "import_control/Quillora.h"
#include "tests/quillora_c/AnfitrionC.h"

typedef HRESULT (*PonerTexto)(_ControlImportVesk*, BSTR);

static HRESULT Poner(_ControlImportVesk* c, PonerTexto miembro, const char* texto) {
    BSTR s = Cadena(texto);
    HRESULT hr = miembro(c, s);
    pSysFreeString(s);
    return hr;
}

static int Importar(_ControlImportVesk* c, char** argv) {
    VARIANT_BOOL no = VARIANT_FALSE;
    SHORT exito = -1;
    if (c->lpVtbl->put_MuestraMensajes(c, &no) != S_OK ||
        Poner(c, c->lpVtbl->put_PathBase, argv[3]) != S_OK ||
        Poner(c, c->lpVtbl->put_PathJWR, argv[4]) != S_OK ||
        Poner(c, c->lpVtbl->put_PathFile, argv[5]) != S_OK ||
        Poner(c, c->lpVtbl->Importar_Background, argv[6]) != S_OK ||
        c->lpVtbl->get_Exito(c, &exito) != S_OK) {
        fprintf(stderr, "a member of the control failed\n");
        return 1;
    }
    if (exito != 0) {
        fprintf(stderr, "Exito read %d\n", exito);
        return 1;
    }
    return 0;
}

int main(int argc, char** argv) {
    if (argc != 7) {
        fprintf(stderr, "usage: %s LIBRARY FOLDER PATHBASE PATHJWR PATHFILE FILE\n", argv[0]);
        return 2;
    }
    void* biblioteca = CargarBiblioteca(argv[1]);
    if (biblioteca == NULL) {
        return 1;
    }
    if (chdir(argv[2]) != 0) {
        perror(argv[2]);
        return 1;
    }
    PFN_DllGetClassObject pDllGetClassObject = NULL;
    Simbolo(biblioteca, "DllGetClassObject", &pDllGetClassObject);

    IClassFactory* fabrica = NULL;
    _ControlImportVesk* control = NULL;
    if (pDllGetClassObject(&CLSID_ControlImportVesk, &IID_IClassFactory, (void**)&fabrica) !=
            S_OK ||
        fabrica->lpVtbl->CreateInstance(fabrica, NULL, &IID__ControlImportVesk, (void**)&control) !=
            S_OK) {
        fprintf(stderr, "no control was created\n");
        return 1;
    }
    fabrica->lpVtbl->Release(fabrica);
    int codigo = Importar(control, argv);
    control->lpVtbl->Release(control);
    dlclose(biblioteca);
    return codigo;
}
