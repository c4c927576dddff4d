// Dispatch: member names to ids letter case aside, Invoke through the
// object's own vtable, argument coercions and the standard DISP_E codes.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "import_control/com/ControlObject.h"
#include "import_control/com/TypeLibrary.h"
#include "import_control/com/Variant.h"
#include "import_engine/VarPublics.h"
#include "tests/quillora/ControlPrueba.h"

namespace pruebas_quillora {
namespace {

using quillora::Variante;

class Despacho : public ControlPrueba {
  protected:
    // Ids of the names, and the answer.
    HRESULT Ids(const std::vector<std::string>& nombres, std::vector<DISPID>& ids) {
        // `cadenas` owns the converted names for the whole call. `punteros` holds borrowed
        // pointers into them, in the same order as `nombres`, because GetIDsOfNames takes an array
        // of plain string pointers.
        std::vector<quillora::Cadena> cadenas;
        std::vector<LPOLESTR> punteros;
        for (const std::string& n : nombres) {
            cadenas.push_back(Texto(n));
            punteros.push_back(cadenas.back().get());
        }
        // Every slot starts at 12345, so a check can tell the slots the lookup wrote (an id or
        // DISPID_UNKNOWN) from the ones it left alone.
        ids.assign(nombres.size(), 12345);
        return c->lpVtbl->GetIDsOfNames(c.get(), &IID_NULL, punteros.data(),
                                        static_cast<UINT>(punteros.size()), 0, ids.data());
    }

    // `argumentos` and `nombrados` are taken by value, so the DISPPARAMS built below points into
    // this call's own copies, which live until Invoke returns.
    HRESULT Invocar(DISPID id, WORD banderas, std::vector<VARIANT> argumentos,
                    std::vector<DISPID> nombrados = {}) {
        DISPPARAMS p{argumentos.data(), nombrados.data(), static_cast<UINT>(argumentos.size()),
                     static_cast<UINT>(nombrados.size())};
        // The previous call's exception strings are freed, errorArgumento gets its sentinel 99
        // back and the previous result is cleared, so each check sees only what this Invoke wrote.
        LimpiarExcepcion();
        errorArgumento = 99;
        resultado.Limpiar();
        return c->lpVtbl->Invoke(c.get(), id, &IID_NULL, 0, banderas, &p, &*resultado, &excepcion,
                                 &errorArgumento);
    }

    HRESULT Poner(DISPID id, VARIANT valor) {
        // A property put passes its value as one argument named DISPID_PROPERTYPUT, as automation
        // callers do.
        return Invocar(id, DISPATCH_PROPERTYPUT, {valor}, {DISPID_PROPERTYPUT});
    }

    void LimpiarExcepcion() {
        // The strings a failing Invoke left in the exception record are freed before the record is
        // zeroed; zeroing first would lose them.
        SysFreeString(excepcion.bstrSource);
        SysFreeString(excepcion.bstrDescription);
        SysFreeString(excepcion.bstrHelpFile);
        excepcion = EXCEPINFO{};
    }

    void SetUp() override {
        ControlPrueba::SetUp();
        // The base fixture is set up before the control is created. TearDown works in reverse: it
        // frees the exception strings and result, releases the control, then tears down the base.
        c = CrearControl();
    }

    void TearDown() override {
        LimpiarExcepcion();
        resultado.Limpiar();
        c.Soltar();
        ControlPrueba::TearDown();
    }

