#include "import_engine/TextosResultado.h"

#include <array>

namespace engine {

namespace {

struct TextoDeResultado {
    std::int16_t codigo;
    std::string_view texto;
};

// Codes 2, 5, 16, 17 and 21 are not produced by the item import but keep
// their texts, as in the result file.
constexpr std::array<TextoDeResultado, 11> TextosResultado{{
    {1, "Cambio de Precio"},
    {2, "Intento de cambio de PLU del artículo"},
    {3, "No existe sección"},
    {4, "Sin Modificación"},
    {5, "Código de Barras con menos de 12 caracteres"},
    {14, "Falta código de Artículo"},
    {15, "Falta número de Mostrador"},
    {16, "Error en precios por tramos"},
    {17, "Base de datos de Tramos llena"},
    {21, "PLU repetido"},
    {22, "Datos Incorrectos"},
}};

}  // namespace

std::string_view TextoResultado(std::int16_t codigo) {
    for (const auto& fila : TextosResultado) {
        if (fila.codigo == codigo) {
            return fila.texto;
        }
    }
    return {};
}

}  // namespace engine
