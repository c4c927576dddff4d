#include "import_engine/ImportacionEnCurso.h"

#include <utility>
#include <vector>

#include "import_engine/VarPublics.h"

namespace engine {

ImportacionEnCurso::ImportacionEnCurso() {
    ++Estado().ImportacionesEnCurso;
}

ImportacionEnCurso::~ImportacionEnCurso() {
    VarPublics& estado = Estado();
    if (--estado.ImportacionesEnCurso > 0) {
        return;
    }
    // An action may put off more work; it runs in this same round.
    while (!estado.TrabajoAplazado.empty()) {
        std::vector<std::function<void()>> trabajo = std::exchange(estado.TrabajoAplazado, {});
        for (const auto& accion : trabajo) {
            try {
                accion();
            } catch (...) {
                // Dropped: put-off actions log their own failures.
            }
        }
    }
}

bool HayImportacionEnCurso() {
    return Estado().ImportacionesEnCurso > 0;
}

void CuandoNoHayaImportacion(std::function<void()> accion) {
    VarPublics& estado = Estado();
    if (estado.ImportacionesEnCurso > 0) {
        estado.TrabajoAplazado.push_back(std::move(accion));
    } else {
        accion();
    }
}

}  // namespace engine
