#pragma once

#include <string>
#include <vector>

#include "import_engine/VentanaImportacion.h"

namespace engine {

// An import window that only keeps what the engine shows in it, for tests
// and for runs that report the result list afterwards.
class VentanaGrabadora final : public VentanaImportacion {
  public:
    void ListaLimpiar() override;
    void ListaAgregar(const std::string& linea) override { lineas_.push_back(linea); }
    int ListaCantidad() const override { return static_cast<int>(lineas_.size()); }
    int ListaIndiceSuperior() const override { return indiceSuperior_; }
    void ListaFijarIndiceSuperior(int indice) override;

    std::string ProgresoTexto() const override { return progreso_; }
    void ProgresoFijarTexto(const std::string& texto) override { progreso_ = texto; }
    bool ProgresoVisible() const override { return progresoVisible_; }
    void ProgresoFijarVisible(bool visible) override { progresoVisible_ = visible; }

    float BarraValor() const override { return barra_; }
    void BarraFijarValor(float valor) override { barra_ = valor; }

    const std::vector<std::string>& Lineas() const { return lineas_; }

  private:
    std::vector<std::string> lineas_;
    int indiceSuperior_ = 0;
    std::string progreso_;
    bool progresoVisible_ = false;
    float barra_ = 0.0F;
};

}  // namespace engine
