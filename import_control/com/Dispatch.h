#pragma once

// IDispatch of the control, driven by the type library's member table:
// names to dispatch ids letter case aside, and Invoke through the object's
// own vtable slots with the arguments coerced to the members' types.

#include "import_control/Quillora.h"

namespace quillora {

class ObjetoControl;

// GetIDsOfNames: rgszNames[0] a member, the others its argument's name
// (dispatch id 0), each a plain NUL-ended string. DISP_E_UNKNOWNNAME when a name is unknown (its id
// is DISPID_UNKNOWN, the known ones are filled).
HRESULT BuscarNombres(REFIID riid, LPOLESTR* rgszNames, UINT cNames, DISPID* rgDispId);

// Invoke. A write-only property takes DISPATCH_PROPERTYPUT with one argument
// (named DISPID_PROPERTYPUT or not named); a read-only property
// DISPATCH_PROPERTYGET without arguments, its value in pVarResult; a method
// DISPATCH_METHOD with its argument, if it has one. Answers the standard
// codes: DISP_E_UNKNOWNINTERFACE (riid not IID_NULL), DISP_E_MEMBERNOTFOUND
// (no such id, or the wrong kind of call), DISP_E_BADPARAMCOUNT,
// DISP_E_PARAMNOTFOUND (a named argument the member lacks), the coercion's
// DISP_E_TYPEMISMATCH, DISP_E_OVERFLOW, DISP_E_BADVARTYPE and
// DISP_E_PARAMNOTOPTIONAL (with *puArgErr the argument's index), and
// DISP_E_EXCEPTION when the member itself fails, with pExcepInfo telling why.
HRESULT Invocar(ObjetoControl& objeto, DISPID dispIdMember, REFIID riid, WORD wFlags,
                DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                UINT* puArgErr);

}  // namespace quillora
