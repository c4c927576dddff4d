/*
 * Checks the text table through resources::Texto, which maps an id to its text, and
 * resources::TextoEnIdioma, which takes a language base and a base id. Each text sits in a block
 * of a thousand ids, so one base id reads its three forms at base id, base id plus 1000 and base
 * id plus 2000. Bases other than 0 and 2000 read the 1000 block, and ids without a text give the
 * empty text.
 */
#include "resources/Textos.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// One id and the exact text it must give, accents and marks included.
struct Caso {
    int id;
    const char* texto;
};

// The same base id in each language block, and the texts whose exact form
// matters (accents, accelerator marks, trailing blank, odd short forms).
TEST(Textos, LanguageBlocksGiveTheirTexts) {
    for (const Caso& caso : {Caso{745, "Fichero"},
                             Caso{1745, "File"},
                             Caso{2745, "Ficheiro"},
                             Caso{10, "Subsección"},
                             Caso{1010, "Subsection"},
                             Caso{2010, "Subsecção"},
                             Caso{287, "Aceptar"},
                             Caso{1287, "&Accept"},
                             Caso{1288, "&Cancel"},
                             Caso{2288, "Cancelar"},
                             Caso{893, "Fuente"},
                             Caso{1893, "Font "},
                             Caso{2893, "Fluente"},
                             Caso{2048, "Descriç"},
                             Caso{1067, "FAMILY"},
                             Caso{2916, "-"},
                             Caso{550, "Añadir"},
                             Caso{2080, "Não pesado"},
                             Caso{795, "No se puede insertar el elemento en esa posición"},
                             Caso{2795, "Não se pode inserir ou aumentar essa posição"},
                             Caso{2633, "Ficheiro de Importação"}}) {
        // Streaming the id names the failing case, since every case runs inside one test.
        EXPECT_EQ(resources::Texto(caso.id), caso.texto) << caso.id;
    }
}

TEST(Textos, AnyLanguageBaseButTheThreeReadsTheEnglishBlock) {
    struct Base {
        std::int16_t idioma;
        const char* aceptar;
        const char* fichero;
    };
    // Only 0 and 2000 read a block of their own: 1000 and each other base tried (3000, 1, 500, -7,
    // 1999) read the 1000 block, so 287 gives "&Accept" for all of them.
    for (const Base& base : {Base{0, "Aceptar", "Fichero"}, Base{1000, "&Accept", "File"},
                             Base{2000, "Aceitar", "Ficheiro"}, Base{3000, "&Accept", "File"},
                             Base{1, "&Accept", "File"}, Base{500, "&Accept", "File"},
                             Base{-7, "&Accept", "File"}, Base{1999, "&Accept", "File"}}) {
        // Base id 287 gives three different forms, so a base that picks the wrong block shows
        // here.
        EXPECT_EQ(resources::TextoEnIdioma(base.idioma, 287), base.aceptar) << base.idioma;
        EXPECT_EQ(resources::TextoEnIdioma(base.idioma, 745), base.fichero) << base.idioma;
    }
}

TEST(Textos, IdsWithoutTextGiveTheEmptyText) {
    // The ids tried are gaps inside the first block (11, 999), the first id of a block (0, 1000,
    // 2000), a negative id, and ids past 2999 (3152, 4745, 40000).
    for (int id : {0, -1, 11, 999, 1000, 2000, 3152, 4745, 40000}) {
        EXPECT_EQ(resources::Texto(id), "") << id;
    }
}

}  // namespace
