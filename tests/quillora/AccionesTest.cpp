// The control's actions on the import window: the unattended import, the
// window for a person, and what the status getters then read.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "import_control/FormularioImportar.h"
#include "import_engine/VarPublics.h"
#include "tests/control/frmimportarPrueba.h"
#include "tests/quillora/ControlPrueba.h"
#include "ui/MessageLoop.h"

namespace pruebas_quillora {
namespace {

// Fixture that adds one control to the window fixture. MuestraMensajes is turned off after the
// control is created, because creating a control sets it back to true (see
// CreationRunsTheInitialisation).
class Acciones : public pruebas::VentanaImportar {
  protected:
    void SetUp() override {
        VentanaImportar::SetUp();
        control = CrearControl();
        engine::Estado().MuestraMensajes = false;
    }

    void TearDown() override {
        // The control is released before the base TearDown, so its last Release and the
        // termination it runs come before the base fixture's own cleanup.
        control.Soltar();
        VentanaImportar::TearDown();
    }

    // The file name goes in as an automation string owned by Texto and freed at the end of the
    // scope; the call returns only once the import is over.
    HRESULT EnSegundoPlano(const std::string& fichero) {
        const quillora::Cadena texto = Texto(fichero);
        return control->lpVtbl->Importar_Background(control.get(), texto.get());
    }

    // Starts at -1, a value none of the tested statuses takes, so a getter that writes nothing
    // shows up.
    SHORT Exito() {
        SHORT exito = -1;
        EXPECT_EQ(control->lpVtbl->get_Exito(control.get(), &exito), S_OK);
        return exito;
    }

    // Leer takes ownership of the returned BSTR and converts it to UTF-8.
    std::string Porcentaje() {
        BSTR texto = nullptr;
        EXPECT_EQ(control->lpVtbl->get_Porcentaje(control.get(), &texto), S_OK);
        return Leer(texto);
    }