    Referencia c;
    Variante resultado;
    EXCEPINFO excepcion{};
    UINT errorArgumento = 99;
};

// Gives a zeroed VARIANT with only its type set, used as a bare argument or as the base for Con.
VARIANT De(VARTYPE vt) {
    VARIANT v{};
    v.vt = vt;
    return v;
}
// A variant of type `vt` holding `x` in its member `campo`.
template <typename T>
VARIANT Con(VARTYPE vt, T VARIANT::*campo, T x) {
    // `campo` is a pointer to member, so one template fills iVal, lVal, dblVal or boolVal to match
    // `vt`.
    VARIANT v = De(vt);
    v.*campo = x;
    return v;
}
VARIANT I2(SHORT x) {
    return Con(VT_I2, &VARIANT::iVal, x);
}
VARIANT I4(LONG x) {
    return Con(VT_I4, &VARIANT::lVal, x);
}
VARIANT R8(double x) {
    return Con(VT_R8, &VARIANT::dblVal, x);
}
VARIANT Bool(VARIANT_BOOL x) {
    return Con(VT_BOOL, &VARIANT::boolVal, x);
}

TEST_F(Despacho, NamesAreFoundWhateverTheirLetterCase) {
    std::vector<DISPID> ids;
    // Each known member name is upper-cased letter by letter; the cast to unsigned char keeps
    // toupper defined for bytes above 127.
    for (const quillora::Miembro& m : quillora::kMiembros) {
        std::string mayusculas;
        for (const char letra : m.nombre)
            mayusculas += static_cast<char>(std::toupper(static_cast<unsigned char>(letra)));
        ASSERT_EQ(Ids({mayusculas}, ids), S_OK) << m.nombre;
        EXPECT_EQ(ids[0], m.id);
    }
    // The names after the first are the member's argument names: "mifichero" resolves to 0 as an
    // argument of member 25.
    EXPECT_EQ(Ids({"importar_BACKGROUND", "mifichero"}, ids), S_OK);
    EXPECT_EQ(ids, (std::vector<DISPID>{25, 0}));
    // "Fichero" is no argument of member 25, so the call answers DISP_E_UNKNOWNNAME. It still
    // fills in the member's id and marks only the unknown name with DISPID_UNKNOWN.
    EXPECT_EQ(Ids({"Importar_Background", "Fichero"}, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids, (std::vector<DISPID>{25, DISPID_UNKNOWN}));
    EXPECT_EQ(Ids({"Importarr"}, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], DISPID_UNKNOWN);
}

// Names are plain NUL-ended strings, not automation strings: what lies before
// them (here what would read as a length of one character) is not theirs.
TEST_F(Despacho, NamesArePlainStringsEndedByANul) {
    // alignas(4) puts the two leading units where an automation string keeps its length. Each name
    // is passed from its third unit, so a lookup that trusted that length would see only "E" and
    // fail.
    alignas(4) char16_t exito[] = {2, 0, u'E', u'x', u'i', u't', u'o', 0};
    alignas(4) char16_t argumento[] = {2,    0,    u'M', u'i', u'F', u'i',
                                       u'c', u'h', u'e', u'r', u'o', 0};
    alignas(4) char16_t metodo[] = {2,    0,    u'I', u'm', u'p', u'o', u'r', u't',
                                    u'a', u'r', u'_', u'B', u'a', u'c', u'k', u'g',
                                    u'r', u'o', u'u', u'n', u'd', 0};
    LPOLESTR uno[] = {exito + 2};
    DISPID id = 12345;
    EXPECT_EQ(c->lpVtbl->GetIDsOfNames(c.get(), &IID_NULL, uno, 1, 0, &id), S_OK);
    EXPECT_EQ(id, 18);
    LPOLESTR dos[] = {metodo + 2, argumento + 2};
    DISPID ids[2] = {12345, 12345};
    EXPECT_EQ(c->lpVtbl->GetIDsOfNames(c.get(), &IID_NULL, dos, 2, 0, ids), S_OK);
    EXPECT_EQ(ids[0], 25);
    EXPECT_EQ(ids[1], 0);
}

TEST_F(Despacho, ArgumentsAreCoercedToTheMembersTypes) {
    // NumeroDecimales (4, Integer), FactorEuro (2, Double), Euros (6,
    // Boolean), PathBase (14, String).
    const quillora::Cadena tres = Texto(" 3 ");
    // The Cadena objects own the strings for the whole test; `cadena` only borrows each one in
    // turn, so nothing in it needs freeing.
    const quillora::Cadena verdadero = Texto("true");
    const quillora::Cadena decimal = Texto("2.5");
    VARIANT cadena = De(VT_BSTR);
    cadena.bstrVal = tres.get();
    // " 3 ", with blanks around it, still converts to 3 for the Integer member.
    ASSERT_EQ(Poner(4, cadena), S_OK);
    EXPECT_EQ(estado.NumeroDecimales, 3);
    ASSERT_EQ(Poner(4, R8(2.5)), S_OK);
    EXPECT_EQ(estado.NumeroDecimales, 2);  // halves to even
    ASSERT_EQ(Poner(4, Bool(VARIANT_TRUE)), S_OK);
    // VARIANT_TRUE reaches the Integer member as -1.
    EXPECT_EQ(estado.NumeroDecimales, -1);
    ASSERT_EQ(Poner(2, I4(7)), S_OK);
    EXPECT_DOUBLE_EQ(estado.FactorEuro, 7.0);
    cadena.bstrVal = decimal.get();
    ASSERT_EQ(Poner(2, cadena), S_OK);
    EXPECT_DOUBLE_EQ(estado.FactorEuro, 2.5);
    cadena.bstrVal = verdadero.get();
    ASSERT_EQ(Poner(6, cadena), S_OK);
    EXPECT_TRUE(estado.Euros);
    ASSERT_EQ(Poner(6, I2(0)), S_OK);
    EXPECT_FALSE(estado.Euros);
    // The String member takes the text form of other types: 1.25 becomes "1.25", true becomes
    // "True" and an empty variant becomes "".
    ASSERT_EQ(Poner(14, R8(1.25)), S_OK);
    EXPECT_EQ(estado.PathBase, "1.25");
    ASSERT_EQ(Poner(14, Bool(VARIANT_TRUE)), S_OK);
    EXPECT_EQ(estado.PathBase, "True");
    ASSERT_EQ(Poner(14, De(VT_EMPTY)), S_OK);
    EXPECT_EQ(estado.PathBase, "");
}

TEST_F(Despacho, ByReferenceTheCallersVariableIsPassed) {
    // A by-reference argument is read through its pointer, and the I2, I4 and nested-variant forms
    // all reach Idioma; the variant's 0.4 arrives rounded to 0.
    SHORT lengua = 2500;
    VARIANT referencia = De(VT_I2 | VT_BYREF);
    referencia.piVal = &lengua;
    ASSERT_EQ(Poner(27, referencia), S_OK);
    EXPECT_EQ(estado.Idioma, 1000);
    LONG largo = 2000;
    referencia = De(VT_I4 | VT_BYREF);
    referencia.plVal = &largo;
    ASSERT_EQ(Poner(27, referencia), S_OK);
    EXPECT_EQ(estado.Idioma, 2000);
    VARIANT dentro = R8(0.4);
    referencia = De(VT_VARIANT | VT_BYREF);
    referencia.pvarVal = &dentro;
    ASSERT_EQ(Poner(27, referencia), S_OK);
    EXPECT_EQ(estado.Idioma, 0);
}

TEST_F(Despacho, BadArgumentsAnswerTheStandardCodes) {
    const quillora::Cadena letras = Texto("tres");
    VARIANT cadena = De(VT_BSTR);
    cadena.bstrVal = letras.get();
    // A VT_ERROR holding DISP_E_PARAMNOTFOUND marks an omitted argument. A put needs its value, so
    // the call answers DISP_E_PARAMNOTOPTIONAL.
    VARIANT falta = De(VT_ERROR);
    falta.scode = DISP_E_PARAMNOTFOUND;
    // This is a by-reference I2 whose pointer is null.
    VARIANT nula = I2(0);
    nula.vt = VT_I2 | VT_BYREF;
    nula.piVal = nullptr;
    struct Caso {
        DISPID id;
        VARIANT argumento;
        HRESULT codigo;
    };
    // Worked bounds for Integer member 4: 32768 is one past its top, and -32768.5 rounds half to
    // even to -32768, which fits. -32769 does not fit, and neither does NaN.
    for (const Caso& caso : {
             Caso{4, cadena, DISP_E_TYPEMISMATCH},
             Caso{6, cadena, DISP_E_TYPEMISMATCH},
             Caso{4, I4(32768), DISP_E_OVERFLOW},
             Caso{4, R8(-32768.5), S_OK},
             Caso{4, R8(-32769), DISP_E_OVERFLOW},
             Caso{4, R8(NAN), DISP_E_OVERFLOW},
             Caso{4, De(VT_NULL), DISP_E_TYPEMISMATCH},
             Caso{4, De(VT_DISPATCH), DISP_E_TYPEMISMATCH},
             Caso{4, De(99), DISP_E_BADVARTYPE},
             Caso{4, falta, DISP_E_PARAMNOTOPTIONAL},
             Caso{27, nula, E_INVALIDARG},
         }) {
        // Several cases share id 4, so the trace names the member, not the case.
        SCOPED_TRACE(caso.id);
        EXPECT_EQ(Poner(caso.id, caso.argumento), caso.codigo);
        // After a failed coercion, the index of the bad argument (0, the only one) must replace
        // the sentinel 99. Success and E_INVALIDARG are not checked for it.
        if (caso.codigo != S_OK && caso.codigo != E_INVALIDARG) {
            EXPECT_EQ(errorArgumento, 0U);
        }
    }
}

TEST_F(Despacho, WrongCallsAnswerTheStandardCodes) {
    // Member 18 reads as an I2 holding 4, and member 19 answers its text also when the caller
    // allows either a get or a method call.
    EXPECT_EQ(Invocar(18, DISPATCH_PROPERTYGET, {}), S_OK);
    EXPECT_EQ(resultado->vt, VT_I2);
    EXPECT_EQ(resultado->iVal, 4);
    EXPECT_EQ(Invocar(19, DISPATCH_PROPERTYGET | DISPATCH_METHOD, {}), S_OK);
    ASSERT_EQ(resultado->vt, VT_BSTR);
    EXPECT_EQ(quillora::TextoDe(resultado->bstrVal), "1.4.9");
    // These calls have the wrong argument count: 25 needs one argument, 26 takes none, a put takes
    // one and a get of 18 takes none.
    EXPECT_EQ(Invocar(25, DISPATCH_METHOD, {}), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(Invocar(26, DISPATCH_METHOD, {I2(1)}), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(Invocar(4, DISPATCH_PROPERTYPUT, {I2(1), I2(2)}, {DISPID_PROPERTYPUT}),
              DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(Invocar(18, DISPATCH_PROPERTYGET, {I2(1)}), DISP_E_BADPARAMCOUNT);
    // Calls a member does not support answer DISP_E_MEMBERNOTFOUND: there is no get for 4 or 26,
    // no put for 18 and no put by reference, and neither 0 nor 31 can be called.
    EXPECT_EQ(Invocar(4, DISPATCH_PROPERTYGET, {}), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(Invocar(18, DISPATCH_PROPERTYPUT, {I2(1)}), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(Invocar(26, DISPATCH_PROPERTYGET, {}), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(Invocar(4, DISPATCH_PROPERTYPUTREF, {I2(1)}), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(Invocar(0, DISPATCH_METHOD, {}), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(Invocar(31, DISPATCH_METHOD, {}), DISP_E_MEMBERNOTFOUND);
    // Naming the put's one argument 5 instead of DISPID_PROPERTYPUT is refused, while leaving it
    // unnamed is accepted.
    EXPECT_EQ(Invocar(4, DISPATCH_PROPERTYPUT, {I2(1)}, {5}), DISP_E_PARAMNOTFOUND);
    EXPECT_EQ(Invocar(4, DISPATCH_PROPERTYPUT, {I2(1)}), S_OK);
    // Flags of 0, or with no known dispatch bit such as 0x10, answer E_INVALIDARG.
    EXPECT_EQ(Invocar(4, 0, {I2(1)}), E_INVALIDARG);
    EXPECT_EQ(Invocar(4, 0x10, {I2(1)}), E_INVALIDARG);
    DISPPARAMS vacios{};
    // A reserved interface id other than IID_NULL is refused before the result, exception or
    // argument-error pointers are used, so all three may be null here.
    EXPECT_EQ(c->lpVtbl->Invoke(c.get(), 18, &IID_IDispatch, 0, DISPATCH_PROPERTYGET, &vacios,
                                nullptr, nullptr, nullptr),
              DISP_E_UNKNOWNINTERFACE);
    UINT cuenta = 7;
    // Both out values start as non-zero sentinels. No type information is offered, so the count
    // becomes 0, and GetTypeInfo answers DISP_E_BADINDEX and nulls its pointer.
    ITypeInfo* info = reinterpret_cast<ITypeInfo*>(1);
    EXPECT_EQ(c->lpVtbl->GetTypeInfoCount(c.get(), &cuenta), S_OK);
    EXPECT_EQ(cuenta, 0U);
    EXPECT_EQ(c->lpVtbl->GetTypeInfo(c.get(), 0, 0, &info), DISP_E_BADINDEX);
    EXPECT_EQ(info, nullptr);
}

TEST_F(Despacho, AMethodTakesItsArgumentNamedOrNot) {
    estado.Fichero = "x";
    VARIANT nada = De(VT_EMPTY);
    // Member 15 accepts its value both under DISPID_PROPERTYPUT and under its own argument id 0.
    // Setting "x" first shows that the empty variant really clears it.
    EXPECT_EQ(Invocar(15, DISPATCH_PROPERTYPUT, {nada}, {DISPID_PROPERTYPUT}), S_OK);
    EXPECT_EQ(estado.Fichero, "");
    EXPECT_EQ(Invocar(15, DISPATCH_PROPERTYPUT, {I2(8)}, {0}), S_OK);
    EXPECT_EQ(estado.Fichero, "8");
}

// A member that fails, put in the object's own vtable: dispatch goes through
// the vtable and hands the failure's description over.
HRESULT Falla(_ControlImportVesk* self) {
    // The description is stored on the object behind `self`, and the failure is returned as
    // E_FAIL.
    quillora::ObjetoControl::De(self).FijarUltimoError("la ventana no se puede cargar");
    return E_FAIL;
}

TEST_F(Despacho, AFailingMemberAnswersDispEExceptionWithItsDescription) {
    // A copy of the vtable with only `importar` replaced is swapped in. The original goes back
    // right after the call, so TearDown releases through the real vtable.
    _ControlImportVeskVtbl propia = *c->lpVtbl;
    propia.importar = Falla;
    const _ControlImportVeskVtbl* original = std::exchange(c.get()->lpVtbl, &propia);
    // Dispatching member 21 reaches the `importar` slot, so the failure comes from Falla.
    const HRESULT codigo = Invocar(21, DISPATCH_METHOD, {});
    c.get()->lpVtbl = original;
    EXPECT_EQ(codigo, DISP_E_EXCEPTION);
    EXPECT_EQ(excepcion.scode, E_FAIL);
    EXPECT_EQ(quillora::TextoDe(excepcion.bstrDescription), "la ventana no se puede cargar");
    // The exception's source is the class's ProgID.
    EXPECT_EQ(quillora::TextoDe(excepcion.bstrSource), "ImportadorVESK.ControlImportVesk");
}

TEST(Cadenas, TextsCrossTheEdgeInUtf16) {
    const std::string texto = "Importación de Artículos ñ € 𝄞";
    const quillora::Cadena cadena(quillora::NuevaCadena(texto));
    // The 29 characters before 𝄞 take one unit each and 𝄞 takes the rest, making 31, so the
    // terminator sits at index 31.
    EXPECT_EQ(SysStringLen(cadena.get()), 31U);  // 𝄞 is two UTF-16 units
    EXPECT_EQ(cadena.get()[31], u'\0');
    EXPECT_EQ(quillora::TextoDe(cadena.get()), texto);
    // A lone high surrogate is not valid UTF-16, so it comes back as the replacement character
    // U+FFFD, encoded EF BF BD.
    const char16_t suelto[] = {u'a', 0xD800, u'b', 0};
    const quillora::Cadena rota(SysAllocString(suelto));
    // The literal is split after the escape so that "b" is not read as one more hex digit of \xBD.
    EXPECT_EQ(quillora::TextoDe(rota.get()),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(quillora::TextoDe(nullptr), "");
    // A length of 0xFFFFFFFF units is refused with null.
    EXPECT_EQ(SysAllocStringLen(nullptr, 0xFFFFFFFFU), nullptr);
}

}  // namespace
}  // namespace pruebas_quillora
