#include "import_engine/VarPublics.h"

namespace engine {

namespace {

constexpr std::int16_t IdiomaIngles = 1000;
constexpr std::int16_t IdiomaMaximo = 2000;
constexpr std::int16_t EstadoEnCurso = 4;
constexpr double FactorEuroInicial = 166.386;

}  // namespace

VarPublics::VarPublics() = default;

VarPublics& Estado() {
    thread_local VarPublics estado;
    return estado;
}

void FijarIdioma(VarPublics& estado, std::int16_t lengua) {
    estado.Idioma = lengua > IdiomaMaximo ? IdiomaIngles : lengua;
}

void FijarIdioma(std::int16_t lengua) {
    FijarIdioma(Estado(), lengua);
}

}  // namespace engine
