/*
 * Loads the control library with dlopen, binds its exports and creates controls through its class
 * factory. It then calls their members by name through IDispatch, passing values as text converted
 * to and from the library's own BSTRs. ControlSource picks the library from the options or from
 * the registration record. Each Control keeps a pointer to the ControlLibrary that created it and
 * allocates and frees its strings through it, so that library must outlive every control it makes.
 * Failed HRESULTs become ControlError, worded through DescribeHresult and the Hresults table.
 */
#include "host/ControlClient.h"

#include <dlfcn.h>
#include <stdlib.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <utility>

#include "host/Commands.h"
#include "host/LibraryFile.h"
#include "host/OptionValues.h"
#include "import_control/com/RegistrationRecord.h"
#include "platform/Format.h"
#include "platform/Utf16.h"

namespace host {

namespace fs = std::filesystem;

namespace {

// One known HRESULT: its value, its symbolic name and a short meaning for messages.
struct Hresult {
    HRESULT code;
    const char* name;
    const char* meaning;
};

// DescribeHresult searches this table in order; a code that is not listed is printed as a bare
// number.
const std::array<Hresult, 25> Hresults{{
    {S_OK, "S_OK", "done"},
    {S_FALSE, "S_FALSE", "done, answer no"},
    {E_NOTIMPL, "E_NOTIMPL", "not implemented"},
    {E_NOINTERFACE, "E_NOINTERFACE", "no such interface"},
    {E_POINTER, "E_POINTER", "a pointer is missing"},
    {E_FAIL, "E_FAIL", "the call failed"},
    {E_UNEXPECTED, "E_UNEXPECTED", "unexpected call"},
    {E_OUTOFMEMORY, "E_OUTOFMEMORY", "out of memory"},
    {E_INVALIDARG, "E_INVALIDARG", "invalid argument"},
    {CLASS_E_NOAGGREGATION, "CLASS_E_NOAGGREGATION", "the class cannot be aggregated"},
    {CLASS_E_CLASSNOTAVAILABLE, "CLASS_E_CLASSNOTAVAILABLE", "the library has no such class"},
    {SELFREG_E_TYPELIB, "SELFREG_E_TYPELIB", "the type library could not be registered"},
    {SELFREG_E_CLASS, "SELFREG_E_CLASS", "the registration record could not be changed"},
    {RPC_E_WRONG_THREAD, "RPC_E_WRONG_THREAD", "called from another thread than the control's"},
    {DISP_E_UNKNOWNINTERFACE, "DISP_E_UNKNOWNINTERFACE", "unknown interface"},
    {DISP_E_MEMBERNOTFOUND, "DISP_E_MEMBERNOTFOUND", "the member cannot be called this way"},
    {DISP_E_PARAMNOTFOUND, "DISP_E_PARAMNOTFOUND", "no such argument"},
    {DISP_E_TYPEMISMATCH, "DISP_E_TYPEMISMATCH", "the value has the wrong type"},
    {DISP_E_UNKNOWNNAME, "DISP_E_UNKNOWNNAME", "no member of that name"},
    {DISP_E_NONAMEDARGS, "DISP_E_NONAMEDARGS", "named arguments are not taken"},
    {DISP_E_BADVARTYPE, "DISP_E_BADVARTYPE", "unknown value type"},
    {DISP_E_EXCEPTION, "DISP_E_EXCEPTION", "the member failed"},
    {DISP_E_OVERFLOW, "DISP_E_OVERFLOW", "the value is out of range"},
    {DISP_E_BADPARAMCOUNT, "DISP_E_BADPARAMCOUNT", "wrong number of arguments"},
    {DISP_E_PARAMNOTOPTIONAL, "DISP_E_PARAMNOTOPTIONAL", "an argument is missing"},
}};

// Only failure codes throw, so a success code such as S_FALSE passes. A failed lookup of "Foo"
// reads "Foo: DISP_E_UNKNOWNNAME, no member of that name (0x80020006)".
void Check(HRESULT hr, const std::string& what) {
    if (FAILED(hr)) {
        throw ControlError(what + ": " + DescribeHresult(hr));
    }
}

// The variant's strings freed when it goes.
class OwnedVariant {
  public:
    // The library reference must outlive this object, because the destructor frees the string
    // through it.
    OwnedVariant(const ControlLibrary& library, VARIANT v) : library_(library), v_(v) {}
    ~OwnedVariant() {
        // Only a BSTR is freed; a value of any other type is left as it is.
        if (v_.vt == VT_BSTR) {
            library_.FreeString(v_.bstrVal);
        }
    }
    // A copy would free the same string a second time.
    OwnedVariant(const OwnedVariant&) = delete;
    OwnedVariant& operator=(const OwnedVariant&) = delete;
    const VARIANT& operator*() const { return v_; }

