#pragma once

// Variants at the dispatch edge: coercion of an argument to the type a member
// takes (the usual automation conversions) and a variant this code owns.

#include <cstdint>

#include "import_control/Quillora.h"

namespace quillora {

// A variant whose string, if it holds one, is freed when it goes.
class Variante {
  public:
    Variante() : v_{} {}
    ~Variante() { Limpiar(); }
    Variante(const Variante&) = delete;
    Variante& operator=(const Variante&) = delete;

    VARIANT& operator*() { return v_; }
    const VARIANT& operator*() const { return v_; }
    VARIANT* operator->() { return &v_; }
    void Limpiar();

  private:
    VARIANT v_;
};

// Frees what a variant owns (its string) and leaves it VT_EMPTY.
void LimpiarVariante(VARIANT& v);

// Converts `origen` (any of VT_EMPTY, VT_I2, VT_I4, VT_R8, VT_BOOL, VT_BSTR,
// by value or by reference, or a VT_VARIANT by reference to one of them) to
// `destino` (VT_I2, VT_R8, VT_BOOL or VT_BSTR) into `resultado`:
//   numbers between each other, a Double rounded to the nearest Integer with
//   halves to even; a Boolean as -1 or 0; any number but 0 as True;
//   a String read as a decimal number ("." the decimal point), for a Boolean
//   also "True" or "False" in any letter case; to a String, a number in plain
//   decimal and a Boolean as "True" or "False"; VT_EMPTY as 0, False or "".
// Answers S_OK, DISP_E_OVERFLOW (out of range), DISP_E_TYPEMISMATCH (no such
// conversion or not a number), DISP_E_PARAMNOTOPTIONAL (a missing argument),
// DISP_E_BADVARTYPE (no variant type) or E_OUTOFMEMORY.
HRESULT Coaccionar(const VARIANT& origen, VARTYPE destino, Variante& resultado);

}  // namespace quillora
