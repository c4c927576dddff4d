#include "import_engine/VarPublics.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(VarPublics, EveryControlInstanceOfAThreadSeesOneState) {
    engine::VarPublics& primera = engine::Estado();
    engine::VarPublics& segunda = engine::Estado();
    primera.PathBase = "/datos/host.mdb";
    EXPECT_EQ(&primera, &segunda);
    EXPECT_EQ(segunda.PathBase, "/datos/host.mdb");
}

TEST(VarPublics, AnotherThreadStartsFromEmptyValues) {
    engine::Estado().PathBase = "/datos/host.mdb";
    engine::Estado().EstadoImportacion = 4;
    engine::VarPublics vista;
    std::thread([&vista] {
        const engine::VarPublics& otra = engine::Estado();
        vista.PathBase = otra.PathBase;
        vista.EstadoImportacion = otra.EstadoImportacion;
        vista.Idioma = otra.Idioma;
    }).join();
    EXPECT_EQ(vista.PathBase, "");
    EXPECT_EQ(vista.EstadoImportacion, 0);
    EXPECT_EQ(vista.Idioma, 0);
}

TEST(VarPublics, IdiomaAbove2000IsStoredAsEnglish) {
    struct Caso {
        std::int16_t dado;
        std::int16_t guardado;
    };
    for (const Caso& caso : {Caso{2001, 1000}, Caso{3000, 1000}, Caso{32767, 1000},
                             Caso{2000, 2000}, Caso{0, 0}, Caso{-5, -5}, Caso{1000, 1000}}) {
        engine::VarPublics estado;
        engine::FijarIdioma(estado, caso.dado);
        EXPECT_EQ(estado.Idioma, caso.guardado) << caso.dado;
    }
}

}  // namespace
