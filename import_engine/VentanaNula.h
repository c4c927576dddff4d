#pragma once

#include "import_engine/VentanaImportacion.h"

namespace engine {

// The import window of a run without one: every change is dropped, every
// read gives the empty value.
class VentanaNula final : public VentanaImportacion {
  public:
    void ListaLimpiar() override {}
    void ListaAgregar(const std::string&) override {}
    int ListaCantidad() const override { return 0; }
    int ListaIndiceSuperior() const override { return 0; }
    void ListaFijarIndiceSuperior(int) override {}

    std::string ProgresoTexto() const override { return {}; }
    void ProgresoFijarTexto(const std::string&) override {}
    bool ProgresoVisible() const override { return false; }
    void ProgresoFijarVisible(bool) override {}

    float BarraValor() const override { return 0.0F; }
    void BarraFijarValor(float) override {}
};

}  // namespace engine
