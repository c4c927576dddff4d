/*
 * Checks EjecutarImportador, the frame an import handler runs its steps through. The
 * EleccionesImportador name the input files and how they are checked, the messages, which control
 * set to disable and whether to re-enable it, the progress text, and how often to yield. The frame
 * checks the inputs and runs the step function with status 4 and a MarcoImportador. It turns the
 * Final returned, or an escaping exception, into status 0, 11, 12 or 18 and records how the run
 * ended. The fixture wraps the steps to note that they ran and to check the status 4 while they
 * run.
 */
#include "import_control/MarcoImportador.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "dbaccess/dao.h"
#include "import_engine/CausaFin.h"
#include "tests/control/ImportadorPrueba.h"
#include "ui/Dialogs.h"
#include "ui/MessageLoop.h"

using namespace control;

namespace {

EleccionesImportador Elecciones() {
    EleccionesImportador e;
    e.entradas = {{CarpetaEntrada::PathFile, "\\uno.dat"}};
    e.mensaje = "ERROR : UNO.DAT";
    e.mensajeSinIdioma = "Fallo en la lectura del archivo uno.dat";
    return e;
}

class MarcoImportadorTest : public pruebas_control::ImportadorPrueba {
  protected:
    // Runs the frame with these steps, recording whether they ran.
    void Ejecutar(const EleccionesImportador& elecciones, const PasosImportador& pasos) {
        EjecutarImportador(*ventanaImportar, elecciones, [&](MarcoImportador& marco) {
            pasosEjecutados = true;
            EXPECT_EQ(estado.EstadoImportacion, 4);
            return pasos(marco);
        });
    }

    bool Habilitado(const char* control) const { return ventanaImportar->Control(control).enabled; }

