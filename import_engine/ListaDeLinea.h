#pragma once

// The result-list lines of one item-file line, held until the line's
// transaction is committed, so that the list tells what the database holds:
// a line rolled back on an error (a full disk, a read-only database, a value
// longer than its column) shows no action that did not happen. For the length
// of the line's writes it stands in for the thread's import window, which the
// item update and the deletion write their list lines into; everything but
// those lines goes to the window at once.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "import_engine/VentanaImportacion.h"

namespace engine {

struct VarPublics;

class ListaDeLinea final : public VentanaImportacion {
  public:
    // Stands in for the import window of `estado`, when there is one.
    explicit ListaDeLinea(VarPublics& estado);
    // The window is the thread's again; lines not handed over are dropped.
    ~ListaDeLinea() override;
    ListaDeLinea(const ListaDeLinea&) = delete;
    ListaDeLinea& operator=(const ListaDeLinea&) = delete;

    // Once the line is committed: its lines go to the window, in order.
    void Entregar();

    void ListaLimpiar() override;
    void ListaAgregar(const std::string& linea) override;
    int ListaCantidad() const override;
    int ListaIndiceSuperior() const override;
    void ListaFijarIndiceSuperior(int indice) override;
    std::string ProgresoTexto() const override;
    void ProgresoFijarTexto(const std::string& texto) override;
    bool ProgresoVisible() const override;
    void ProgresoFijarVisible(bool visible) override;
    float BarraValor() const override;
    void BarraFijarValor(float valor) override;

  private:
    VarPublics& estado_;
    VentanaImportacion* ventana_;
    std::vector<std::string> lineas_;
};

// A line of the result list about one item: "Cód : 000123    Plu : 0045    "
// and what became of it ("MODIFICACION", or the error that stopped its line).
std::string EntradaLista(std::int32_t codigo, std::int32_t plu, std::string_view resultado);

}  // namespace engine