    Referencia control;
};

// Besides importing the rows, the run unloads its window and leaves workspace 0 with no open
// database before the call returns.
TEST_F(Acciones, ImportarBackgroundReturnsWhenTheImportIsOver) {
    Articulos("articulo.bal", 10);
    ASSERT_EQ(EnSegundoPlano("articulo.bal"), S_OK);
    EXPECT_EQ(estado.EstadoImportacion, 0);
    EXPECT_EQ(Filas("select * from articulo"), 10);
    EXPECT_TRUE(EnLog("importar_background:articulo.bal"));
    EXPECT_TRUE(estado.ModoBackground);
    EXPECT_FALSE(estado.MostrarFormulario);
    EXPECT_EQ(estado.Fichero, "articulo.bal");
    EXPECT_EQ(control::frmimportar::Actual(), nullptr);
    EXPECT_EQ(estado.Motor().Workspaces(0).DatabasesCount(), 0);
    EXPECT_EQ(Exito(), 0);
}

// The window that importar loaded is still there, yet the background call imports all three rows.
TEST_F(Acciones, ABackgroundImportRunsAlsoWhenAWindowIsStillLoaded) {
    Articulos("articulo.bal", 3);
    ASSERT_EQ(control->lpVtbl->importar(control.get()), S_OK);
    ASSERT_NE(control::frmimportar::Actual(), nullptr);
    ASSERT_EQ(EnSegundoPlano("articulo.bal"), S_OK);
    EXPECT_EQ(estado.EstadoImportacion, 0);
    EXPECT_EQ(Filas("select * from articulo"), 3);
}

// A host polling from a timer while the background import waits for its
// start reads 4: unloading the window left by an earlier call is no end of
// this run.
TEST_F(Acciones, ABackgroundImportReads4UntilItEndsAlsoAfterAnEarlierWindow) {
    Articulos("articulo.bal", 3);
    ASSERT_EQ(control->lpVtbl->importar(control.get()), S_OK);
    int visto = -1;
    // The timer fires while EnSegundoPlano is still waiting, so visto records the status in the
    // middle of the run.
    ui::MessageLoop::Current().StartTimer(1, false, [&] { visto = estado.EstadoImportacion; });
    ASSERT_EQ(EnSegundoPlano("articulo.bal"), S_OK);
    EXPECT_EQ(visto, 4);
    EXPECT_EQ(estado.EstadoImportacion, 0);
}

// A host timer that starts a second unattended import while a start waits
// for its window's timer to import the file named is refused, and the first
// imports its file: an unattended import, and a side import that first runs
// the file set before it.
TEST_F(Acciones, ASecondBackgroundStartWhileTheFirstWaitsIsRefused) {
    Articulos("otro.bal", 2);
    // otro.bal has both rows and a layout, so only the refusal explains why otro.log never appears
    // below.
    Diseno("otro.bal", pruebas::DisenoBasico);
    const struct {
        const char* caso;
        std::function<HRESULT()> primera;
        SHORT estado;
    } casos[] = {
        {"background", [this] { return EnSegundoPlano("articulo.bal"); }, 0},
        {"price ranges",
         [this] {
             // The side import takes the file set in Fichero first, as the comment above says.
             estado.Fichero = "articulo.bal";
             return control->lpVtbl->ImportarTramos(control.get());
         },
         11},  // its own file is missing
    };
    Articulos("articulo.bal", 5);
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        // articulo.log is removed for each case, so its presence afterwards shows this case's run
        // wrote it.
        std::filesystem::remove(app / "articulo.log");
        HRESULT segunda = S_OK;
        bool esperaba = false;
        ui::MessageLoop::Current().StartTimer(1, false, [&] {
            const std::shared_ptr<control::frmimportar> ventana = control::frmimportar::Actual();
            // Records that the first start really was waiting on its window's Timer1 when the
            // second start came.
            esperaba = ventana != nullptr && ventana->Timer1Habilitado();
            segunda = EnSegundoPlano("otro.bal");
        });
        ASSERT_EQ(caso.primera(), S_OK);
        EXPECT_TRUE(esperaba);
        EXPECT_EQ(segunda, E_FAIL);
        EXPECT_EQ(estado.Fichero, "articulo.bal");
        EXPECT_EQ(estado.EstadoImportacion, caso.estado);
        EXPECT_EQ(Filas("select * from articulo"), 5);
        EXPECT_TRUE(std::filesystem::exists(app / "articulo.log"));
        EXPECT_FALSE(std::filesystem::exists(app / "otro.log"));
        // Unloads the window so the next case begins without one.
        control::frmimportar::Descargar();
    }
}

TEST_F(Acciones, InBackgroundModeAMissingLayoutStillReads0) {
    Articulos("otro.dat", 3);
    ASSERT_EQ(EnSegundoPlano("otro.dat"), S_OK);
    // The run ends with status 10, yet in background mode Exito reads 0 (see
    // InBackgroundModeAFinishedImportReads0).
    EXPECT_EQ(estado.EstadoImportacion, 10);
    EXPECT_EQ(Exito(), 0);
}

TEST_F(Acciones, ImportarShowsTheWindowForAPerson) {
    Articulos("articulo.bal", 10);
    // These values are preset to show that importar clears Fichero and sets the status back to 4
    // for its new run.
    estado.Fichero = "articulo.bal";
    estado.EstadoImportacion = 0;
    ASSERT_EQ(control->lpVtbl->importar(control.get()), S_OK);
    EXPECT_EQ(estado.Fichero, "");
    EXPECT_EQ(estado.EstadoImportacion, 4);
    const std::shared_ptr<control::frmimportar> ventana = control::frmimportar::Actual();
    ASSERT_NE(ventana, nullptr);
    EXPECT_TRUE(ventana->Formulario().Visible());
    // Opening the window imports nothing; rows arrive only when the person clicks.
    EXPECT_EQ(Filas("select * from articulo"), 0);
    EXPECT_EQ(Porcentaje(), "0");

    // Types the file name and clicks the import button as a person would; the click returns once
    // the rows are in.
    ventana->Formulario().Edit(control::kTxtFichero, "articulo.bal");
    ventana->Formulario().Click(control::kCmdImportar);
    EXPECT_EQ(Filas("select * from articulo"), 10);
    EXPECT_EQ(Exito(), 0);
    // After the import has ended, Porcentaje is the last progress text, which ends in the row
    // count.
    EXPECT_TRUE(Porcentaje().ends_with(" : 10")) << Porcentaje();
    EXPECT_EQ(Porcentaje(), estado.TextoProgreso);
}

// Once an import has set its end status, a person closing the window with
// its close box leaves that status for the host: no cancel, no 2.
TEST_F(Acciones, TheCloseBoxAfterAnImportHasEndedLeavesItsStatus) {
    estado.ActivarLog = true;
    const struct {
        const char* caso;
        std::vector<pruebas::Campo> diseno;
        SHORT estado;
    } casos[] = {{"finished", pruebas::DisenoBasico, 0}, {"bad layout", {{"COD", 0, 6}}, 18}};
    Articulos("articulo.bal", 3);
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        Diseno("articulo.bal", caso.diseno);
        ASSERT_EQ(control->lpVtbl->importar(control.get()), S_OK);
        const std::shared_ptr<control::frmimportar> ventana = control::frmimportar::Actual();
        ASSERT_NE(ventana, nullptr);
        ventana->Formulario().Edit(control::kTxtFichero, "articulo.bal");
        ventana->Formulario().Click(control::kCmdImportar);
        ASSERT_EQ(estado.EstadoImportacion, caso.estado);
        // RequestClose acts as the window's close box.
        ventana->Formulario().RequestClose();
        EXPECT_FALSE(ventana->Cargada());
        EXPECT_EQ(control::frmimportar::Actual(), nullptr);
        EXPECT_FALSE(estado.CancelacionSolicitada);
        EXPECT_FALSE(EnLog("Import Cancelled by User"));
        EXPECT_EQ(Exito(), caso.estado);
    }
}

