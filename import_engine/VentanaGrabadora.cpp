#include "import_engine/VentanaGrabadora.h"

#include <algorithm>

namespace engine {

void VentanaGrabadora::ListaLimpiar() {
    lineas_.clear();
    indiceSuperior_ = 0;
}

// Like a list box, the top index stays within the lines it holds.
void VentanaGrabadora::ListaFijarIndiceSuperior(int indice) {
    indiceSuperior_ = std::clamp(indice, 0, std::max(0, ListaCantidad() - 1));
}

}  // namespace engine