  private:
    const ControlLibrary& library_;
    VARIANT v_;
};

}  // namespace

std::string DescribeHresult(HRESULT hr) {
    char number[16];
    // The code always prints as eight hex digits, so E_FAIL gives 0x80004005; sixteen bytes hold
    // "0x", the digits and the NUL.
    std::snprintf(number, sizeof number, "0x%08X", static_cast<unsigned>(hr));
    for (const Hresult& known : Hresults) {
        if (known.code == hr) {
            return std::string(known.name) + ", " + known.meaning + " (" + number + ")";
        }
    }
    return std::string("HRESULT ") + number;
}

fs::path DefaultLibrary() {
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    // For /opt/x/bin/quillora-host this gives /opt/x/lib/libquillora.so; lexically_normal folds
    // any "." or ".." parts.
    return (program.parent_path().parent_path() / "lib" / "libquillora.so").lexically_normal();
}

fs::path LibraryOfProgId(const std::string& progid) {
    // The record is read again on every call, and any read or parse exception is rethrown as a
    // ControlError with the same text.
    const fs::path record = quillora::RutaRegistro();
    std::optional<quillora::Servidor> server;
    try {
        server = quillora::BuscarProgID(quillora::LeerRegistro(record), progid);
    } catch (const std::exception& error) {
        throw ControlError(error.what());
    }
    if (!server) {
        throw ControlError(progid + " is not registered in " + record.string() +
                           " (quillora-host register adds it)");
    }
    return server->biblioteca;
}

bool ControlSource::Take(const std::vector<std::string>& args, std::size_t& i) {
    // On a non-matching option this returns false and leaves i untouched, so the caller can try
    // its own options.
    const std::string& option = args[i];
    if (option != "--library" && option != "--progid" && option != "--app-dir")
        return false;
    const std::string& value = OptionValue(args, i);
    if (option == "--library") {
        // The path is made absolute against the current directory at the time of parsing, so a
        // later change of directory does not move it.
        library = fs::absolute(value);
    } else if (option == "--progid") {
        progid = value;
    } else {
        appDir = value;
    }
    return true;
}

void ControlSource::Check() const {
    // Giving neither option is allowed; Library then falls back to the class's own ProgID.
    if (library && progid)
        throw UsageError("--library and --progid exclude each other");
}

fs::path ControlSource::Library() const {
    // The variable is set as a side effect of asking for the path, and the last argument 1
    // replaces any value inherited from the environment.
    if (appDir)
        setenv("QUILLORA_APP_DIR", appDir->c_str(), 1);
    return library ? *library : LibraryOfProgId(progid.value_or(QUILLORA_PROGID));
}

template <typename F>
void ControlLibrary::Find(const char* name, F& function) {
    // dlsym returns an object pointer. Copying its bytes into the function pointer, once the sizes
    // are checked equal, avoids a cast between object and function pointer types.
    void* symbol = ::dlsym(handle_, name);
    if (symbol == nullptr) {
        throw ControlError(path_.string() + " does not export " + name);
    }
    static_assert(sizeof symbol == sizeof function);
    std::memcpy(&function, &symbol, sizeof function);
}

ControlLibrary::ControlLibrary(const fs::path& path) : path_(path) {
    if (const std::optional<std::string> falta = SharedObjectFault(path))
        throw ControlError("cannot load " + path.string() + ": " + *falta);
    // RTLD_NOW resolves every symbol at load time, so a missing dependency fails here rather than
    // at a later call. RTLD_LOCAL keeps the library's symbols out of the global namespace.
    handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* why = ::dlerror();
        throw ControlError("cannot load " + path.string() + ": " + (why ? why : "unknown error"));
    }
    // All ten exports must be present. If one is missing, the handle is closed here, because no
    // destructor runs for a constructor that throws.
    try {
        Find("DllGetClassObject", getClassObject_);
        Find("DllCanUnloadNow", canUnloadNow_);
        Find("DllRegisterServer", register_);
        Find("DllUnregisterServer", unregister_);
        Find("SysAllocStringLen", allocStringLen_);
        Find("SysStringLen", stringLen_);
        Find("SysFreeString", freeString_);
        Find("QuilloraSetTimer", setTimer_);
        Find("QuilloraKillTimer", killTimer_);
        Find("QuilloraEmbedFace", embedFace_);
    } catch (...) {
        ::dlclose(handle_);
        throw;
    }
}

ControlLibrary::~ControlLibrary() {
    // The library stays loaded while something of it is in use.
    if (canUnloadNow_() == S_OK) {
        ::dlclose(handle_);
    }
}

Control ControlLibrary::Create() const {
    IClassFactory* factory = nullptr;
    Check(getClassObject_(&CLSID_ControlImportVesk, &IID_IClassFactory,
                          reinterpret_cast<void**>(&factory)),
          "DllGetClassObject");
    _ControlImportVesk* control = nullptr;
    const HRESULT created = factory->lpVtbl->CreateInstance(
        factory, nullptr, &IID__ControlImportVesk, reinterpret_cast<void**>(&control));
    // The factory is released whether or not CreateInstance succeeded, and before Check can throw,
    // so its reference is never kept.
    factory->lpVtbl->Release(factory);
    Check(created, "CreateInstance");
    // The new Control takes over the one reference that CreateInstance returned.
    return Control(*this, control);
}

