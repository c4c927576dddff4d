/*
 * Finds a text by id by binary search of the id-sorted generated table, and picks a language
 * base's block, English for any other base.
 */
#include "resources/Textos.h"

#include <algorithm>
#include <span>

#include "resources/TextosTabla.h"

namespace resources {

std::string Texto(int id) {
    const std::span<const detail::EntradaTexto> tabla(detail::kTextos, detail::kNumTextos);
    const auto encontrado =
        std::lower_bound(tabla.begin(), tabla.end(), id,
                         [](const detail::EntradaTexto& e, int buscado) { return e.id < buscado; });
    if (encontrado == tabla.end() || encontrado->id != id) {
        return {};
    }
    return std::string(encontrado->texto);
}

std::string TextoEnIdioma(std::int16_t idioma, int id) {
    const bool deUnBloque =
        idioma == kBaseEspanol || idioma == kBaseIngles || idioma == kBasePortugues;
    // For example, idioma 2000 with id 15 reads text 2015, and idioma 500 with id 15 reads text
    // 1015.
    return Texto((deUnBloque ? idioma : kBaseIngles) + id);
}

}  // namespace resources
