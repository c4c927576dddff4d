// The control's termination while an import is on the stack: a host's timer
// runs inside the import's wait step and cancels, or destroys the control,
// or reads the background status with "\tiendarq.txt" present. The import
// never crashes and never ends at 4: after a cancel or the destruction it
// stops at its next line (status 1), every line it handled is saved whole
// (the item with its key), and the workspace is closed once it has ended.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "import_control/FormularioImportar.h"
#include "import_engine/VarPublics.h"
#include "tests/control/frmimportarPrueba.h"
#include "tests/quillora/ControlPrueba.h"

namespace pruebas_quillora {
namespace {

constexpr int kLineas = 300;
constexpr int kLineaDeLaTerminacion = 40;

class Terminacion : public pruebas::VentanaImportar {
  protected:
    void SetUp() override {
        VentanaImportar::SetUp();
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
        QuilloraKillTimer(temporizador_);
        control.Soltar();
        VentanaImportar::TearDown();
    }

    // `accion` runs once from a host timer, inside the import's wait step,
    // when the import has come to kLineaDeLaTerminacion.
    void Durante(std::function<void()> accion) {
        accion_ = std::move(accion);
        temporizador_ = QuilloraSetTimer(1, &AlTemporizador, this);
    }

    void ImportarEnSegundoPlano() {
        const quillora::Cadena fichero = Texto("articulo.bal");
        ASSERT_EQ(control->lpVtbl->Importar_Background(control.get(), fichero.get()), S_OK);
    }

    // Items handled before the end; each saved whole, with its key.
    long ComprobarLineasEnteras() {
        const std::string resultado = Resultado("articulo.log");
        long lineas = 0;
        for (std::size_t p = resultado.find(" --> "); p != std::string::npos;
             p = resultado.find(" --> ", p + 1))
            ++lineas;
        const long articulos = Filas("select * from articulo");
        EXPECT_EQ(articulos, lineas);
        EXPECT_EQ(Filas("select * from teclas where borrado = false"), std::min(articulos, 90L));
        EXPECT_EQ(engine::Estado().Motor().Workspaces(0).DatabasesCount(), 0);
        return articulos;
    }

    SHORT Exito() {
        SHORT exito = -1;
        EXPECT_EQ(control->lpVtbl->get_Exito(control.get(), &exito), S_OK);
        return exito;
    }

    bool Hecho() const { return hecho_; }

  public:
    Referencia control;

  private:
    static void AlTemporizador(void* contexto) {
        auto& prueba = *static_cast<Terminacion*>(contexto);
        if (!prueba.hecho_ && engine::Estado().LineaActual >= kLineaDeLaTerminacion) {
            prueba.hecho_ = true;
            prueba.accion_();
        }
    }

    std::function<void()> accion_;
    UINT temporizador_ = 0;
    bool hecho_ = false;
};

TEST_F(Terminacion, ACancelInsideABackgroundImportStopsItAtItsNextLine) {
    Durante([this] {
        EXPECT_EQ(control->lpVtbl->CancelarImportacion(control.get()), S_OK);
        EXPECT_EQ(control::frmimportar::Actual(), nullptr);
        // The databases the import holds stay open until it has ended.
        EXPECT_GT(engine::Estado().Motor().Workspaces(0).DatabasesCount(), 0);
    });
    ImportarEnSegundoPlano();
    EXPECT_TRUE(Hecho());
    EXPECT_EQ(estado.EstadoImportacion, 1);
    const long articulos = ComprobarLineasEnteras();
    EXPECT_GE(articulos, kLineaDeLaTerminacion - 1);
    EXPECT_LT(articulos, kLineas);
    EXPECT_EQ(Exito(), 0);
}

TEST_F(Terminacion, DestroyingTheControlInsideAnImportStopsItAtItsNextLine) {
    ASSERT_EQ(control->lpVtbl->importar(control.get()), S_OK);
    const std::shared_ptr<control::frmimportar> ventana = control::frmimportar::Actual();
    ASSERT_NE(ventana, nullptr);
    ASSERT_TRUE(ventana->Formulario().Visible());
    Durante([this] { EXPECT_EQ(control.Soltar(), 0U); });
    ventana->Formulario().Edit(control::kTxtFichero, "articulo.bal");
    ventana->Formulario().Click(control::kCmdImportar);
    EXPECT_TRUE(Hecho());
    EXPECT_EQ(estado.EstadoImportacion, 1);
    EXPECT_FALSE(ventana->Cargada());
    const long articulos = ComprobarLineasEnteras();
    EXPECT_GE(articulos, kLineaDeLaTerminacion - 1);
    EXPECT_LT(articulos, kLineas);
}

TEST_F(Terminacion, TheBackgroundStatusReadInsideTheImportLetsItFinish) {
    Tocar(app / "tiendarq.txt");
    SHORT durante = -1;
    Durante([&] {
        durante = Exito();
        EXPECT_EQ(control::frmimportar::Actual(), nullptr);
    });
    ImportarEnSegundoPlano();
    EXPECT_TRUE(Hecho());
    EXPECT_EQ(durante, 0);
    EXPECT_EQ(estado.EstadoImportacion, 0);
    EXPECT_EQ(ComprobarLineasEnteras(), kLineas);
}

TEST_F(Terminacion, NoSecondImportStartsInsideARunningOne) {
    std::vector<HRESULT> codigos;
    Durante([&] {
        const quillora::Cadena otro = Texto("otro.dat");
        auto* v = control->lpVtbl;
        codigos = {v->importar(control.get()), v->ImportarTramos(control.get()),
                   v->ImportarFichaVacuno(control.get()),
                   v->Importar_Background(control.get(), otro.get())};
        EXPECT_EQ(estado.Fichero, "articulo.bal");
    });
    ImportarEnSegundoPlano();
    EXPECT_TRUE(Hecho());
    EXPECT_EQ(codigos, std::vector<HRESULT>(4, E_FAIL));
    EXPECT_EQ(estado.EstadoImportacion, 0);
    EXPECT_EQ(ComprobarLineasEnteras(), kLineas);
}

}  // namespace
}  // namespace pruebas_quillora