HRESULT ControlLibrary::EmbedFace(const Control& control, void* parent) const {
    return embedFace_(control.Interface(), parent, nullptr);
}

BSTR ControlLibrary::NewString(const std::string& utf8) const {
    // The length is counted in UTF-16 units, so embedded NULs survive and a character outside the
    // BMP counts as two.
    const std::u16string text = platform::ToUtf16(utf8);
    BSTR string = allocStringLen_(text.data(), static_cast<UINT>(text.size()));
    if (string == nullptr) {
        throw std::bad_alloc();
    }
    return string;
}

std::string ControlLibrary::Text(BSTR string) const {
    // A null BSTR reads as empty text; otherwise the length comes from SysStringLen rather than
    // from a scan for NUL.
    return string == nullptr ? std::string()
                             : platform::FromUtf16(std::u16string_view(string, stringLen_(string)));
}

Control::Control(const ControlLibrary& library, _ControlImportVesk* control)
    : library_(&library), control_(control) {}

// The moved-from object keeps a null interface, so its destructor releases nothing.
Control::Control(Control&& other) noexcept
    : library_(other.library_), control_(std::exchange(other.control_, nullptr)) {}

Control::~Control() {
    if (control_ != nullptr) {
        control_->lpVtbl->Release(control_);
    }
}

DISPID Control::IdOf(const std::string& name) const {
    BSTR text = library_->NewString(name);
    LPOLESTR names[] = {text};
    DISPID id = DISPID_UNKNOWN;
    const HRESULT hr = control_->lpVtbl->GetIDsOfNames(control_, &IID_NULL, names, 1, 0, &id);
    // The name string is freed before Check can throw.
    library_->FreeString(text);
    Check(hr, name);
    return id;
}

VARIANT Control::Invoke(const std::string& name, WORD flags,
                        const std::optional<std::string>& argument) {
    const DISPID id = IdOf(name);
    VARIANT value{};
    // IDispatch requires a property put to name its single argument DISPID_PROPERTYPUT.
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS parameters{};
    // Without an argument, cArgs stays 0 and rgvarg stays null.
    if (argument) {
        value.vt = VT_BSTR;
        value.bstrVal = library_->NewString(*argument);
        parameters.rgvarg = &value;
        parameters.cArgs = 1;
    }
    if (flags == DISPATCH_PROPERTYPUT) {
        parameters.rgdispidNamedArgs = &put;
        parameters.cNamedArgs = 1;
    }
    VARIANT result{};
    EXCEPINFO exception{};
    UINT badArgument = 0;
    const HRESULT hr = control_->lpVtbl->Invoke(control_, id, &IID_NULL, 0, flags, &parameters,
                                                &result, &exception, &badArgument);
    // The argument and the three exception strings are freed before anything can throw; the
    // description is copied to UTF-8 first.
    library_->FreeString(value.bstrVal);
    const std::string description = library_->Text(exception.bstrDescription);
    library_->FreeString(exception.bstrSource);
    library_->FreeString(exception.bstrDescription);
    library_->FreeString(exception.bstrHelpFile);
    // DISP_E_EXCEPTION means the member itself reported an error. Its own scode and description
    // say more than the HRESULT does, so they form the message.
    if (hr == DISP_E_EXCEPTION) {
        throw ControlError(name + " failed: " + description + " (" +
                           DescribeHresult(exception.scode) + ")");
    }
    Check(hr, name);
    // The caller owns any string in the result; Set, Get and Call each wrap it in an OwnedVariant.
    return result;
}

void Control::Set(const std::string& name, const std::string& value) {
    // The result is kept only so that any string in it is freed.
    OwnedVariant result(*library_, Invoke(name, DISPATCH_PROPERTYPUT, value));
}

std::string Control::Get(const std::string& name) {
    const OwnedVariant result(*library_, Invoke(name, DISPATCH_PROPERTYGET, std::nullopt));
    const VARIANT& v = *result;
    switch (v.vt) {
        case VT_I2:
            return std::to_string(v.iVal);
        case VT_I4:
            return std::to_string(v.lVal);
        case VT_R8:
            return platform::NumberText(v.dblVal);
        case VT_BOOL:
            // Any value other than VARIANT_FALSE prints as True.
            return v.boolVal != VARIANT_FALSE ? "True" : "False";
        case VT_BSTR:
            return library_->Text(v.bstrVal);
        // Any other type, VT_EMPTY among them, reads as empty text.
        default:
            return {};
    }
}

void Control::Call(const std::string& name, const std::optional<std::string>& argument) {
    OwnedVariant result(*library_, Invoke(name, DISPATCH_METHOD, argument));
}

}  // namespace host
