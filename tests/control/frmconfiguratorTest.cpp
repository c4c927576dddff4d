/*
 * Tests the headless layout editor frmconfigurator. The tests cover captions and field catalogues
 * per language, opening .fia layouts from the host folder's etc folder, adding fields under the
 * position, input-box and description checks, deleting fields, and saving or refusing to save. The
 * fixture resets the per-thread import state and the headless dialogs for each test. It drives the
 * window through ui::Form calls such as Edit, Click, Select and PressEnter. It then reads the
 * outcome from control states, the dialogs' recorded messages and questions, and the bytes left on
 * disk. The full-disk test forks a child that mounts a small tmpfs over the temporary folder, and
 * it skips when no mount is possible.
 */
#include "import_control/frmconfigurator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>
#include "import_engine/VarPublics.h"
#include "import_engine/configurator.h"

#include <cstdint>
#include <fstream>
#include <functional>

#include "platform/TextFile.h"
#include "tests/support/TempDir.h"
#include "ui/Dialogs.h"
#include "ui/MessageLoop.h"

namespace {

namespace fs = std::filesystem;
using namespace control::configurador;
using control::frmconfigurator;
using testsupport::readBytes;
using testsupport::TempDir;
using testsupport::writeBytes;

// The layout of the examples: COD 1-6, PLU 7-10, TXT 20-40 (line 0).
const std::string kTresCampos =
    "1\r\n"
    "\"COD\",\"C\xF3"
    "digo\",1,6,0\r\n"
    "\"PLU\",\"Plu\",7,10,0\r\n"
    "\"TXT\",\"Texto\",20,40,0\r\n";

// Refusal text for positions that overlap an existing field, fall below 1 or lie beyond the
// positions allowed; many table cases share it.
const std::string kNoSePuedeInsertar = "No se puede insertar el elemento en esa posición";

// The names in a folder, sorted.
std::vector<std::string> Nombres(const fs::path& carpeta) {
    // Keeps bare file names, not paths, so results compare with plain name lists.
    std::vector<std::string> nombres;
    for (const auto& entrada : fs::directory_iterator(carpeta)) {
        nombres.push_back(entrada.path().filename().string());
    }
    // Sorted because directory_iterator yields entries in no defined order.
    std::sort(nombres.begin(), nombres.end());
    return nombres;
}

// The exit code of a child process that could mount nothing.
constexpr int kSinMontaje = 77;

// Writes one line to a file of /proc/self.
bool Escribir(const char* fichero, const std::string& linea) {
    std::ofstream salida(fichero);
    salida << linea;
    // Closing flushes the line into the /proc file, where the kernel validates it; a refused write
    // leaves the stream failed, and that is what the result reports.
    salida.close();
    return static_cast<bool>(salida);
}

// Makes this process a mount namespace of its own, as root or else as the
// root of a user namespace of its own, where nothing it mounts is seen
// outside.
bool EspacioDeMontajePropio() {
    // Read before unshare: after entering a new user namespace, and until its maps are written,
    // these calls return the overflow id, while the maps need the caller's real ids.
    const uid_t usuario = ::geteuid();
    const gid_t grupo = ::getegid();
    // With CAP_SYS_ADMIN a plain mount namespace suffices; otherwise a new user namespace grants
    // that capability inside its own namespaces.
    if (::unshare(CLONE_NEWNS) != 0) {
        // Order matters: an unprivileged process must deny setgroups before it may write gid_map.
        // Each map puts id 0 inside over the caller's single id outside, so files the child
        // creates belong to the caller.
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 ||
            !Escribir("/proc/self/setgroups", "deny") ||
            !Escribir("/proc/self/uid_map", "0 " + std::to_string(usuario) + " 1") ||
            !Escribir("/proc/self/gid_map", "0 " + std::to_string(grupo) + " 1")) {
            // Any failed step means nothing can be mounted here; the child then exits with
            // kSinMontaje.
            return false;
        }
    }
    // Makes every mount in the new namespace private, recursively, so the tmpfs mounted next does
    // not propagate back to the parent when / is a shared mount.
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// Runs `prueba` in a child process that sees a file system of `kb` kB of its
// own (a tmpfs) over the folder, and returns what it returned; nothing when
// no file system can be mounted there (without root and without user
// namespaces).
std::optional<std::string> EnDiscoPequeno(const fs::path& carpeta, int kb,
                                          const std::function<std::string()>& prueba) {
    // The child's result travels back through this pipe as raw bytes, since after fork the child's
    // memory is its own copy.
    int tubo[2];
    if (::pipe(tubo) != 0) {
        return std::nullopt;
    }
    // Forked before anything is unshared, so only the child enters the new namespaces, and the
    // parent keeps seeing the real folder.
    const pid_t hijo = ::fork();
    if (hijo == 0) {
        ::close(tubo[0]);
        // For kb = 64 the option reads size=64k, capping the tmpfs at 64 kB. The child leaves only
        // through _exit, so atexit handlers and static destructors do not run a second time.
        const std::string opciones = "size=" + std::to_string(kb) + "k";
        // The tmpfs hides the folder's real contents from the child only, so it starts empty
        // there.
        if (!EspacioDeMontajePropio() ||
            ::mount("tmpfs", carpeta.c_str(), "tmpfs", 0, opciones.c_str()) != 0) {
            ::_exit(kSinMontaje);
        }
        std::string salida;
        try {
            // The test body runs in the child on the fixture copied at fork, so changes to the
            // editor or the dialogs stay in the child.
            salida = prueba();
        } catch (const std::exception& error) {
            // An exception becomes part of the returned text, so the parent's comparison shows it
            // instead of losing it with the child.
            salida = std::string("exception: ") + error.what();
        }
        // write may take only part of the string, so the loop resumes at the first unsent byte; a
        // failed or zero-length write ends the child with status 1.
        for (std::size_t hecho = 0; hecho < salida.size();) {
            const ssize_t n = ::write(tubo[1], salida.data() + hecho, salida.size() - hecho);
            if (n <= 0) {
                ::_exit(1);
            }
            hecho += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(tubo[1]);
    // The write end is closed first so that read returns 0 once the child exits. Reading
    // everything before waitpid keeps a child with more output than the pipe holds from blocking
    // forever.
    std::string salida;
    char bloque[4096];
    for (ssize_t n; (n = ::read(tubo[0], bloque, sizeof bloque)) > 0;) {
        salida.append(bloque, static_cast<std::size_t>(n));
    }
    ::close(tubo[0]);
    int estado = 0;
    // A failed fork (hijo < 0) is checked only here; its read loop ends at once because the only
    // write end is already closed. It returns text rather than nothing, so the test fails instead
    // of skipping.
    if (hijo < 0 || ::waitpid(hijo, &estado, 0) != hijo) {
        return "no child process";
    }
    // Only this status means mounting was impossible, which the caller turns into a skip.
    if (WIFEXITED(estado) && WEXITSTATUS(estado) == kSinMontaje) {
        return std::nullopt;
    }
    // Any other exit status, or death by a signal, comes back as text that cannot equal the
    // expected output.
    if (!WIFEXITED(estado) || WEXITSTATUS(estado) != 0) {
        return "the child process ended with status " + std::to_string(estado);
    }
    return salida;
}

// One row of the adding table: the code, positions and input-box answers to type, and the expected
// outcome. An empty codigos means the field is refused and the list stays kAntes. A null mensaje
// means the refusal shows no message.
struct CasoAnadir {
    const char* nombre;
    const char* codigo;  // "" leaves the code box empty
    const char* inicio;
    const char* fin;
    // Queued in order before Añadir; std::nullopt answers as if the input box were cancelled.
    // Their count must equal the questions the editor asks.
    std::vector<std::optional<std::string>> respuestas;  // input box answers
    std::vector<std::string> codigos;                    // the list afterwards; {} refused
    const char* mensaje;                                 // the refusal's message
    // Typed after the code is chosen; the description cases override it.
    const char* descripcion = "campo";
};

// An editor over a host folder with an "etc" folder, in this thread's import
// state (Spanish, messages on), loaded and shown without a screen.
class Configurador : public ::testing::Test {
  protected:
    void SetUp() override {
        // The import state belongs to the thread and outlives single tests, so it is reset to
        // defaults before PathJWR is pointed at the temporary folder, under whose etc folder
        // layouts are looked up and saved.
        engine::Estado() = engine::VarPublics();
        estado.PathJWR = jwr.path().string();
        // Messages on, so refusals reach the headless dialogs, where the tests read them.
        estado.MuestraMensajes = true;
        fs::create_directories(jwr / "etc");
        // The dialogs are per thread as well; leftover answers or messages would otherwise leak
        // into this test.
        dialogos().Clear();
    }
    void TearDown() override {
        // Reset again so no later test keeps a path into this temporary folder, which is removed.
        engine::Estado() = engine::VarPublics();
        dialogos().Clear();
    }

    // Static because the headless dialogs belong to the thread, not to a fixture instance.
    static ui::HeadlessDialogs& dialogos() { return ui::ThreadHeadlessDialogs(); }

    // A new editor, loaded and shown (as far as the headless toolkit shows).
    frmconfigurator& Cargar() {
        // emplace destroys any earlier editor and builds a new one, so each call starts with fresh
        // controls; a ui::Form reference taken from the old editor is no longer valid.
        editor.emplace();
        // Form_Load builds the captions and the catalogue for the current Idioma, which is why
        // tests set Idioma before calling Cargar.
        editor->Form_Load();
        editor->Ventana().Show();
        return *editor;
    }
    ui::Form& ventana() { return editor->Ventana(); }

    // Loads an editor and opens the named layout.
    void Abrir(const std::string& nombre) {
        Cargar();
        // Configurar opens the layout named in the box. The name has no folder, because the editor
        // looks in the etc folder under PathJWR.
        ventana().Edit(kTxtFichero, nombre);
        ventana().Click(kCmdEditar);
    }

    // Chooses the code (or leaves the code box empty) and fills the boxes.
    void Teclear(const std::string& codigo, const std::string& inicio, const std::string& fin,
                 const std::string& descripcion = "campo") {
        // A code that is not in the catalogue, such as "", selects nothing and leaves the code box
        // empty, which is how the no-code case is typed.
        const auto& codigos = ventana().Control(kCmbTipo).items;
        const auto elegido = std::find(codigos.begin(), codigos.end(), codigo);
        if (elegido != codigos.end()) {
            ventana().Select(kCmbTipo, static_cast<int>(elegido - codigos.begin()));
        }
        // Typed after the selection because choosing a code fills the description box with the
        // catalogue text, which this then replaces.
        ventana().Edit(kTxtDescripcion, descripcion);
        ventana().Edit(kTxtInicio, inicio);
        ventana().Edit(kTxtFin, fin);
    }

    // The same, then Añadir.
    void Anadir(const std::string& codigo, const std::string& inicio, const std::string& fin,
                const std::string& descripcion = "campo") {
        Teclear(codigo, inicio, fin, descripcion);
        ventana().Click(kCmdNuevo);
    }

    // Opens the example layout (written by the test) and adds the case's field.
    void AnadirAlEjemplo(const CasoAnadir& caso) {
        // Cleared before opening, so the messages and questions checked afterwards belong to this
        // case alone.
        dialogos().Clear();
        Abrir("articulo.bal");
        // Queued before Añadir because the input box, for codes that ask one, takes these answers
        // in order during the click.
        for (const auto& respuesta : caso.respuestas) {
            dialogos().QueueAnswer(respuesta);
        }
        Anadir(caso.codigo, caso.inicio, caso.fin, caso.descripcion);
    }

    // Column 0 of each row, so a TXT field reads as TXT(0), with its extra number in parentheses.
    std::vector<std::string> Codigos() {
        std::vector<std::string> codigos;
        for (const auto& fila : ventana().Control(kLista).rows) {
            codigos.push_back(fila.at(0));
        }
        return codigos;
    }

    std::vector<std::string> Mensajes() {
        std::vector<std::string> textos;
        for (const auto& mensaje : dialogos().Messages()) {
            textos.push_back(mensaje.text);
        }
        return textos;
    }

    // Declared before editor, so the editor is destroyed first and the temporary folder is removed
    // only after it.
    TempDir jwr;
    engine::VarPublics& estado = engine::Estado();
    // Empty until Cargar; optional so that Cargar can replace it several times within one test.
    std::optional<frmconfigurator> editor;
};

TEST_F(Configurador, LoadsWithItsTextsAndOnlyTheNameBoxUsable) {
    Cargar();
    EXPECT_EQ(ventana().Caption(), "Configuración");
    EXPECT_EQ(ventana().Control(kLabel1).text, "Nombre");
    EXPECT_EQ(ventana().Control(kCmdEditar).text, "Configurar");
    EXPECT_EQ(ventana().Control(kCmdBorrar).text, "Borrar");
    EXPECT_EQ(ventana().Control(kLabel2).text, "Tipo de Campo");
    EXPECT_TRUE(ventana().Control(kLabel6).visible);
    EXPECT_EQ(ventana().Control(kTxtFin).hint, "Posición final, contando desde 1 ");
    EXPECT_EQ(ventana().Control(kLista).columns,
              (std::vector<std::string>{"Campo", "Descripción", "Inicio", "Fin"}));
    // The catalogue holds thirty field types, with TARIF. at index 28.
    ASSERT_EQ(ventana().Control(kCmbTipo).items.size(), 30u);
    EXPECT_EQ(ventana().Control(kCmbTipo).items[28], "TARIF.");
    // Before any layout is open, every editing control is disabled.
    for (const char* nombre : {kLista, kCmdAceptar, kTxtInicio, kTxtFin, kCmbTipo, kCmdNuevo,
                               kCmdBorrar, kTxtDescripcion, kChkBalenv}) {
        EXPECT_FALSE(ventana().Control(nombre).enabled) << nombre;
    }
    for (const char* nombre : {kTxtFichero, kCmdEditar, kCmdCancelar}) {
        EXPECT_TRUE(ventana().Control(nombre).enabled) << nombre;
    }
    // With no default button, Enter in a box does not press Aceptar; Cancelar is the cancel
    // button, so Escape closes the window.
    EXPECT_EQ(ventana().DefaultButton(), "");
    EXPECT_EQ(ventana().CancelButton(), kCmdCancelar);
}

TEST_F(Configurador, TheCatalogueAndCaptionsFollowTheLanguage) {
    struct Caso {
        std::int16_t idioma;
        std::size_t indice;
        const char* codigo;
        const char* descripcion;
    };
    // Idioma 0 gives the Spanish texts, 1000 the English ones and 2000 a third block. Codes stay
    // the same in every language, and only the descriptions change.
    for (const Caso& caso :
         {Caso{0, 0, "COD", "Código"}, Caso{1000, 0, "COD", "CODE"}, Caso{1000, 1, "PLU", "Plu"},
          Caso{0, 6, "WGH", "Pesado/No pesado"}, Caso{1000, 6, "WGH", "Weighed/Non-weighed"},
          Caso{0, 12, "TLT", "Tipo de letra"}, Caso{1000, 12, "TLT", "Font "},
          Caso{2000, 12, "TLT", "Fluente"}, Caso{1000, 16, "TRM1", "Zone 1"},
          Caso{1000, 19, "PRC2", "Spr Price 2"},
          Caso{0, 22, "JTEC", "Juego de Tecla en la sección"}, Caso{1000, 22, "JTEC", "Table:"},
          Caso{2000, 26, "BAJA", "Distinto de 0 Indica si baja de artículo"},
          Caso{1000, 29, "ONKEY", "Activar o no tecla en Balanza Vesk"}}) {
        estado.Idioma = caso.idioma;
        // A fresh Cargar rebuilds the catalogue for the Idioma just set.
        const auto& tipos = Cargar().TiposCampo();
        ASSERT_EQ(tipos.size(), 30u);
        EXPECT_EQ(tipos[caso.indice], (control::TipoCampo{caso.codigo, caso.descripcion}))
            << caso.idioma << " " << caso.codigo;
    }
    estado.Idioma = 1000;
    Cargar();
    EXPECT_EQ(ventana().Caption(), "Configuration");
    EXPECT_EQ(ventana().Control(kCmdAceptar).text, "&Accept");
    // In English, Label2 is blank and Label6 is hidden.
    EXPECT_EQ(ventana().Control(kLabel2).text, "");
    EXPECT_FALSE(ventana().Control(kLabel6).visible);
}

TEST_F(Configurador, OpensALayoutInFileOrderWithTheLastRowSelected) {
    // The file name is in capitals while the name typed is in lower case, so the lookup ignores
    // letter case.
    writeBytes(jwr / "etc" / "ARTICULO.BAL.FIA", kTresCampos);
    Abrir("articulo.bal");
    // Rows follow the file's order, and TXT shows its extra number as TXT(0).
    EXPECT_EQ(ventana().Control(kLista).rows,
              (std::vector<std::vector<std::string>>{{"COD", "Código", "1", "6"},
                                                     {"PLU", "Plu", "7", "10"},
                                                     {"TXT(0)", "Texto", "20", "40"}}));
    EXPECT_EQ(editor->NumCamposFia(), 3);
    // The last row, index 2, is selected and scrolled to the top.
    EXPECT_EQ(ventana().Control(kLista).selected, 2);
    EXPECT_EQ(ventana().Control(kLista).topIndex, 2);
    // The file's first line, 1, ticks the Balenv box.
    EXPECT_TRUE(ventana().Control(kChkBalenv).checked);
    EXPECT_FALSE(ventana().Control(kTxtFichero).enabled);
    EXPECT_FALSE(ventana().Control(kCmdEditar).enabled);
    EXPECT_TRUE(ventana().Control(kCmdAceptar).enabled);
    EXPECT_EQ(ventana().Control(kLabel6).text,
              "Edite el contenido del fichero, y pulse 'Aceptar' para guardar");

    // Choosing a code fills the description box from the catalogue.
    ventana().Select(kCmbTipo, 6);
    EXPECT_EQ(ventana().Control(kCmbTipo).text, "WGH");
    EXPECT_EQ(ventana().Control(kTxtDescripcion).text, "Pesado/No pesado");
}

TEST_F(Configurador, AMissingLayoutIsANewEmptyOne) {
    Abrir("nuevo.dat");
    EXPECT_TRUE(ventana().Control(kLista).rows.empty());
    EXPECT_EQ(ventana().Control(kLista).selected, -1);
    EXPECT_FALSE(ventana().Control(kChkBalenv).checked);
    EXPECT_TRUE(ventana().Control(kCmdNuevo).enabled);
    EXPECT_TRUE(dialogos().Messages().empty());
}

// An empty expected list marks a refused addition; the tests then compare the list with kAntes.
const std::vector<std::string> kSinCambio = {};
const std::vector<std::string> kAntes = {"COD", "PLU", "TXT(0)"};

// Each case is tried against the example COD 1-6, PLU 7-10, TXT 20-40. A field is refused when
// either end falls inside an existing field (5-8, 18-30). It is accepted when it encloses one
// (18-50), and it is then placed by its start.
const std::vector<CasoAnadir>& CasosAnadir() {
    // Positions are rounded half to even before the checks, so 10.4 becomes 10, inside PLU. The
    // order check comes first: 3-0 gets the start-after-end message, while 0-0 passes it and is
    // refused for starting below 1. TXT asks for 0-40 and a cancel keeps 0. TARIF. asks for 1-10
    // and a cancel is refused. TLT asks for 0-10.
    static const std::vector<CasoAnadir> casos = {
        {"between", "PRC", "11", "17", {}, {"COD", "PLU", "PRC", "TXT(0)"}, ""},
        {"both ends inside", "PRC", "5", "8", {}, kSinCambio, kNoSePuedeInsertar.c_str()},
        {"end inside", "PRC", "18", "30", {}, kSinCambio, kNoSePuedeInsertar.c_str()},
        {"encloses", "PRC", "18", "50", {}, {"COD", "PLU", "PRC", "TXT(0)"}, ""},
        {"after", "PRC", "41", "45", {}, {"COD", "PLU", "TXT(0)", "PRC"}, ""},
        {"one character", "PRC", "45", "45", {}, {"COD", "PLU", "TXT(0)", "PRC"}, ""},
        {"TXT cancelled",
         "TXT",
         "41",
         "45",
         {std::nullopt},
         {"COD", "PLU", "TXT(0)", "TXT(0)"},
         ""},
        {"TXT 40", "TXT", "41", "45", {"40"}, {"COD", "PLU", "TXT(0)", "TXT(40)"}, ""},
        {"TXT 41", "TXT", "41", "45", {"41"}, kSinCambio, "Valor no válido"},
        {"TXT not a number", "TXT", "41", "45", {"tres"}, kSinCambio, "Valor no válido"},
        {"TARIF. cancelled", "TARIF.", "41", "45", {std::nullopt}, kSinCambio, "Valor no válido"},
        {"TARIF. 2", "TARIF.", "41", "45", {"2"}, {"COD", "PLU", "TXT(0)", "TARIF.(2)"}, ""},
        {"TLT half to even", "TLT", "41", "45", {"10.5"}, {"COD", "PLU", "TXT(0)", "TLT(10)"}, ""},
        {"TLT 11", "TLT", "41", "45", {"11"}, kSinCambio, "Valor no válido"},
        {"start after end",
         "PRC",
         "47",
         "43",
         {},
         kSinCambio,
         "El punto de inicio no puede ser mayor que el final"},
        {"not numeric", "PRC", "41", "x", {}, kSinCambio, "Inicio y Fin deben ser numéricos"},
        {"no code", "", "41", "45", {}, kSinCambio, nullptr},
        {"end 0 before start",
         "PRC",
         "3",
         "0",
         {},
         kSinCambio,
         "El punto de inicio no puede ser mayor que el final"},
        {"start 0", "PRC", "0", "0", {}, kSinCambio, kNoSePuedeInsertar.c_str()},
        {"below 1 enclosing all", "PRC", "-3", "60", {}, kSinCambio, kNoSePuedeInsertar.c_str()},
        {"beyond the positions", "PRC", "41", "1e12", {}, kSinCambio, kNoSePuedeInsertar.c_str()},
        {"rounded into a field", "PRC", "10.4", "10.4", {}, kSinCambio, kNoSePuedeInsertar.c_str()},
        {"double quote",
         "PRC",
         "41",
         "45",
         {},
         kSinCambio,
         "La descripción no puede contener comillas dobles (\")",
         "precio \"oferta\""},
        {"outside Windows-1252",
         "PRC",
         "41",
         "45",
         {},
         kSinCambio,
         "La descripción contiene caracteres que el fichero de configuración no puede guardar "
         "(Windows-1252): Ł ź ✓ 中",
         "Łódź ✓ 中 ✓ ¿€?"},
        {"all in Windows-1252",
         "PRC",
         "41",
         "45",
         {},
         {"COD", "PLU", "TXT(0)", "PRC"},
         "",
         "Año ¿€? ñ"},
    };
    return casos;
}

TEST_F(Configurador, AddingAcceptsOrRefusesAsTheChecksSay) {
    writeBytes(jwr / "etc" / "articulo.bal.fia", kTresCampos);
    for (const CasoAnadir& caso : CasosAnadir()) {
        SCOPED_TRACE(caso.nombre);
        // Each case reopens the example, so earlier additions do not carry over.
        AnadirAlEjemplo(caso);
        EXPECT_EQ(Codigos(), caso.codigos.empty() ? kAntes : caso.codigos);
        // The editor's field count always agrees with the rows shown.
        EXPECT_EQ(editor->NumCamposFia(), static_cast<int>(Codigos().size()));
        EXPECT_EQ(Mensajes(), caso.codigos.empty() && caso.mensaje != nullptr
                                  ? std::vector<std::string>{caso.mensaje}
                                  : std::vector<std::string>{});
        // Each queued answer is taken by exactly one question. Codes without an input box ask
        // none, so an unused answer shows up as a mismatch.
        EXPECT_EQ(dialogos().Questions().size(), caso.respuestas.size());
        // Both boxes keep what was typed, whether the field was added or refused.
        EXPECT_EQ(ventana().Control(kTxtInicio).text, caso.inicio);
        EXPECT_EQ(ventana().Control(kTxtFin).text, caso.fin);
    }
}

TEST_F(Configurador, WithMessagesOffEveryRefusalIsSilent) {
    estado.MuestraMensajes = false;
    writeBytes(jwr / "etc" / "articulo.bal.fia", kTresCampos);
    for (const CasoAnadir& caso : CasosAnadir()) {
        // Only refused cases are tried, since accepted ones show no message anyway.
        if (!caso.codigos.empty()) {
            continue;
        }
        SCOPED_TRACE(caso.nombre);
        AnadirAlEjemplo(caso);
        EXPECT_EQ(Codigos(), kAntes);
        EXPECT_TRUE(dialogos().Messages().empty());
    }
}

TEST_F(Configurador, PositionsAreRoundedHalvesToEven) {
    Abrir("nuevo.dat");
    // 2.5 rounds to 2 and 3.5 to 4: each half goes to the even integer.
    Anadir("PRC", "2.5", "3.5");
    ASSERT_EQ(editor->NumCamposFia(), 1);
    // A CampoFia holds the code, description, start, end and extra number.
    EXPECT_EQ(editor->CamposFia()[0], (engine::CampoFia{"PRC", "campo", 2, 4, 0}));
}

TEST_F(Configurador, TheInputBoxAsksInTheLanguage) {
    struct Caso {
        std::int16_t idioma;
        const char* codigo;
        const char* pregunta;
        const char* titulo;
        const char* rechazo;
    };
    // Every case answers 99, outside each range, so each one also shows the refusal text of its
    // language.
    for (const Caso& caso :
         {Caso{0, "TXT", "¿Qué línea de descriptivo (0-40) ?", "Descriptivo", "Valor no válido"},
          Caso{0, "TLT", "¿Qué TLT corresponde (0-10) ?", "Tipo de Letra", "Valor no válido"},
          Caso{0, "TARIF.", "¿Qué Tarifa corresponde (1-10) ?", "Tarifa", "Valor no válido"},
          Caso{1000, "TXT", "¿TXT (0-40) ?", "Sarnow Basic", "Error."},
          Caso{2000, "TARIF.", "¿TARIFA (1-10) ?", "SarnowBasic", "Error."}}) {
        SCOPED_TRACE(caso.codigo);
        estado.Idioma = caso.idioma;
        dialogos().Clear();
        dialogos().QueueAnswer("99");
        Abrir("nuevo.dat");
        Anadir(caso.codigo, "1", "5");
        ASSERT_EQ(dialogos().Questions().size(), 1u);
        EXPECT_EQ(dialogos().Questions()[0].prompt, caso.pregunta);
        EXPECT_EQ(dialogos().Questions()[0].title, caso.titulo);
        EXPECT_EQ(Mensajes(), std::vector<std::string>{caso.rechazo});
    }
}

TEST_F(Configurador, AdditionsSortByStartWithTheExchangeSort) {
    // Read as written: two fields start at 20, so the sort's order shows.
    writeBytes(jwr / "etc" / "raro.dat.fia",
               "0\r\n\"PRC\",\"a\",20,25,0\r\n\"TAR\",\"b\",20,22,0\r\n\"COD\",\"c\",10,12,0\r\n");
    // Read as written, without sorting, so PRC and TAR keep the file's order ahead of COD.
    Abrir("raro.dat");
    EXPECT_EQ(Codigos(), (std::vector<std::string>{"PRC", "TAR", "COD"}));
    Anadir("PLU", "50", "50");
    // The list PRC 20, TAR 20, COD 10, PLU 50 is sorted by start. Swapping the first entry with
    // the later COD gives COD, TAR, PRC, PLU. A stable sort would keep PRC ahead of TAR.
    EXPECT_EQ(Codigos(), (std::vector<std::string>{"COD", "TAR", "PRC", "PLU"}));
}

TEST_F(Configurador, DeletesTheSelectedFieldAndItsColumnsCanBeUsedAgain) {
    writeBytes(jwr / "etc" / "articulo.bal.fia", kTresCampos);
    Abrir("articulo.bal");
    ventana().Click(kCmdBorrar);  // the last row, selected at opening
    EXPECT_EQ(Codigos(), (std::vector<std::string>{"COD", "PLU"}));
    // Deleting clears the selection, so the next Borrar has nothing to delete.
    EXPECT_EQ(ventana().Control(kLista).selected, -1);
    ventana().Click(kCmdBorrar);  // nothing selected
    EXPECT_EQ(editor->NumCamposFia(), 2);

    // 20-40 belonged to TXT; once TXT is deleted those columns are free, and PRC there is
    // accepted.
    Anadir("PRC", "20", "40");
    EXPECT_EQ(Codigos(), (std::vector<std::string>{"COD", "PLU", "PRC"}));
    // Selects the first row, COD.
    ventana().ItemClick(kLista, 0);
    ventana().Click(kCmdBorrar);
    EXPECT_EQ(Codigos(), (std::vector<std::string>{"PLU", "PRC"}));
}

TEST_F(Configurador, SavesTheLayoutInCapitalsAndCloses) {
    Abrir("nuevo.dat");
    Anadir("COD", "1", "6", "Código");
    // TXT asks for its line; the queued 3 becomes its extra number.
    dialogos().QueueAnswer("3");
    Anadir("TXT", "7", "30", "Descripción, larga");
    // A new layout starts unticked; one click ticks it, so the first saved line is 1.
    ventana().Click(kChkBalenv);
    ventana().Click(kCmdAceptar);
    EXPECT_FALSE(ventana().Visible());
    // Saved under the typed name with the extension in capitals, with CRLF line ends.
    EXPECT_EQ(readBytes(jwr / "etc" / "nuevo.dat.FIA"),
              "1\r\n"
              "\"COD\",\"C\xF3"
              "digo\",1,6,0\r\n"
              "\"TXT\",\"Descripci\xF3n, larga\",7,30,3\r\n");
    // Read back through the engine's own lookup and reader, the saved file yields exactly the
    // fields the editor held.
    const auto ruta = engine::LocalizarDisposicion(estado.PathJWR, "nuevo.dat");
    ASSERT_TRUE(ruta);
    const engine::LecturaFia lectura = engine::LeerDisposicion(*ruta);
    ASSERT_EQ(lectura.resultado, engine::ResultadoFia::Leida) << lectura.motivo;
    EXPECT_EQ(lectura.disposicion.Campos, editor->CamposFia());

    Abrir("vacio.dat");
    ventana().Click(kCmdAceptar);
    EXPECT_FALSE(ventana().Visible());
    // A layout with no fields is saved as its first line alone.
    EXPECT_EQ(readBytes(jwr / "etc" / "vacio.dat.FIA"), "0\r\n");
}

TEST_F(Configurador, SavingReplacesTheLayoutInEveryLetterCase) {
    writeBytes(jwr / "etc" / "articulo.bal.fia", kTresCampos);
    // Two files whose names differ only in letter case.
    writeBytes(jwr / "etc" / "Articulo.Bal.Fia", "0\r\n");
    Abrir("articulo.bal");
    // Deletes TXT, the last row, which is selected on opening.
    ventana().Click(kCmdBorrar);
    ventana().Click(kCmdAceptar);
    std::vector<std::string> nombres;
    for (const auto& entrada : fs::directory_iterator(jwr / "etc")) {
        nombres.push_back(entrada.path().filename().string());
    }
    // Both old spellings are gone, and only the name with the capital extension remains.
    EXPECT_EQ(nombres, std::vector<std::string>{"articulo.bal.FIA"});
    const auto ruta = engine::LocalizarDisposicion(estado.PathJWR, "articulo.bal");
    ASSERT_TRUE(ruta);
    EXPECT_EQ(engine::LeerDisposicion(*ruta).disposicion.Campos.size(), 2u);
}

TEST_F(Configurador, CancelAndEveryOtherCloseWriteNothing) {
    writeBytes(jwr / "etc" / "articulo.bal.fia", kTresCampos);
    // The unary + turns each captureless lambda into a plain function pointer, so the braced list
    // has a single element type.
    for (const auto cerrar :
         {+[](ui::Form& v) { v.Click(kCmdCancelar); }, +[](ui::Form& v) { v.PressEscape(); },
          +[](ui::Form& v) { v.RequestClose(); }}) {
        Abrir("articulo.bal");
        // A real change, so the bytes on disk show whether any of these closes saved it.
        Anadir("PRC", "11", "17");
        cerrar(ventana());
        EXPECT_FALSE(ventana().Visible());
        EXPECT_EQ(readBytes(jwr / "etc" / "articulo.bal.fia"), kTresCampos);
        // No copy with the capital extension appears either.
        EXPECT_FALSE(fs::exists(jwr / "etc" / "articulo.bal.FIA"));
    }
}

TEST_F(Configurador, ALayoutThatCannotBeWrittenKeepsTheWindowOpen) {
    // Removes the empty etc folder, so the layout's folder cannot be found.
    fs::remove(jwr / "etc");
    Abrir("nuevo.dat");
    Anadir("PRC", "1", "5");
    ventana().Click(kCmdAceptar);
    EXPECT_TRUE(ventana().Visible());
    ASSERT_EQ(dialogos().Messages().size(), 1u);
    EXPECT_EQ(dialogos().Messages()[0].text, "No se puede guardar el fichero de configuración " +
                                                 (jwr / "etc" / "nuevo.dat.FIA").string() +
                                                 " (no se encuentra la ruta)");
    // The window stays open and the added field is kept, so the save can be tried again.
    EXPECT_EQ(Codigos(), std::vector<std::string>{"PRC"});

    fs::create_directories(jwr / "ETC");
    ventana().Click(kCmdAceptar);
    EXPECT_FALSE(ventana().Visible());
    EXPECT_EQ(readBytes(jwr / "ETC" / "nuevo.dat.FIA"), "0\r\n\"PRC\",\"campo\",1,5,0\r\n");

    // A name containing a backslash cannot be saved either. The dialogs were not cleared, so this
    // refusal is the second message.
    Abrir("otra\\carpeta");
    ventana().Click(kCmdAceptar);
    EXPECT_TRUE(ventana().Visible());
    EXPECT_EQ(dialogos().Messages().size(), 2u);
}

TEST_F(Configurador, FieldsThatCannotBeCutAreShownAndKept) {
    // PRC starts at 0 and TXT ends before it starts. An addition would be refused for either, yet
    // when read from a file both are shown without a message.
    const std::string raro =
        "1\r\n\"PRC\",\"desde 0\",0,4,0\r\n\"COD\",\"x\",1,6,0\r\n\"TXT\",\"al reves\",9,3,2\r\n";
    writeBytes(jwr / "etc" / "raro.dat.fia", raro);
    Abrir("raro.dat");
    EXPECT_TRUE(dialogos().Messages().empty());
    EXPECT_TRUE(ventana().Control(kChkBalenv).checked);
    EXPECT_EQ(ventana().Control(kLista).rows,
              (std::vector<std::vector<std::string>>{{"PRC", "desde 0", "0", "4"},
                                                     {"COD", "x", "1", "6"},
                                                     {"TXT(2)", "al reves", "9", "3"}}));
    ventana().Click(kCmdAceptar);
    EXPECT_FALSE(ventana().Visible());
    // Saved back byte for byte.
    EXPECT_EQ(readBytes(jwr / "etc" / "raro.dat.FIA"), raro);

    Abrir("raro.dat");
    ventana().ItemClick(kLista, 0);
    // Deleting PRC still writes the other fields unchanged.
    ventana().Click(kCmdBorrar);
    ventana().Click(kCmdAceptar);
    EXPECT_EQ(readBytes(jwr / "etc" / "raro.dat.FIA"),
              "1\r\n\"COD\",\"x\",1,6,0\r\n\"TXT\",\"al reves\",9,3,2\r\n");
}

TEST_F(Configurador, TheUnreadableLayoutMessageIsInTheWindowsLanguage) {
    struct Caso {
        std::int16_t idioma;
        const char* bytes;
        std::string mensaje;  // with the file's path for {1}
    };
    // Three faults: a line with three values, a position that is not a number, and an empty file.
    // Each reason is given in its case's language.
    for (const Caso& caso : {
             Caso{0, "1\r\n\"COD\",\"x\",1,6,0\r\n\"PLU\",\"y\",7\r\n",
                  "No se puede leer el fichero de configuración {1} (la línea 3 tiene 3 valores "
                  "(la primera línea tiene uno, cada línea de campo cinco)). Se edita como un "
                  "fichero nuevo y vacío. Si lo "
                  "cambia y lo acepta, el fichero actual se conserva como copia a su lado."},
             Caso{
                 1000, "1\r\n\"COD\",\"x\",1,6,0\r\n\"PLU\",\"y\",uno,9,0\r\n",
                 "The layout file cannot be read: {1} (line 3, field PLU: a position or the "
                 "extra number is not a valid number). It is edited as a new, empty layout. If you "
                 "change and accept it, the current file is kept beside it as a copy."},
             Caso{2000, "",
                  "Não é possível ler o ficheiro de configuração {1} (o ficheiro não contém "
                  "nenhum valor). É editado como um ficheiro novo e vazio. Se o alterar e "
                  "aceitar, o ficheiro atual é conservado ao seu lado como cópia."},
         }) {
        SCOPED_TRACE(caso.idioma);
        estado.Idioma = caso.idioma;
        dialogos().Clear();
        const fs::path ruta = jwr / "etc" / "malo.dat.fia";
        writeBytes(ruta, caso.bytes);
        Abrir("malo.dat");
        std::string esperado = caso.mensaje;
        // The placeholder is replaced by the file's full path, as the message names it.
        esperado.replace(esperado.find("{1}"), 3, ruta.string());
        EXPECT_EQ(Mensajes(), std::vector<std::string>{esperado});
    }
}

TEST_F(Configurador, AnUnreadableLayoutIsReplacedOnlyWhenChangedAndAfterACopy) {
    const std::string malo = "1\r\n\"COD\",\"x\",uno,6,0\r\n\"PLU\",\"y\",7,9,0\r\n";
    const fs::path etc = jwr / "etc";
    writeBytes(etc / "malo.dat.fia", malo);
    const auto ficheros = [&etc] {
        std::vector<std::string> nombres;
        for (const auto& entrada : fs::directory_iterator(etc)) {
            nombres.push_back(entrada.path().filename().string());
        }
        std::sort(nombres.begin(), nombres.end());
        return nombres;
    };

    // Opened, the box ticked and unticked again: nothing changed, nothing written.
    Abrir("malo.dat");
    // Unreadable, so it is edited as an empty, unticked layout.
    EXPECT_TRUE(ventana().Control(kLista).rows.empty());
    EXPECT_FALSE(ventana().Control(kChkBalenv).checked);
    ventana().Click(kChkBalenv);
    // Ticking and then unticking leaves the layout as read, so Aceptar closes without writing
    // anything.
    ventana().Click(kChkBalenv);
    ventana().Click(kCmdAceptar);
    EXPECT_FALSE(ventana().Visible());
    EXPECT_EQ(ficheros(), std::vector<std::string>{"malo.dat.fia"});
    EXPECT_EQ(readBytes(etc / "malo.dat.fia"), malo);

    // Changed: the file is kept as a copy, then replaced.
    dialogos().Clear();
    Abrir("malo.dat");
    // An added field counts as a change.
    Anadir("PRC", "1", "5");
    ventana().Click(kCmdAceptar);
    EXPECT_FALSE(ventana().Visible());
    // The unreadable file keeps its own spelling with .copia added; the new layout takes the
    // capital extension.
    EXPECT_EQ(ficheros(), (std::vector<std::string>{"malo.dat.FIA", "malo.dat.fia.copia"}));
    EXPECT_EQ(readBytes(etc / "malo.dat.fia.copia"), malo);
    EXPECT_EQ(readBytes(etc / "malo.dat.FIA"), "0\r\n\"PRC\",\"campo\",1,5,0\r\n");
    // The last message names the copy that was kept.
    EXPECT_EQ(Mensajes().back(),
              "El fichero de configuración que no se podía leer se conserva como " +
                  (etc / "malo.dat.fia.copia").string());

    // A copy is never replaced: the next one takes the next name.
    writeBytes(etc / "malo.dat.FIA", "0\r\n\"COD\"\r\n");
    // The layout just saved has been overwritten with an unreadable one, so opening it again leads
    // to a second copy.
    Abrir("malo.dat");
    ventana().Click(kChkBalenv);
    ventana().Click(kCmdAceptar);
    // The new copy takes .copia2 although no file is spelt malo.dat.FIA.copia; the earlier copy is
    // left untouched.
    EXPECT_EQ(ficheros(), (std::vector<std::string>{"malo.dat.FIA", "malo.dat.FIA.copia2",
                                                    "malo.dat.fia.copia"}));
    EXPECT_EQ(readBytes(etc / "malo.dat.FIA.copia2"), "0\r\n\"COD\"\r\n");
    EXPECT_EQ(readBytes(etc / "malo.dat.fia.copia"), malo);
    EXPECT_EQ(readBytes(etc / "malo.dat.FIA"), "1\r\n");
}

TEST_F(Configurador, AnUnreadableLayoutThatCannotBeCopiedIsNotReplaced) {
    // The copy's name is longer than a file name may be.
    const std::string nombre(251 - 4, 'n');
    const fs::path ruta = jwr / "etc" / (nombre + ".dat.fia");
    writeBytes(ruta, "1\r\n\"COD\"\r\n");
    Abrir(nombre + ".dat");
    Anadir("PRC", "1", "5");
    // Cleared so that only the save's messages are counted.
    dialogos().Clear();
    ventana().Click(kCmdAceptar);
    EXPECT_TRUE(ventana().Visible());
    ASSERT_EQ(Mensajes().size(), 1u);
    EXPECT_TRUE(Mensajes()[0].starts_with("No se puede conservar la copia " + ruta.string() +
                                          ".copia del fichero que no se podía leer ("))
        << Mensajes()[0];
    EXPECT_TRUE(Mensajes()[0].ends_with("). No se ha guardado nada.")) << Mensajes()[0];
    EXPECT_EQ(readBytes(ruta), "1\r\n\"COD\"\r\n");
    // Nothing else was written: the folder holds only the original file.
    EXPECT_EQ(std::distance(fs::directory_iterator(jwr / "etc"), fs::directory_iterator()), 1);
}

TEST_F(Configurador, ShownModallyUntilItCloses) {
    // Without a screen and with nothing pending the window closes at once.
    control::MostrarConfigurador();
    // Once the window closes, the shared pointer to it is cleared.
    EXPECT_EQ(estado.frmconfigurator, nullptr);

    // Posted before showing, so it runs from inside the modal loop while the window is shown.
    ui::MessageLoop::Current().Post([this] {
        ui::Form* ventana = estado.frmconfigurator;
        ASSERT_NE(ventana, nullptr);
        control::MostrarConfigurador();  // already shown: returns at once
        ventana->Edit(kTxtFichero, "tec.dat");
        ventana->Click(kCmdEditar);
        ventana->Select(kCmbTipo, 0);
        ventana->Edit(kTxtInicio, "1");
        ventana->Edit(kTxtFin, "6");
        ventana->Click(kCmdNuevo);
        // Aceptar saves and closes, which ends the modal loop and lets the outer call return.
        ventana->Click(kCmdAceptar);
    });
    control::MostrarConfigurador();
    EXPECT_EQ(estado.frmconfigurator, nullptr);
    EXPECT_EQ(readBytes(jwr / "etc" / "tec.dat.FIA"),
              "0\r\n\"COD\",\"C\xF3"
              "digo\",1,6,0\r\n");

    // Unloading from inside the loop ends it as well.
    ui::MessageLoop::Current().Post([] { control::DescargarConfigurador(); });
    control::MostrarConfigurador();
    EXPECT_EQ(estado.frmconfigurator, nullptr);
}

// Opened, MOS deleted, another field typed in, and Enter with the focus on
// each control in turn: only a focused button does anything.
TEST_F(Configurador, EnterInABoxNeitherSavesNorClosesAndPressesOnlyAFocusedButton) {
    struct Caso {
        const char* foco;
        bool abierto;
        std::vector<std::string> codigos;
    };
    const std::vector<std::string> sinMos = {"COD", "PLU", "TXT(0)"};
    const fs::path etc = jwr / "etc";
    for (const Caso& caso : {
             Caso{kTxtDescripcion, true, sinMos},
             Caso{kTxtInicio, true, sinMos},
             Caso{kTxtFin, true, sinMos},
             Caso{kCmbTipo, true, sinMos},
             Caso{kLista, true, sinMos},
             Caso{kChkBalenv, true, sinMos},
             Caso{kTxtFichero, true, sinMos},  // disabled once a layout is open
             Caso{"", true, sinMos},
             Caso{kCmdNuevo, true, {"COD", "PLU", "TXT(0)", "CAD"}},
             Caso{kCmdBorrar, true, {"PLU", "TXT(0)"}},
             Caso{kCmdCancelar, false, sinMos},
             Caso{kCmdAceptar, false, sinMos},
         }) {
        SCOPED_TRACE(caso.foco);
        // The folder is rebuilt for each case because an earlier Aceptar renamed the file to the
        // capital extension.
        fs::remove_all(etc);
        fs::create_directories(etc);
        // MOS is appended so that deleting it, the selected last row, leaves the example's three
        // fields.
        const std::string conMos = kTresCampos + "\"MOS\",\"Mostrador\",50,52,0\r\n";
        writeBytes(etc / "articulo.bal.fia", conMos);
        Abrir("articulo.bal");
        ventana().Click(kCmdBorrar);  // MOS, the last row, selected at opening
        // Selects COD, so a focused Borrar deletes it.
        ventana().ItemClick(kLista, 0);
        // CAD 60-65 is typed but not added, so only a focused Añadir adds it.
        Teclear("CAD", "60", "65");
        ASSERT_EQ(Codigos(), sinMos);
        ventana().PressEnter(caso.foco);
        EXPECT_EQ(ventana().Visible(), caso.abierto);
        EXPECT_EQ(Codigos(), caso.codigos);
        // Only a saving Aceptar changes the file's spelling; every other case leaves the original
        // bytes in place.
        const bool guardado = std::string(caso.foco) == kCmdAceptar;
        EXPECT_EQ(Nombres(etc),
                  std::vector<std::string>{guardado ? "articulo.bal.FIA" : "articulo.bal.fia"});
        if (!guardado) {
            EXPECT_EQ(readBytes(etc / "articulo.bal.fia"), conMos);
        }
    }
}

TEST_F(Configurador, AnEmptyNameIsRefusedAndEnterInTheNameBoxOpensTheNamedLayout) {
    for (const char* nombre : {"", "   "}) {
        for (const bool conEnter : {false, true}) {
            SCOPED_TRACE(std::string("'") + nombre + "'" + (conEnter ? " Enter" : " Editar"));
            Cargar();
            dialogos().Clear();
            ventana().Edit(kTxtFichero, nombre);
            if (conEnter) {
                ventana().PressEnter(kTxtFichero);
            } else {
                ventana().Click(kCmdEditar);
            }
            EXPECT_EQ(Mensajes(),
                      std::vector<std::string>{"Escriba el nombre del fichero de configuración"});
            EXPECT_TRUE(ventana().Control(kTxtFichero).enabled);
            EXPECT_FALSE(ventana().Control(kCmdAceptar).enabled);
            // With no layout open, Añadir and Aceptar change nothing, and the window stays open.
            Anadir("PRC", "1", "5");
            ventana().Click(kCmdAceptar);
            EXPECT_TRUE(ventana().Visible());
        }
    }
    // No attempt wrote any file.
    EXPECT_TRUE(fs::is_empty(jwr / "etc"));

    writeBytes(jwr / "etc" / "articulo.bal.fia", kTresCampos);
    Cargar();
    ventana().Edit(kTxtFichero, "articulo.bal");
    // Enter in the name box does what Configurar does.
    ventana().PressEnter(kTxtFichero);
    EXPECT_EQ(Codigos(), kAntes);
    EXPECT_FALSE(ventana().Control(kTxtFichero).enabled);
    EXPECT_TRUE(ventana().Control(kCmdAceptar).enabled);
    EXPECT_TRUE(ventana().Visible());
}

// Everything the editor says: its captions, hints and columns, its field
// codes' descriptions, and the messages of two refusals.
std::vector<std::string> LoQueDice(frmconfigurator& editor, ui::HeadlessDialogs& dialogos) {
    // Starts with the caption, then each control's name, text, hint, visibility and columns in
    // ControlNames order.
    std::vector<std::string> dice = {editor.Ventana().Caption()};
    for (const std::string& nombre : editor.Ventana().ControlNames()) {
        const ui::ControlState& control = editor.Ventana().Control(nombre);
        dice.insert(dice.end(),
                    {nombre, control.text, control.hint, control.visible ? "visible" : "hidden"});
        dice.insert(dice.end(), control.columns.begin(), control.columns.end());
    }
    for (const control::TipoCampo& tipo : editor.TiposCampo()) {
        dice.push_back(tipo.Descripcion);
    }
    dialogos.Clear();
    ui::Form& ventana = editor.Ventana();
    ventana.Edit(kTxtFichero, "articulo.bal");
    ventana.Click(kCmdEditar);
    // Type 5 is chosen; any valid selection would do.
    ventana.Select(kCmbTipo, 5);
    // 5-8 overlaps COD and PLU, and 47-43 starts after it ends: two refusals with different
    // messages.
    for (const auto& [inicio, fin] : {std::pair{"5", "8"}, std::pair{"47", "43"}}) {
        ventana.Edit(kTxtInicio, inicio);
        ventana.Edit(kTxtFin, fin);
        ventana.Click(kCmdNuevo);
    }
    for (const auto& mensaje : dialogos.Messages()) {
        dice.push_back(mensaje.text);
    }
    return dice;
}

TEST_F(Configurador, AnyLanguageBaseButTheThreeReadsEveryTextInEnglish) {
    writeBytes(jwr / "etc" / "articulo.bal.fia", kTresCampos);
    struct Caso {
        std::int16_t propiedad;
        std::int16_t guardado;  // what the property stores
        std::int16_t bloque;    // the block of the texts shown
    };
    // FijarIdioma stores each value as given, except 3000, which is stored as 1000. Any stored
    // value other than 0, 1000 and 2000 shows the English block.
    for (const Caso& caso :
         {Caso{0, 0, 0}, Caso{1000, 1000, 1000}, Caso{2000, 2000, 2000}, Caso{3000, 1000, 1000},
          Caso{1, 1, 1000}, Caso{500, 500, 1000}, Caso{-7, -7, 1000}, Caso{1999, 1999, 1000}}) {
        SCOPED_TRACE(caso.propiedad);
        engine::FijarIdioma(estado, caso.propiedad);
        EXPECT_EQ(estado.Idioma, caso.guardado);
        const std::vector<std::string> dice = LoQueDice(Cargar(), dialogos());
        // The texts are compared with those the block itself loads.
        estado.Idioma = caso.bloque;
        EXPECT_EQ(dice, LoQueDice(Cargar(), dialogos()));
        EXPECT_EQ(ventana().Control(kCmdAceptar).text,
                  caso.bloque == 1000 ? "&Accept" : (caso.bloque == 0 ? "Aceptar" : "Aceitar"));
    }
}

TEST_F(Configurador, AFieldAddedIsInViewInALongLayout) {
    // Forty fields of five columns from 1 to 205, without 101 to 105.
    std::string largo = "0\r\n";
    // i from 0 to 40 gives fields 1-5, 6-10 and so on up to 201-205; skipping i = 20 leaves
    // 101-105 free.
    for (int i = 0; i < 41; ++i) {
        if (i != 20) {
            largo += "\"PRC\",\"p\"," + std::to_string(i * 5 + 1) + "," +
                     std::to_string(i * 5 + 5) + ",0\r\n";
        }
    }
    writeBytes(jwr / "etc" / "largo.dat.fia", largo);
    Abrir("largo.dat");
    ASSERT_EQ(editor->NumCamposFia(), 40);
    // COD fills the gap, so it lands at index 20 among the fields sorted by start, and the list
    // scrolls it to the top.
    Anadir("COD", "101", "105");
    EXPECT_EQ(Codigos().at(20), "COD");
    EXPECT_EQ(ventana().Control(kLista).topIndex, 20);
    // 300-301 starts after all the others and becomes the last of 42 fields, at index 41.
    Anadir("PLU", "300", "301");
    EXPECT_EQ(Codigos().at(41), "PLU");
    EXPECT_EQ(ventana().Control(kLista).topIndex, 41);
}

TEST_F(Configurador, AFolderWhereTheLayoutWouldBeIsNeitherReplacedNorRemoved) {
    const fs::path etc = jwr / "etc";
    for (const auto& [nombre, dentro] :
         {std::pair{"articulo.bal.fia", false}, std::pair{"articulo.bal.fia", true},
          std::pair{"articulo.bal.FIA", false}}) {
        SCOPED_TRACE(std::string(nombre) + (dentro ? " with a file" : " empty"));
        fs::remove_all(etc);
        // A folder takes the layout's name, empty or not, in either spelling.
        fs::create_directories(etc / nombre);
        if (dentro) {
            writeBytes(etc / nombre / "dentro.txt", "x");
        }
        dialogos().Clear();
        Abrir("articulo.bal");
        Anadir("PRC", "1", "5");
        ventana().Click(kCmdAceptar);
        EXPECT_TRUE(ventana().Visible());
        // The message names the folder's path.
        EXPECT_EQ(Mensajes(),
                  std::vector<std::string>{"No se puede guardar el fichero de configuración " +
                                           (etc / nombre).string() +
                                           " (error de acceso a la ruta o al fichero)"});
        // The folder is neither replaced nor removed, and its contents stay as they were.
        EXPECT_EQ(Nombres(etc), std::vector<std::string>{nombre});
        EXPECT_EQ(Nombres(etc / nombre),
                  dentro ? std::vector<std::string>{"dentro.txt"} : std::vector<std::string>{});
    }
}

// On a file system of 64 kB: an unreadable layout of 40 kB cannot be copied
// beside itself, and once the disk is full no layout can be saved.
TEST_F(Configurador, OnAFullDiskAFailedCopyOrSaveLeavesNothingAndSaysTheDiskIsFull) {
    const fs::path etc = jwr / "etc";
    // The tmpfs covers the whole temporary folder, so etc must be created again inside it.
    const auto salida = EnDiscoPequeno(jwr.path(), 64, [this, &etc] {
        fs::create_directories(etc);
        // About 40 kB of spaces make the unreadable file too large for a copy of it to fit in the
        // space left of 64 kB.
        platform::TextFileWriter malo(etc / "malo.dat.fia", platform::TextFileWriter::Mode::Create);
        malo.WriteLine("1");
        malo.WriteLine("\"COD\",\"x\",uno,6,0");
        malo.WriteLine(std::string(40 * 1024, ' '));
        malo.Close();
        std::string dice;
        // Each save attempt records its messages, whether the window stayed open, and the folder's
        // names.
        const auto aceptar = [&](const char* nombre) {
            dialogos().Clear();
            Abrir(nombre);
            Anadir("PRC", "1", "5");
            // Cleared after Añadir, so only the messages from Aceptar are recorded.
            dialogos().Clear();
            ventana().Click(kCmdAceptar);
            for (const std::string& mensaje : Mensajes()) {
                dice += mensaje + "\n";
            }
            dice += ventana().Visible() ? "open:" : "closed:";
            for (const std::string& nombre : Nombres(etc)) {
                dice += " " + nombre;
            }
            dice += "\n";
        };
        aceptar("malo.dat");
        // Fills the rest of the disk 1 kB at a time until a write or a flush fails.
        std::ofstream relleno(jwr / "relleno", std::ios::binary);
        const std::string kb(1024, 'x');
        while (relleno.write(kb.data(), static_cast<std::streamsize>(kb.size())) &&
               relleno.flush()) {
        }
        // With the disk full, a new layout cannot be saved, and no partial file is left.
        aceptar("nuevo.dat");
        return dice;
    });
    // Without its own file system the child exits with kSinMontaje, and the test is skipped.
    if (!salida) {
        GTEST_SKIP() << "no file system of its own can be mounted here";
    }
    // Both attempts leave only the original file and keep the window open.
    EXPECT_EQ(*salida, "No se puede conservar la copia " + (etc / "malo.dat.fia.copia").string() +
                           " del fichero que no se podía leer (el disco está lleno). No se ha "
                           "guardado nada.\n"
                           "open: malo.dat.fia\n"
                           "No se puede guardar el fichero de configuración " +
                           (etc / "nuevo.dat.FIA").string() +
                           " (el disco está lleno)\n"
                           "open: malo.dat.fia\n");
}

}  // namespace
