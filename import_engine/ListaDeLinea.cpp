/*
 * Buffers the result-list lines of one file line while standing in for the thread's import window.
 * Construction swaps itself into frmimportar. ListaAgregar only queues, Entregar hands the queue
 * to the real window, and every other call goes straight through to that window.
 */
#include "import_engine/ListaDeLinea.h"

#include "import_engine/VarPublics.h"
#include "platform/Format.h"

namespace engine {

ListaDeLinea::ListaDeLinea(VarPublics& estado) : estado_(estado), ventana_(estado.frmimportar) {
    // With no window, frmimportar stays null and queued lines only wait until Entregar or
    // destruction drops them.
    if (ventana_ != nullptr) {
        estado_.frmimportar = this;
    }
}

ListaDeLinea::~ListaDeLinea() {
    // Restores only while frmimportar still points here, so a window put in place after this one
    // is not undone.
    if (estado_.frmimportar == this) {
        estado_.frmimportar = ventana_;
    }
}

void ListaDeLinea::Entregar() {
    if (ventana_ != nullptr) {
        for (const std::string& linea : lineas_) {
            ventana_->ListaAgregar(linea);
        }
    }
    lineas_.clear();
}

void ListaDeLinea::ListaLimpiar() {
    // Queued lines are dropped along with the window's, so a later Entregar adds nothing written
    // before the clear.
    lineas_.clear();
    ventana_->ListaLimpiar();
}

void ListaDeLinea::ListaAgregar(const std::string& linea) {
    lineas_.push_back(linea);
}

int ListaDeLinea::ListaCantidad() const {
    // Queued lines are counted too, so the caller sees the size the list will have once they are
    // handed over.
    return ventana_->ListaCantidad() + static_cast<int>(lineas_.size());
}

int ListaDeLinea::ListaIndiceSuperior() const {
    return ventana_->ListaIndiceSuperior();
}

void ListaDeLinea::ListaFijarIndiceSuperior(int indice) {
    ventana_->ListaFijarIndiceSuperior(indice);
}

std::string ListaDeLinea::ProgresoTexto() const {
    return ventana_->ProgresoTexto();
}

void ListaDeLinea::ProgresoFijarTexto(const std::string& texto) {
    ventana_->ProgresoFijarTexto(texto);
}

bool ListaDeLinea::ProgresoVisible() const {
    return ventana_->ProgresoVisible();
}

void ListaDeLinea::ProgresoFijarVisible(bool visible) {
    ventana_->ProgresoFijarVisible(visible);
}

float ListaDeLinea::BarraValor() const {
    return ventana_->BarraValor();
}

void ListaDeLinea::BarraFijarValor(float valor) {
    ventana_->BarraFijarValor(valor);
}

std::string EntradaLista(std::int32_t codigo, std::int32_t plu, std::string_view resultado) {
    std::string linea = "Cód : " + platform::FormatNumber(codigo, "000000") +
                        "    Plu : " + platform::FormatNumber(plu, "0000") + "    ";
    linea += resultado;
    return linea;
}

}  // namespace engine