TEST_F(Acciones, WithoutMostrarFormularioTheWindowIsOnlyLoaded) {
    VARIANT_BOOL no = VARIANT_FALSE;
    // With MostrarFormulario false, importar loads the window hidden, and UserControl_Terminate
    // unloads it.
    ASSERT_EQ(control->lpVtbl->put_MostrarFormulario(control.get(), &no), S_OK);
    ASSERT_EQ(control->lpVtbl->importar(control.get()), S_OK);
    const std::shared_ptr<control::frmimportar> ventana = control::frmimportar::Actual();
    ASSERT_NE(ventana, nullptr);
    EXPECT_FALSE(ventana->Formulario().Visible());
    ASSERT_EQ(control->lpVtbl->UserControl_Terminate(control.get()), S_OK);
    EXPECT_EQ(control::frmimportar::Actual(), nullptr);
}

TEST_F(Acciones, TheSideImportsRunOnTheShownWindowAndReturnWhenOver) {
    using Miembro = HRESULT (*)(_ControlImportVesk*);
    for (const Miembro miembro :
         {control->lpVtbl->ImportarTramos, control->lpVtbl->ImportarFichaVacuno}) {
        estado.EstadoImportacion = 0;
        ASSERT_EQ(miembro(control.get()), S_OK);
        EXPECT_EQ(estado.EstadoImportacion, 11);  // its input file is missing
        const std::shared_ptr<control::frmimportar> ventana = control::frmimportar::Actual();
        ASSERT_NE(ventana, nullptr);
        EXPECT_TRUE(ventana->Formulario().Visible());
        // Unloads the window so the next side import opens its own.
        control::frmimportar::Descargar();
    }
}

TEST_F(Acciones, AFileNameSetBeforeASideImportIsImportedFirst) {
    Articulos("articulo.bal", 4);
    estado.Fichero = "articulo.bal";
    VARIANT_BOOL no = VARIANT_FALSE;
    ASSERT_EQ(control->lpVtbl->put_MostrarFormulario(control.get(), &no), S_OK);
    // The window stays hidden, yet the four rows of articulo.bal are imported before the side
    // import ends with 11 on its own missing file.
    ASSERT_EQ(control->lpVtbl->ImportarTramos(control.get()), S_OK);
    EXPECT_EQ(Filas("select * from articulo"), 4);
    EXPECT_EQ(estado.EstadoImportacion, 11);
}

