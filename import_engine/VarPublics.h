#pragma once

// The control library's shared import state: the import options, the side-file
// flags, the run state, the item import's mode flags, its shelf-life table, the
// look-up caches and the item record. There is one copy per thread that uses
// the library, shared by every control instance created in that thread: a
// second instance sees what the first one set. Nothing is locked; the state is
// only ever used from its own thread.
//
// When a thread first touches the state every variable is empty, False or 0
// (so EstadoImportacion reads 0 until a control is created), except the clock
// and the side-file importers' wait for a lock. The control's creation then
// runs InicializarEstadoControl, which sets the defaults and the side-file
// flags anew; variables without a default keep what an earlier instance left.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "import_engine/CausaFin.h"
#include "import_engine/RegistroArticulo.h"
#include "ui/WindowLanguage.h"

namespace platform {
class Clock;
}
namespace dao {
class DBEngine;
}
namespace ui {
class Form;
}

namespace engine {

// The values of EstadoImportacion, which hosts poll until it leaves 4.
inline constexpr std::int16_t EstadoTerminado = 0;
inline constexpr std::int16_t EstadoCancelado = 1;            // ended after a cancel request
inline constexpr std::int16_t EstadoCanceladoPorUsuario = 2;  // the window's Cancel button
inline constexpr std::int16_t EstadoEnCurso = 4;              // initial or running
inline constexpr std::int16_t EstadoSinDiseno = 10;           // layout file missing
inline constexpr std::int16_t EstadoSinFichero = 11;          // input file missing
inline constexpr std::int16_t EstadoErrorEjecucion = 12;      // a side-file importer's error
inline constexpr std::int16_t EstadoDatosIncorrectos = 18;    // bad layout or data

// How long a write of a side-file importer waits for the host database's
// write lock held elsewhere before its run ends on the lock's error: well
// above the few seconds a host takes to save its own rows.
inline constexpr std::chrono::milliseconds EsperaBloqueoLateralesPorDefecto{30'000};

class VentanaImportacion;

struct VarPublics {
    VarPublics();

    // Import options, each written by the control property of the same name.
    bool RechazarPrecioCero = false;
    double FactorEuro = 0.0;  // stored only
    bool MuestraMensajes = false;
    std::int16_t NumeroDecimales = 0;
    bool MostrarFormulario = false;
    bool Euros = false;
    bool ActivarLog = false;
    bool No_modWGH = false;
    std::string FamVacuno;
    std::string EtiquetaEspecial;
    std::string PathJWR;   // host data folder: layouts under "\etc\", the process log
    std::string PathFile;  // folder of the input files
    std::string PathBase;  // full path of the host database
    std::string Fichero;   // name of the file to import
    std::int16_t activarX7COD = 0;
    std::int16_t Idioma = 0;  // string-table base: 0 Spanish, 1000 English, 2000 Portuguese
    bool FamFijas = false;    // stored only
    bool SubFijas = false;    // stored only

    // Side-file flags, probed in the application folder at every control creation.
    bool ModoTavole = false;
    bool NoText = false;
    bool TaraEnGramos = false;  // only ever set to True
    bool TaraAnulada = false;   // only ever set to True
    bool ModoTest = false;
    bool AsigFam = false;
    bool FamPlu = false;
    bool ModoRundiel = false;
    bool ModificaBal = false;

    // Run state. EstadoImportacion holds one of the Estado* values above.
    std::int16_t EstadoImportacion = 0;
    bool CancelacionSolicitada = false;
    bool ModoBackground = false;
    std::string TextoProgreso;
    bool HayKolvarin = false;
    // Why the last run ended as it did (CausaFin.h).
    CausaFin Causa;
    // The side-file importers' wait for a lock held elsewhere (tests shorten it).
    std::chrono::milliseconds EsperaBloqueoLaterales = EsperaBloqueoLateralesPorDefecto;

    // Imports running on this thread (they nest when a host call made inside
    // one starts another), and the work put off until none runs
    // (ImportacionEnCurso.h).
    int ImportacionesEnCurso = 0;
    std::vector<std::function<void()>> TrabajoAplazado;

    // Conversion mode of the import window's dispatcher: the folder of the
    // customer's export (ending with a separator), "ESP" or "STD", and the
    // number that prefixes the export's name.
    std::string DirConversion;
    std::string ModoConversion;
    std::int16_t PrefijoConversion = 0;

    // Mode flags of the item import, set at the start of every item file.
    bool ModoAdicional = false;
    bool ModoBelvento = false;

    // Number of the input line the item-file driver is handling, from 1.
    std::int32_t LineaActual = 0;

    // Shelf-life table; rows 0 to NumCaducidades - 1 are valid.
    std::int16_t NumCaducidades = 0;
    std::vector<std::int16_t> CadSeccion;
    std::vector<std::int16_t> CadSubseccion;
    std::vector<std::int16_t> CadFamilia;
    std::vector<std::int16_t> CadDias;

    // Look-up caches of the item import. Section cache: entries 0 to
    // NumSecciones - 1 of the two parallel arrays; item-code cache: entries 0 to
    // NumCodigos - 1.
    std::vector<std::int16_t> SeccionesIdent;
    std::vector<std::int16_t> SeccionesMaquina;
    std::int16_t NumSecciones = 0;
    std::vector<std::int32_t> CodigosArticulo;
    std::int32_t NumCodigos = 0;
    bool CachesCargadas = false;

    // The item record the field interpreter fills.
    RegistroArticulo Articulo;

    // The import window, or nullptr when there is none.
    VentanaImportacion* frmimportar = nullptr;

    // The layout editor's window while it is shown, or nullptr.
    ui::Form* frmconfigurator = nullptr;

    // Source of the current date and time (the system's local clock unless a
    // test puts another one in).
    const platform::Clock* Reloj = nullptr;

    // This thread's database engine, created on first use.
    dao::DBEngine& Motor();
};

// This thread's import state.
VarPublics& Estado();

// What the creation of a control instance does to the state: the option
// defaults, EstadoImportacion := 4, the nine side-file probes of the given
// application folder, activarX7COD := 0.
void InicializarEstadoControl(VarPublics& estado, const std::filesystem::path& carpetaAplicacion);

// The same on this thread's state and the application folder; the thread's
// windows then show the toolkit's own texts in the language of Idioma.
void InicializarEstadoControl();

// The nine side-file probes, in order, against the given folder.
void ProbarFicherosLaterales(VarPublics& estado, const std::filesystem::path& carpetaAplicacion);

// The Idioma property: a value above 2000 is stored as 1000.
void FijarIdioma(VarPublics& estado, std::int16_t lengua);
// The same on this thread's state; the thread's windows then show the
// toolkit's own texts (the buttons of a box) in LenguaDeVentanas(Idioma).
void FijarIdioma(std::int16_t lengua);

// The language of the windows for a language base: Spanish for 0, English
// for 1000, Portuguese for 2000, English for any other value.
ui::Language LenguaDeVentanas(std::int16_t idioma);

}  // namespace engine
