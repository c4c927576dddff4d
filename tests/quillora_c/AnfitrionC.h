/*
 * What the tests' C hosts share: the library loaded and its exports looked
 * up, and automation strings made from ASCII text. Includes nothing of the
 * project but Quillora.h.
 */
#pragma once

#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "import_control/Quillora.h"

static PFN_SysAllocStringLen pSysAllocStringLen;
static PFN_SysFreeString pSysFreeString;

/* Looks up an export into the function pointer at `funcion` (POSIX lets a
 * function's address pass through dlsym's object pointer); a missing one
 * ends the program. */
static void Simbolo(void* biblioteca, const char* nombre, void* funcion) {
    void* s = dlsym(biblioteca, nombre);
    if (s == NULL) {
        fprintf(stderr, "missing export %s\n", nombre);
        exit(1);
    }
    memcpy(funcion, &s, sizeof s);
}

/* The library loaded by `nombre` as dlopen takes it, with the exports that
 * make and free automation strings looked up; NULL, after saying why, when it
 * cannot be loaded. */
static void* CargarBiblioteca(const char* nombre) {
    void* biblioteca = dlopen(nombre, RTLD_NOW | RTLD_LOCAL);
    if (biblioteca == NULL) {
        fprintf(stderr, "%s\n", dlerror());
        return NULL;
    }
    Simbolo(biblioteca, "SysAllocStringLen", &pSysAllocStringLen);
    Simbolo(biblioteca, "SysFreeString", &pSysFreeString);
    return biblioteca;
}

/* An automation string from ASCII text. */
static BSTR Cadena(const char* texto) {
    size_t n = strlen(texto);
    BSTR s = pSysAllocStringLen(NULL, (UINT)n);
    for (size_t i = 0; i < n; ++i) {
        s[i] = (OLECHAR)(unsigned char)texto[i];
    }
    return s;
}