TEST_F(Acciones, ASideImportIsNotStoppedByTheCancelOfAnEarlierImport) {
    Insertar("articulo", {{"codigo", std::int32_t{1}}, {"usatramos", false}});
    std::filesystem::create_directories(app / "etc");
    // Layout for tramos.dat with fields COD and PRC1, so the one input line names article 1 and a
    // price.
    testsupport::writeBytes(app / "etc" / "tramos.dat.fia",
                            "0\r\n\"COD\",\"d\",1,6,0\r\n\"PRC1\",\"d\",7,12,0\r\n");
    Entrada("tramos.dat", {"000001001250"});
    // The cancel comes first, so CancelacionSolicitada is already set when the side import starts.
    ASSERT_EQ(control->lpVtbl->CancelarImportacion(control.get()), S_OK);
    ASSERT_TRUE(estado.CancelacionSolicitada);

    ASSERT_EQ(control->lpVtbl->ImportarTramos(control.get()), S_OK);
    EXPECT_EQ(estado.EstadoImportacion, 0);
    EXPECT_EQ(Filas("select * from tramos where codigo = 1"), 1);
    // The article was inserted with usatramos false; importing its price range turns it on.
    EXPECT_TRUE(Valor("select usatramos from articulo where codigo = 1", "usatramos").asBool());
}

// The host polls Exito until it leaves 4: a window that goes before it has
// imported anything ends the run it was opened for.
TEST_F(Acciones, AWindowGoneBeforeItImportedAnythingEndsItsRun) {
    // An unattended import without a file name.
    ASSERT_EQ(EnSegundoPlano(""), S_OK);
    // Status 1 for a run without a file name, while Exito still reads 0 because background mode is
    // on.
    EXPECT_EQ(estado.EstadoImportacion, 1);
    EXPECT_EQ(Exito(), 0);
    // Leaving background mode lets the later parts read the raw status through Exito.
    estado.ModoBackground = false;

    // The window for a person, cancelled by the host before any import.
    VARIANT_BOOL si = VARIANT_TRUE;
    ASSERT_EQ(control->lpVtbl->put_MostrarFormulario(control.get(), &si), S_OK);
    ASSERT_EQ(control->lpVtbl->importar(control.get()), S_OK);
    // Cancelling before any import unloads the window, and the run ends with 1.
    ASSERT_EQ(control->lpVtbl->CancelarImportacion(control.get()), S_OK);
    EXPECT_EQ(control::frmimportar::Actual(), nullptr);
    EXPECT_EQ(Exito(), 1);

    // The window loaded hidden, then the control that opened it destroyed: the
    // thread's other control reads the end.
    Referencia otro = CrearControl();
    VARIANT_BOOL no = VARIANT_FALSE;
    ASSERT_EQ(control->lpVtbl->put_MostrarFormulario(control.get(), &no), S_OK);
    ASSERT_EQ(control->lpVtbl->importar(control.get()), S_OK);
    // Releasing the control that opened the hidden window ends the run; otro reads the same
    // per-thread status.
    control.Soltar();
    SHORT exito = -1;
    ASSERT_EQ(otro->lpVtbl->get_Exito(otro.get(), &exito), S_OK);
    EXPECT_EQ(exito, 1);
}

TEST_F(Acciones, ConfigurarShowsTheLayoutEditorUntilItCloses) {
    // An empty kolvarin.exe in the application folder is enough for HayKolvarin to be true.
    Tocar(app / "kolvarin.exe");
    ASSERT_EQ(control->lpVtbl->configurar(control.get()), S_OK);
    EXPECT_TRUE(estado.HayKolvarin);
    // frmconfigurator is null again once configurar returns.
    EXPECT_EQ(estado.frmconfigurator, nullptr);
}

}  // namespace
}  // namespace pruebas_quillora
