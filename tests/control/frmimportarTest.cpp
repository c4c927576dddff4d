// The import window: its load handler, the unattended start, Cancel, the
// layout buttons and what unloading during an import leaves.

#include "import_control/frmimportar.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/control/frmimportarPrueba.h"
#include "ui/MessageLoop.h"

namespace pruebas {
namespace {

using control::Command1;
using control::frmimportar;

class frmimportarTest : public VentanaImportar {
  protected:
    // Layout files of these names (the one of articulo.bal is already there).
    void Disenos(const std::vector<std::string>& nombres) {
        for (const std::string& nombre : nombres)
            Tocar(jwr / "etc" / nombre);
    }

    std::vector<std::string> Captions(const ui::Form& ventana) {
        std::vector<std::string> captions;
        for (int i = 0; i < control::kNumBotonesDiseno; ++i)
            captions.push_back(ventana.Control(Command1(i)).text);
        return captions;
    }
};

TEST_F(frmimportarTest, OnlyTheFirstEightLayoutsByNameGetButtonsWithTheLanguagesTexts) {
    Disenos({"zz.fia", "ab.fia", "Caja.FIA", "d.fia", "e.fia", "f.fia", "g.fia", "h.fia", "x.txt"});
    // Language 1000 gives the English texts checked below.
    estado.Idioma = 1000;
    // An empty file name makes the load interactive; with a name, the load starts the unattended
    // timer import instead.
    estado.Fichero.clear();
    // Cargar loads the window without showing it, which is why Visible is expected false.
    const auto ventana = frmimportar::Cargar();
    const ui::Form& f = ventana->Formulario();
    EXPECT_EQ(Captions(f),
              (std::vector<std::string>{"ab", "articulo.bal", "Caja", "d", "e", "f", "g", "h"}));
    EXPECT_TRUE(f.Control(Command1(7)).enabled);
    EXPECT_EQ(f.Caption(), "Import");
    EXPECT_EQ(f.Control(control::kLabel1).text, "File");
    EXPECT_EQ(f.Control(control::kLblAyuda).text, "Import File");
    EXPECT_EQ(f.Control(control::kCmdImportar).text, "Import");
    EXPECT_EQ(f.Control(control::kCmdCancelar).text, "&Cancel");
    EXPECT_FALSE(f.Visible());
    // With no file name, the timer stays off and Import stays usable.
    EXPECT_FALSE(ventana->Timer1Habilitado());
    EXPECT_TRUE(f.Control(control::kCmdImportar).enabled);
    // The wait line is logged with an empty name after the colon, because Fichero was cleared.
    EXPECT_TRUE(EnLog("Se espera Timer importación.:"));
    EXPECT_EQ(frmimportar::Cargar(), ventana) << "a loaded window is not loaded again";
}

// Each language's full text list (the caption, then every control's text in ControlNames order)
// must equal the list of language 1000.
TEST_F(frmimportarTest, AnyLanguageBaseButTheThreeShowsTheEnglishTexts) {
    // Each call builds a fresh shown window and unloads it before returning, so the next language
    // starts from a new load.
    const auto Textos = [this](std::int16_t idioma) {
        estado.Idioma = idioma;
        const auto ventana = Interactiva();
        const ui::Form& f = ventana->Formulario();
        std::vector<std::string> textos = {f.Caption()};
        for (const std::string& nombre : f.ControlNames())
            textos.push_back(f.Control(nombre).text);
        frmimportar::Descargar();
        return textos;
    };
    const std::vector<std::string> ingles = Textos(1000);
    EXPECT_EQ(ingles.at(0), "Import");
    for (const std::int16_t idioma : {1, 500, -7, 1999})
        EXPECT_EQ(Textos(idioma), ingles) << idioma;
}

TEST_F(frmimportarTest, TheFileNameBoxHasTheFocus) {
    EXPECT_EQ(Interactiva()->Formulario().Focus(), control::kTxtFichero);
}

// While an import runs the result list has the focus, so that a stray Enter
// or Space (a scanner that ends its code with Enter) stops nothing: Enter
// there falls to Import, which is disabled. Once the run is over, the file
// box has the focus again when the run enabled it again (the dispatcher
// does; an importer started by its own button leaves it disabled).
TEST_F(frmimportarTest, DuringARunTheListHasTheFocusAndEnterThereStopsNothing) {
    // Twelve items for the name and layout-button cases, and an input file whose three family
    // lines are expected to give families 7, 8 and 9.
    Articulos("articulo.bal", 12);
    Entrada("fampos.dat", {"01007Pan", "01008Leche", "01009Fruta"});
    // motivo labels the trace; filas and cuantas give the query and row count the run must leave;
    // focoAlFinal is the control that must hold the focus once the run is over.
    struct Caso {
        const char* motivo;
        std::function<void(ui::Form&)> empezar;
        std::string filas;
        long cuantas;
        std::string focoAlFinal;
    };
    const std::vector<Caso> casos{
        {"a name typed and Enter",
         [](ui::Form& f) {
             f.Edit(control::kTxtFichero, "articulo.bal");
             f.PressEnter(control::kTxtFichero);
         },
         "select * from articulo", 12, control::kTxtFichero},
        {"a layout button", [](ui::Form& f) { f.Click(Command1(0)); }, "select * from articulo", 12,
         control::kTxtFichero},
        {"the families button", [](ui::Form& f) { f.Click(control::kCmdFamilias); },
         "select * from fam_code where codi_Fam in (7, 8, 9)", 3, control::kLista},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.motivo);
        // A nonzero start value, so the 0 expected afterwards can only come from the run.
        estado.EstadoImportacion = 4;
        const auto ventana = Interactiva();
        ui::Form& f = ventana->Formulario();
        std::vector<std::string> focos;
        // Only the first change of the progress label is sampled, because of the empty check. The
        // two Enters are posted to the loop, so they arrive while the import yields between lines
        // and not inside the observer call.
        AlCambiar alProgreso(f, [&](const std::string& nombre) {
            if (nombre != control::kLblProgreso || !focos.empty())
                return;
            focos.push_back(f.Focus());
            // Enter, twice, on what has the focus, between two lines.
            ui::MessageLoop::Current().Post([&f] {
                f.PressEnter(f.Focus());
                f.PressEnter(f.Focus());
            });
        });
        caso.empezar(f);
        // Exactly one sample also proves the progress label changed at least once during the run.
        ASSERT_EQ(focos.size(), 1U);
        EXPECT_EQ(focos[0], control::kLista);
        // The list is not a button, so an Enter on it clicks nothing there.
        EXPECT_NE(f.Control(control::kLista).kind, ui::ControlKind::Button);
        EXPECT_EQ(estado.EstadoImportacion, 0);
        EXPECT_EQ(Filas(caso.filas), caso.cuantas);
        // The window is still loaded, so neither Enter cancelled the run.
        EXPECT_TRUE(ventana->Cargada());
        EXPECT_EQ(f.Focus(), caso.focoAlFinal);
        // Unloaded so that the next case's Interactiva builds a new window.
        frmimportar::Descargar();
    }
}

// Together with articulo.bal from SetUp, the two added names make three layouts.
TEST_F(frmimportarTest, WithThreeLayoutsTheOtherButtonsAreEmptyAndDisabled) {
    Disenos({"b.fia", "c.fia"});
    // Language 0 gives the Spanish texts checked below.
    estado.Idioma = 0;
    const auto ventana = Interactiva();
    const ui::Form& f = ventana->Formulario();
    EXPECT_EQ(Captions(f),
              (std::vector<std::string>{"articulo.bal", "b", "c", "", "", "", "", ""}));
    for (int i = 0; i < control::kNumBotonesDiseno; ++i)
        EXPECT_EQ(f.Control(Command1(i)).enabled, i < 3) << i;
    EXPECT_EQ(f.Caption(), "Importación");
    EXPECT_EQ(f.Control(control::kLabel1).text, "Fichero");
    EXPECT_EQ(f.Control(control::kLblAyuda).text,
              "Elija un Fichero Predefinido, o escríbalo explícitamente, y pulse importar...");
    EXPECT_EQ(f.Control(control::kCmdCancelar).text, "Cancelar");
    // Interactiva shows the window, unlike Cargar in the first test.
    EXPECT_TRUE(f.Visible());

    frmimportar::Descargar();
    // Removing etc takes away articulo.bal's layout as well, so a fresh window has all eight
    // captions empty.
    fs::remove_all(jwr / "etc");
    EXPECT_EQ(Captions(Interactiva()->Formulario()), std::vector<std::string>(8));
}

// Setting Fichero makes the load handler enable Timer1 and disable Import. It then waits in the
// message loop, where the posted check runs, and the timer import finishes before Cargar returns.
TEST_F(frmimportarTest, TheUnattendedStartImportsThroughTheTimerBeforeTheLoadReturns) {
    Articulos("articulo.bal", 3);
    estado.Fichero = "articulo.bal";
    std::shared_ptr<frmimportar> cargando;
    // Run by the load handler's first wait step, before the timer fires.
    ui::MessageLoop::Current().Post([&] {
        // Actual already returns the window while its load is still in progress.
        cargando = frmimportar::Actual();
        ASSERT_NE(cargando, nullptr);
        EXPECT_TRUE(cargando->Timer1Habilitado());
        EXPECT_FALSE(cargando->Formulario().Control(control::kCmdImportar).enabled);
    });
    const auto ventana = frmimportar::Cargar();
    EXPECT_EQ(ventana, cargando);
    EXPECT_EQ(estado.EstadoImportacion, 0);
    EXPECT_EQ(Filas("select * from articulo"), 3);
    EXPECT_EQ(ventana->ListaCantidad(), 3);
    EXPECT_FALSE(ventana->Timer1Habilitado());
    EXPECT_TRUE(ventana->Formulario().Control(control::kCmdImportar).enabled);
    // The unattended start never shows the window.
    EXPECT_FALSE(ventana->Formulario().Visible());
    const std::vector<std::string> log = LineasLog();
    const auto espera =
        std::find(log.begin(), log.end(), "Se espera Timer importación.:articulo.bal");
    const auto timer = std::find(log.begin(), log.end(), "Entrada Timer Importación...");
    EXPECT_LT(espera, timer);
    // Checked on its own, because the ordering check above also passes when the timer line is
    // missing and timer equals end.
    EXPECT_NE(timer, log.end());
}

// Forty items make the import long enough to be interrupted once the list has two lines.
TEST_F(frmimportarTest, CancelDuringAnItemImportLeavesTheDriversOneAndUnloadsTheWindow) {
    Articulos("articulo.bal", 40);
    const auto ventana = Interactiva();
    ui::Form& f = ventana->Formulario();
    bool pulsado = false;
    AlCambiar alProgreso(f, [&](const std::string& nombre) {
        // pulsado ensures only one Cancel is posted. Posting it makes the click run from the loop
        // while the import yields.
        if (nombre == control::kLblProgreso && !pulsado && ventana->ListaCantidad() == 2) {
            pulsado = true;
            ui::MessageLoop::Current().Post([&f] { f.Click(control::kCmdCancelar); });
        }
    });
    f.Edit(control::kTxtFichero, "articulo.bal");
    f.PressEnter();
    EXPECT_TRUE(pulsado);
    // A Cancel during an import leaves 1, the item driver's value, and not the 2 of an idle Cancel
    // tested below.
    EXPECT_EQ(estado.EstadoImportacion, 1);
    EXPECT_FALSE(ventana->Cargada());
    EXPECT_FALSE(f.Visible());
    EXPECT_EQ(frmimportar::Actual(), nullptr);
    // Fewer than 40 rows shows that the import stopped before the end of the file.
    EXPECT_LT(Filas("select * from articulo"), 40);
    EXPECT_TRUE(f.Control(control::kCmdImportar).enabled) << "the detached model ran to its end";
}

// Escape and the close box are each tried on a window with no import running.
TEST_F(frmimportarTest, CancelOrTheCloseBoxOnAnIdleWindowLeavesTwo) {
    estado.ActivarLog = true;
    // The unary plus turns each captureless lambda into a plain function pointer, so both share
    // one type in the braced list.
    for (const auto cerrar :
         {+[](ui::Form& f) { f.PressEscape(); }, +[](ui::Form& f) { f.RequestClose(); }}) {
        // The log file is removed on each pass, so EnLog sees only this pass's lines.
        fs::remove(jwr / "logsarnow.txt");
        // The state is reset on each pass, so the expected 2 and the cancel flag come from this
        // close.
        estado.EstadoImportacion = 4;
        estado.CancelacionSolicitada = false;
        const auto ventana = Interactiva();
        cerrar(ventana->Formulario());
        EXPECT_EQ(estado.EstadoImportacion, 2);
        EXPECT_TRUE(estado.CancelacionSolicitada);
        EXPECT_FALSE(ventana->Cargada());
        EXPECT_FALSE(ventana->Formulario().Visible());
        EXPECT_EQ(frmimportar::Actual(), nullptr);
        EXPECT_TRUE(EnLog("Import Cancelled by User"));
    }
}

// The three added layouts sort after articulo.bal, so there are four buttons and Command1(0)
// imports articulo.bal.
TEST_F(frmimportarTest, ALayoutButtonImportsItsFileAndButtonThreeStaysDisabledAfterIt) {
    Disenos({"b.fia", "c.fia", "d.fia"});
    Articulos("articulo.bal", 12);
    const auto ventana = Interactiva();
    ui::Form& f = ventana->Formulario();
    f.Click(Command1(0));
    EXPECT_EQ(estado.EstadoImportacion, 0);
    EXPECT_EQ(f.Control(control::kTxtFichero).text, "articulo.bal");
    EXPECT_EQ(f.Control(control::kLista).items.size(), 12U);
    for (const std::string& habilitado :
         {std::string(control::kCmdImportar), Command1(0), Command1(1), Command1(2),
          std::string(control::kCmdFichas), std::string(control::kCmdTaras),
          std::string(control::kTxtFichero)})
        EXPECT_TRUE(f.Control(habilitado).enabled) << habilitado;
    for (const std::string& deshabilitado :
         {Command1(3), std::string(control::kCmdClientes), std::string(control::kCmdFamilias),
          std::string(control::kCmdVend)})
        EXPECT_FALSE(f.Control(deshabilitado).enabled) << deshabilitado;
    // The help label still shows the wait text after the run.
    EXPECT_EQ(f.Control(control::kLblAyuda).text, "Please wait");
}

TEST_F(frmimportarTest, UnloadedDuringItsImportTheWindowStaysDetachedAndTheImportRunsOn) {
    Articulos("articulo.bal", 5);
    estado.Fichero = "articulo.bal";
    std::shared_ptr<frmimportar> durante;
    // A raw pointer that stays null unless the posted task ran during the load.
    AlCambiar* observador = nullptr;
    std::unique_ptr<AlCambiar> alLista;
    // Unloaded at the first list line, as the control's background status
    // read does while the import yields.
    ui::MessageLoop::Current().Post([&] {
        durante = frmimportar::Actual();
        // When the list receives its first line, an unload is posted, so it runs while the import
        // yields.
        alLista = std::make_unique<AlCambiar>(durante->Formulario(), [&](const std::string& c) {
            if (c == control::kLista && durante->ListaCantidad() == 1)
                ui::MessageLoop::Current().Post([] { frmimportar::Descargar(); });
        });
        observador = alLista.get();
    });
    // Cargar runs the unattended timer import because Fichero is set.
    const auto ventana = frmimportar::Cargar();
    ASSERT_NE(observador, nullptr);
    EXPECT_FALSE(ventana->Cargada());
    EXPECT_EQ(frmimportar::Actual(), nullptr);
    EXPECT_EQ(estado.EstadoImportacion, 0);
    // All five rows arrive, even though the window was unloaded after the first.
    EXPECT_EQ(Filas("select * from articulo"), 5);
    EXPECT_EQ(ventana->ListaCantidad(), 5);
    EXPECT_FALSE(ventana->Formulario().Visible());
    const std::vector<std::string> log = LineasLog();
    // The timer handler was entered once.
    EXPECT_EQ(std::count(log.begin(), log.end(), "Entrada Timer Importación..."), 1);

    // A window unloaded before its timer fired imports nothing and ends the run.
    estado.EstadoImportacion = 4;
    // Fichero is still set, so Mostrar starts a timer load. The posted unload runs in its first
    // wait, before the timer fires.
    ui::MessageLoop::Current().Post([] { frmimportar::Descargar(); });
    EXPECT_FALSE(frmimportar::Mostrar()->Cargada());
    // The unload ends the run with 1 in place of the 4 set above.
    EXPECT_EQ(estado.EstadoImportacion, 1);
    const std::vector<std::string> despues = LineasLog();
    // The count is unchanged, so the unloaded window's timer never ran.
    EXPECT_EQ(std::count(despues.begin(), despues.end(), "Entrada Timer Importación..."), 1);
}

}  // namespace
}  // namespace pruebas
