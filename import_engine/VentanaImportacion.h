#pragma once

#include <string>

namespace engine {

// What the import engine needs of the import window: its result list, its
// progress label and its progress bar. The engine owns this interface; the
// window implements it. A run without a window uses a do-nothing
// implementation.
class VentanaImportacion {
  public:
    virtual ~VentanaImportacion() = default;

    // Result list ("Lista").
    virtual void ListaLimpiar() = 0;
    virtual void ListaAgregar(const std::string& linea) = 0;
    virtual int ListaCantidad() const = 0;
    virtual int ListaIndiceSuperior() const = 0;
    virtual void ListaFijarIndiceSuperior(int indice) = 0;

    // Progress label ("LblProgreso").
    virtual std::string ProgresoTexto() const = 0;
    virtual void ProgresoFijarTexto(const std::string& texto) = 0;
    virtual bool ProgresoVisible() const = 0;
    virtual void ProgresoFijarVisible(bool visible) = 0;

    // Progress bar ("BarraProgreso"), 0 to 100, a single-precision value.
    virtual float BarraValor() const = 0;
    virtual void BarraFijarValor(float valor) = 0;
};

}  // namespace engine
