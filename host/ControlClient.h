#pragma once

// The control as a host holds it: the library loaded by its path (or found
// through the registration record by the class's ProgID), the class object
// asked for a control, and the control's members called through dispatch by
// name, with values given and read back as text. Uses nothing of the library
// but its public header, Quillora.h.

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "import_control/Quillora.h"

namespace host {

// A failed step: what was tried and why (an HRESULT is named and, for a
// member that failed, followed by the control's own description).
struct ControlError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The name and meaning of an HRESULT, with its number ("E_NOINTERFACE,
// no such interface (0x80004002)").
std::string DescribeHresult(HRESULT hr);

// The library this program's build makes: lib/libquillora.so beside the
// program's folder (bin/ and lib/ side by side, as in the build tree).
std::filesystem::path DefaultLibrary();

// The library the registration record names for a ProgID.
std::filesystem::path LibraryOfProgId(const std::string& progid);

// Where a command finds the control, from its options --library PATH,
// --progid ID (the class's own by default) and --app-dir DIR.
struct ControlSource {
    std::optional<std::filesystem::path> library;
    std::optional<std::string> progid;
    std::optional<std::string> appDir;

    // Takes args[i] and its value when it is one of the three options; i is
    // then at the value. A missing value is a UsageError.
    bool Take(const std::vector<std::string>& args, std::size_t& i);
    // A UsageError when --library and --progid are both given.
    void Check() const;
    // The application folder set (QUILLORA_APP_DIR), then the library's path.
    std::filesystem::path Library() const;
};

class Control;

// A loaded control library and its exports; unloaded when it goes.
class ControlLibrary {
  public:
    // Loads the file once it is known to be a whole shared object of this
    // machine; a ControlError says what is wrong with it otherwise, or what
    // the loader refused, or which export is missing.
    explicit ControlLibrary(const std::filesystem::path& path);
    ~ControlLibrary();
    ControlLibrary(const ControlLibrary&) = delete;
    ControlLibrary& operator=(const ControlLibrary&) = delete;

    const std::filesystem::path& Path() const { return path_; }

    HRESULT RegisterServer() const { return register_(); }
    HRESULT UnregisterServer() const { return unregister_(); }
    HRESULT CanUnloadNow() const { return canUnloadNow_(); }

    // A new control, as a host creates one: DllGetClassObject, then the
    // class factory's CreateInstance.
    Control Create() const;

    // Automation strings of the library, from and to UTF-8.
    BSTR NewString(const std::string& utf8) const;
    std::string Text(BSTR string) const;
    void FreeString(BSTR string) const { freeString_(string); }

    // A timer on this thread's message queue (Quillora.h).
    UINT SetTimer(UINT milliseconds, QUILLORA_TIMERPROC proc, void* context) const {
        return setTimer_(milliseconds, proc, context);
    }
    void KillTimer(UINT id) const { killTimer_(id); }

    // The control's face drawn inside the host's widget `parent` (a
    // QWidget*); see QuilloraEmbedFace.
    HRESULT EmbedFace(const Control& control, void* parent) const;

  private:
    template <typename F>
    void Find(const char* name, F& function);

    std::filesystem::path path_;
    void* handle_ = nullptr;
    PFN_DllGetClassObject getClassObject_ = nullptr;
    PFN_DllCanUnloadNow canUnloadNow_ = nullptr;
    PFN_DllRegisterServer register_ = nullptr;
    PFN_DllUnregisterServer unregister_ = nullptr;
    PFN_SysAllocStringLen allocStringLen_ = nullptr;
    PFN_SysStringLen stringLen_ = nullptr;
    PFN_SysFreeString freeString_ = nullptr;
    PFN_QuilloraSetTimer setTimer_ = nullptr;
    PFN_QuilloraKillTimer killTimer_ = nullptr;
    PFN_QuilloraEmbedFace embedFace_ = nullptr;
};

// One control, released (and so terminated) when it goes. Members are called
// by name through dispatch; a failure throws ControlError.
class Control {
  public:
    Control(const ControlLibrary& library, _ControlImportVesk* control);
    ~Control();
    Control(Control&& other) noexcept;
    Control& operator=(Control&&) = delete;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    _ControlImportVesk* Interface() const { return control_; }

    // A write-only property set from a text, which the control converts to
    // the property's type.
    void Set(const std::string& name, const std::string& value);
    // A read-only property as text.
    std::string Get(const std::string& name);
    // A method, with its one argument when it takes one.
    void Call(const std::string& name, const std::optional<std::string>& argument = {});

  private:
    DISPID IdOf(const std::string& name) const;
    VARIANT Invoke(const std::string& name, WORD flags, const std::optional<std::string>& argument);

    const ControlLibrary* library_;
    _ControlImportVesk* control_;
};

}  // namespace host
