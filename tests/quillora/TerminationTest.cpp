// The control's termination while an import is on the stack: a host's timer
// runs inside the import's wait step and cancels, or destroys the control.
// The import stops at its next line as for a cancel (status 1), every line
// it handled is saved whole (the item with its key), and the workspace is
// closed once the import has ended.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "import_engine/VarPublics.h"
#include "tests/engine/importararticulosPrueba.h"
#include "tests/quillora/ControlPrueba.h"

namespace pruebas_quillora {
namespace {

constexpr int kLineas = 300;
constexpr int kLineaDeLaTerminacion = 40;

class Terminacion : public pruebas::Importacion {
  protected:
    void SetUp() override {
        Importacion::SetUp();
        control = CrearControl();
        engine::Estado().MuestraMensajes = false;
        std::vector<pruebas::Campo> diseno = pruebas::DisenoBasico;
        diseno.insert(diseno.end(), {{"TEC", 39, 40}, {"JTEC", 41, 42}});
        Diseno("articulo.bal", diseno);
        std::vector<std::string> lineas;
        for (int i = 1; i <= kLineas; ++i) {
            char tecla[8];
            std::snprintf(tecla, sizeof tecla, "%02d01", (i - 1) % 90 + 1);
            lineas.push_back(pruebas::Linea(1000 + i, 1, 1000 + i, 250, "Articulo") + tecla);
        }
        Entrada("articulo.bal", lineas);
    }

    void TearDown() override {
        control.Soltar();
        Importacion::TearDown();
    }

    // Runs `accion` once from a host timer, inside the import's wait step,
    // when the import has come to kLineaDeLaTerminacion.
    std::int16_t ImportarY(void (*accion)(Terminacion&)) {
        accion_ = accion;
        const UINT temporizador = QuilloraSetTimer(1, &AlTemporizador, this);
        const std::int16_t estadoFinal = Importar("articulo.bal");
        QuilloraKillTimer(temporizador);
        EXPECT_TRUE(hecho_);
        return estadoFinal;
    }

    void ComprobarLineasEnteras() {
        const std::string resultado = Resultado("articulo.log");
        long lineas = 0;
        for (std::size_t p = resultado.find(" --> "); p != std::string::npos;
             p = resultado.find(" --> ", p + 1))
            ++lineas;
        const long articulos = Filas("select * from articulo");
        EXPECT_GE(articulos, kLineaDeLaTerminacion - 1);
        EXPECT_LT(articulos, kLineas);
        EXPECT_EQ(articulos, lineas);
        // Each line's item is on a key of its own.
        EXPECT_EQ(Filas("select * from teclas where borrado = false"), articulos);
        EXPECT_EQ(engine::Estado().Motor().Workspaces(0).DatabasesCount(), 0);
    }

  public:
    Referencia control;

  private:
    static void AlTemporizador(void* contexto) {
        auto& prueba = *static_cast<Terminacion*>(contexto);
        if (!prueba.hecho_ && engine::Estado().LineaActual >= kLineaDeLaTerminacion) {
            prueba.hecho_ = true;
            prueba.accion_(prueba);
        }
    }

    void (*accion_)(Terminacion&) = nullptr;
    bool hecho_ = false;
};

TEST_F(Terminacion, ACancelFromInsideTheImportStopsItAtItsNextLine) {
    const std::int16_t estadoFinal = ImportarY([](Terminacion& t) {
        EXPECT_EQ(t.control->lpVtbl->CancelarImportacion(t.control.get()), S_OK);
        // The databases the import holds stay open until it has ended.
        EXPECT_GT(engine::Estado().Motor().Workspaces(0).DatabasesCount(), 0);
    });
    EXPECT_EQ(estadoFinal, 1);
    ComprobarLineasEnteras();
}

TEST_F(Terminacion, DestroyingTheControlInsideTheImportStopsItAtItsNextLine) {
    const std::int16_t estadoFinal =
        ImportarY([](Terminacion& t) { EXPECT_EQ(t.control.Soltar(), 0U); });
    EXPECT_EQ(estadoFinal, 1);
    ComprobarLineasEnteras();
}

}  // namespace
}  // namespace pruebas_quillora