    bool pasosEjecutados = false;
};

Final Terminado(MarcoImportador&) {
    return Final::Terminado;
}

// Without uno.dat the steps never run and the run ends with 11, silently even with messages on.
// The help text and the disabled kCmdImportar are still set, and nothing re-enables them on this
// end.
TEST_F(MarcoImportadorTest, AMissingInputEndsWith11BeforeTheStepsWithTheControlsLeftDisabled) {
    estado.MuestraMensajes = true;
    Ejecutar(Elecciones(), Terminado);
    EXPECT_FALSE(pasosEjecutados);
    EXPECT_EQ(estado.EstadoImportacion, 11);
    EXPECT_TRUE(LineasLog().empty());
    EXPECT_TRUE(Mensajes().empty());
    EXPECT_FALSE(Habilitado(kCmdImportar));
    EXPECT_TRUE(Habilitado(kCmdFamilias));  // the short set
    EXPECT_EQ(ventanaImportar->Control(kLblAyuda).text,
              "Importando el Fichero. Puede tardar varios minutos. Por favor, espere");
}

TEST_F(MarcoImportadorTest, EndsOfTheStepsGiveTheirStatusAndOnlyANormalEndEnablesControls) {
    struct Caso {
        Final final;
        bool habilitarAlFinal;
        std::int16_t estado;
        bool habilitado;
        std::vector<std::string> mensajes;
    };
    // Status follows the Final: Terminado gives 0, SinEntrada 11, DatosIncorrectos 18, and
    // PasosFallidos 12 with the failure message. The long set comes back only when
    // habilitarAlFinal is set and the end is Terminado or PasosFallidos.
    const std::vector<Caso> casos = {
        {Final::Terminado, false, 0, false, {}},
        {Final::Terminado, true, 0, true, {}},
        {Final::SinEntrada, true, 11, false, {}},
        {Final::DatosIncorrectos, true, 18, false, {}},
        {Final::PasosFallidos, false, 12, false, {"Fallo en la lectura del archivo uno.dat"}},
        {Final::PasosFallidos, true, 12, true, {"Fallo en la lectura del archivo uno.dat"}},
    };
    FicheroEntrada("uno.dat", {});
    estado.MuestraMensajes = true;
    for (const Caso& caso : casos) {
        ui::ThreadHeadlessDialogs().Clear();
        // A fresh form per case, so a control re-enabled in one case cannot pass for the next.
        ventanaImportar = CrearFormularioImportar();
        EleccionesImportador e = Elecciones();
        e.deshabilitar = JuegoControles::Largo;
        e.habilitarAlFinal = caso.habilitarAlFinal;
        Ejecutar(e, [&](MarcoImportador&) { return caso.final; });
        EXPECT_EQ(estado.EstadoImportacion, caso.estado);
        EXPECT_EQ(Habilitado(kCmdVend), caso.habilitado);
        EXPECT_EQ(Habilitado(kCmdImportar), caso.habilitado);
        EXPECT_FALSE(Habilitado(kTxtFichero));
        EXPECT_EQ(Mensajes(), caso.mensajes);
    }
    // None of these ends writes a log line, not even PasosFallidos.
    EXPECT_TRUE(LineasLog().empty());
}

TEST_F(MarcoImportadorTest, AnErrorTakesTheErrorPathWithTheChosenLogLineAndMessage) {
    struct Caso {
        bool registrarError;
        bool muestraMensajes;
        std::int16_t idioma;
        std::vector<std::string> log;
        std::vector<std::string> mensajes;
    };
    // registrarError decides the log line "Error:<number> --> <text>", MuestraMensajes decides
    // whether any message shows, and idioma picks its text.
    const std::vector<Caso> casos = {
        {true, true, 0, {"Error:3022 --> duplicada"}, {"Fallo en la lectura del archivo uno.dat"}},
        {false, true, 1000, {}, {"ERROR : UNO.DAT"}},
        {true, false, 1000, {"Error:3022 --> duplicada"}, {}},
    };
    FicheroEntrada("uno.dat", {});
    for (const Caso& caso : casos) {
        // The log file is removed so each case reads only its own lines.
        std::filesystem::remove(rutaBase().parent_path() / "logsarnow.txt");
        ui::ThreadHeadlessDialogs().Clear();
        estado.MuestraMensajes = caso.muestraMensajes;
        estado.Idioma = caso.idioma;
        EleccionesImportador e = Elecciones();
        e.registrarError = caso.registrarError;
        e.habilitarAlFinal = true;
        Ejecutar(e, [](MarcoImportador&) -> Final {
            throw dao::Error(dao::err::DuplicateKey, "duplicada");
        });
        EXPECT_EQ(estado.EstadoImportacion, 12);
        EXPECT_EQ(TextosLog(), caso.log);
        EXPECT_EQ(Mensajes(), caso.mensajes);
        // An escaping error leaves kCmdImportar disabled even with habilitarAlFinal set.
        EXPECT_FALSE(Habilitado(kCmdImportar));
    }
    // The last case ran with idioma 1000, so the help text is the English one.
    EXPECT_EQ(ventanaImportar->Control(kLblAyuda).text, "Please wait");
}

TEST_F(MarcoImportadorTest, AnyErrorEscapingTheStepsEndsWith12) {
    FicheroEntrada("uno.dat", {});
    // Anything thrown, here an int, takes the same error path.
    Ejecutar(Elecciones(), [](MarcoImportador&) -> Final { throw 7; });
    EXPECT_EQ(estado.EstadoImportacion, 12);
}

// How a run ended is recorded as data for the host: the file that is
// missing (a layout named as one), no active section, the error of the
// error path.
TEST_F(MarcoImportadorTest, TheEndOfARunIsRecordedAsData) {
    using engine::MotivoFin;
    EleccionesImportador conDiseno = Elecciones();
    // The added layout input is never created here, so once uno.dat exists the missing file is the
    // layout.
    conDiseno.entradas.push_back({CarpetaEntrada::Aplicacion, "\\etc\\uno.dat.fia"});
    // With uno.dat absent the cause names the missing input file.
    Ejecutar(Elecciones(), Terminado);
    EXPECT_EQ(engine::UltimaCausa().motivo, MotivoFin::EntradaFalta);
    EXPECT_EQ(engine::UltimaCausa().fichero.filename(), "uno.dat");
    FicheroEntrada("uno.dat", {});
    Ejecutar(conDiseno, Terminado);
    EXPECT_EQ(engine::UltimaCausa().motivo, MotivoFin::DisenoFalta);
    EXPECT_EQ(engine::UltimaCausa().estado, 11);
    // SinEntrada from the steps is recorded as no active section.
    Ejecutar(Elecciones(), [](MarcoImportador&) { return Final::SinEntrada; });
    EXPECT_EQ(engine::UltimaCausa().motivo, MotivoFin::SinSeccionActiva);
    Ejecutar(Elecciones(), [](MarcoImportador&) -> Final {
        throw dao::Error(dao::err::DuplicateKey, "duplicada");
    });
    EXPECT_EQ(engine::UltimaCausa().motivo, MotivoFin::ErrorEjecucion);
    EXPECT_EQ(engine::UltimaCausa().estado, 12);
    EXPECT_EQ(engine::UltimaCausa().error.numero, dao::err::DuplicateKey);
    // A normal end replaces the previous cause with Ninguno, so the error from the run before is
    // not left as the last cause.
    Ejecutar(Elecciones(), Terminado);
    EXPECT_EQ(engine::UltimaCausa().motivo, MotivoFin::Ninguno);
}

TEST_F(MarcoImportadorTest, InputFilesAreCheckedAllOrAnyAndFoundLetterCaseAside) {
    // The layout is stored in upper case while the choice names it in lower case.
    FicheroAplicacionConLineas("etc/DOS.DAT.FIA", {});
    EleccionesImportador e = Elecciones();
    e.entradas.push_back({CarpetaEntrada::Aplicacion, "\\etc\\dos.dat.fia"});
    // By default every input must exist; uno.dat is missing, so the run ends with 11.
    Ejecutar(e, Terminado);
    EXPECT_EQ(estado.EstadoImportacion, 11);

    e.comprobacion = Comprobacion::Alguno;
    // With Alguno one found input is enough; Entrada gives nothing for the missing one and the
    // found path, in its stored letter case, for the other.
    Ejecutar(e, [](MarcoImportador& marco) {
        EXPECT_FALSE(marco.Entrada(0));
        EXPECT_EQ(marco.Entrada(1)->filename(), "DOS.DAT.FIA");
        return Final::Terminado;
    });
    EXPECT_EQ(estado.EstadoImportacion, 0);
}

TEST_F(MarcoImportadorTest, ABlankInputFolderBecomesTheApplicationFolderWhenChosen) {
    FicheroAplicacionConLineas("uno.dat", {});
    // A folder of only blanks is replaced, with carpetaPorDefecto, by the application folder where
    // uno.dat was written, and that folder is stored back into PathFile.
    estado.PathFile = "  ";
    EleccionesImportador e = Elecciones();
    e.carpetaPorDefecto = true;
    Ejecutar(e, Terminado);
    EXPECT_EQ(estado.EstadoImportacion, 0);
    EXPECT_EQ(estado.PathFile, carpetaAplicacion().string());
}

TEST_F(MarcoImportadorTest, ProgressTextsAndTheYieldOfEvery51Lines) {
    FicheroEntrada("uno.dat", {});
    for (int i = 0; i < 20; ++i) {
        ventanaImportar->AddItem(kLista, "linea");
    }
    EleccionesImportador e = Elecciones();
    e.progreso = TextoLinea::Idioma537;
    e.cesion = Cesion::Cada51Lineas;
    estado.Idioma = 1000;
    std::vector<int> cesiones;
    int linea = 0;
    bool seguir = true;
    ui::MessageLoop& bucle = ui::MessageLoop::Current();
    // Each run of anotar records the current line and posts itself again, so each yield records
    // one line.
    std::function<void()> anotar = [&] {
        cesiones.push_back(linea);
        if (seguir) {
            bucle.Post(anotar);
        }
    };
    bucle.Post(anotar);
    Ejecutar(e, [&](MarcoImportador& marco) {
        marco.IniciarProgreso();
        for (linea = 1; linea <= 250; ++linea) {
            marco.MostrarLinea(linea);
            marco.Ceder();
        }
        return Final::Terminado;
    });
    seguir = false;
    bucle.ProcessPending();  // the one posted at the last yield
    EXPECT_EQ(cesiones, (std::vector<int>{51, 102, 153, 204, 251}));
    // Idioma537 with idioma 1000 gives the English "Line : " text.
    EXPECT_EQ(estado.TextoProgreso, "Line : 250");
    EXPECT_EQ(ventanaImportar->Control(kLblProgreso).text, "Line : 250");
    EXPECT_TRUE(ventanaImportar->Control(kLblProgreso).visible);
    EXPECT_EQ(ventanaImportar->Control(kLista).topIndex, 10);
}

}  // namespace
