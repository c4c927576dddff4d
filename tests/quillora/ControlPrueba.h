#pragma once

// Fixture of the library's in-process tests: this thread's import state as
// at library load, an application folder of the test's own, and controls
// created as a host creates them (class object, then CreateInstance).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "import_control/Quillora.h"
#include "import_control/com/AutomationString.h"
#include "tests/engine/VarPublicsFixture.h"
#include "tests/support/TempDir.h"

namespace pruebas_quillora {

// A reference to a control, released when it goes.
class Referencia {
  public:
    Referencia() = default;
    explicit Referencia(_ControlImportVesk* c) : c_(c) {}
    ~Referencia() { Soltar(); }
    Referencia(Referencia&& otra) noexcept : c_(std::exchange(otra.c_, nullptr)) {}
    Referencia& operator=(Referencia&& otra) noexcept {
        Soltar();
        c_ = std::exchange(otra.c_, nullptr);
        return *this;
    }

    _ControlImportVesk* operator->() const { return c_; }
    _ControlImportVesk* get() const { return c_; }
    // The last count Release answered.
    ULONG Soltar() {
        _ControlImportVesk* c = std::exchange(c_, nullptr);
        return c != nullptr ? c->lpVtbl->Release(c) : 0;
    }

  private:
    _ControlImportVesk* c_ = nullptr;
};

// A new control, as a host creates one. No window of these tests is ever put
// on a screen.
inline Referencia CrearControl() {
    setenv("QUILLORA_UI", "headless", 1);
    IClassFactory* fabrica = nullptr;
    EXPECT_EQ(DllGetClassObject(&CLSID_ControlImportVesk, &IID_IClassFactory,
                                reinterpret_cast<void**>(&fabrica)),
              S_OK);
    _ControlImportVesk* control = nullptr;
    EXPECT_EQ(fabrica->lpVtbl->CreateInstance(fabrica, nullptr, &IID__ControlImportVesk,
                                              reinterpret_cast<void**>(&control)),
              S_OK);
    fabrica->lpVtbl->Release(fabrica);
    return Referencia(control);
}

// An automation string of the test's own.
inline quillora::Cadena Texto(const std::string& utf8) {
    return quillora::Cadena(quillora::NuevaCadena(utf8));
}

inline std::string Leer(BSTR cadena) {
    const quillora::Cadena propia(cadena);
    return quillora::TextoDe(propia.get());
}

class ControlPrueba : public testsupport::EstadoDeHilo {
  protected:
    void SetUp() override {
        EstadoDeHilo::SetUp();
        std::filesystem::create_directories(app);
        setenv("QUILLORA_APP_DIR", app.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("QUILLORA_APP_DIR");
        EstadoDeHilo::TearDown();
    }

    // Creates an empty file under the application folder ("etc/x.fia").
    void Fichero(const std::string& nombre) const {
        std::filesystem::create_directories((app / nombre).parent_path());
        testsupport::writeBytes(app / nombre, "");
    }

    testsupport::TempDir dir;
    std::filesystem::path app = dir / "app";
};

}  // namespace pruebas_quillora
