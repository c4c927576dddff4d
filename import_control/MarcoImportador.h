#pragma once

// The frame every side-file importer of the import window runs in (price
// ranges, customers, families, tares, beef records, sellers). An importer
// states its choices as data (EleccionesImportador) and hands its own steps to
// EjecutarImportador, which does the rest:
//
//   1. EstadoImportacion := 4; the chosen set of controls disabled
//      (cmdcancelar never is); LblAyuda := the wait text (string 152 of the
//      language block, or the chosen built-in Spanish text with Idioma 0).
//   2. With carpetaPorDefecto, a blank PathFile becomes the application
//      folder (and keeps that value).
//   3. The input files are looked for (letter case aside). When they are not
//      there: EstadoImportacion := 11 and nothing else (no message, no log
//      line, the controls stay disabled).
//   4. The importer's steps run inside the error trap. They return how they
//      ended: Terminado gives 0 and enables the long set without txtfichero
//      again when chosen; SinEntrada gives 11; DatosIncorrectos gives 18 (the
//      steps have shown their own message); PasosFallidos (a run that went
//      to its end skipping steps that failed, which the steps logged) enables
//      what Terminado enables, then gives 12 with the error path's message.
//      Nothing else is enabled.
//   5. Any error that escapes the steps (or the frame's own steps) takes the
//      error path: the "Error:" log line ("Error:", the error's number,
//      " --> ", its description) when chosen, and always for the host's lock
//      that outlasted a write's wait, EstadoImportacion := 12, and with
//      MuestraMensajes an OK-only message box without icon: `mensaje` with
//      Idioma not 0, `mensajeSinIdioma` with Idioma 0. The controls stay
//      disabled. The steps close what they opened on the way out (RAII), so
//      rows saved before the error keep their values and the row being
//      written is dropped.
//
// So a run never ends with EstadoImportacion at 4: it ends with 0, 11, 12 or
// 18. The steps use the frame (MarcoImportador) for what the choices decide
// per line (the progress text, the yield and the cancel test) and for their
// writes of rows, which wait for the host's write lock.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "ui/Form.h"

namespace dao {
class Recordset;
}

namespace control {

// The set of the window's controls disabled at the start (FormularioImportar.h).
enum class JuegoControles { Corto, Largo };

// The built-in wait text with Idioma 0: "Importando el Fichero. Puede tardar
// varios minutos. Por favor, espere" or "Importando el Fichero. Por favor,
// espere".
enum class TextoEspera { Largo, Corto };

// An input file: a folder and a name written with a backslash ("\taras.dat").
enum class CarpetaEntrada { PathFile, Aplicacion };
struct FicheroEntrada {
    CarpetaEntrada carpeta;
    std::string_view nombre;
};

// Whether every input file must exist, or one of them suffices.
enum class Comprobacion { Todos, Alguno };

// The progress text of a line: none, "Linea : " and the number, or string 537
// of the language block ("Línea"), " : " and the number.
enum class TextoLinea { Ninguno, Linea, Idioma537 };

// How the run yields: never; the wait step once per line; window messages
// once per line without the wait step's sleep; or every 51 lines a 1 ms
// sleep, the wait step and the result list scrolled to its last ten entries.
enum class Cesion { Nunca, CadaLinea, MensajesCadaLinea, Cada51Lineas };

struct EleccionesImportador {
    JuegoControles deshabilitar = JuegoControles::Corto;
    TextoEspera espera = TextoEspera::Largo;
    bool carpetaPorDefecto = false;  // blank PathFile: the application folder
    std::vector<FicheroEntrada> entradas;
    Comprobacion comprobacion = Comprobacion::Todos;
    TextoLinea progreso = TextoLinea::Ninguno;
    Cesion cesion = Cesion::Nunca;
    bool pruebaCancelacion = false;     // CancelacionSolicitada stops the run
    bool habilitarAlFinal = false;      // the long set without txtfichero, at a normal end
    bool registrarError = false;        // the "Error:" log line on the error path
    std::string_view mensaje;           // error message with Idioma not 0
    std::string_view mensajeSinIdioma;  // error message with Idioma 0
};

// How an importer's steps ended without an error.
enum class Final {
    Terminado,         // status 0
    SinEntrada,        // status 11 found by the steps (no active section)
    DatosIncorrectos,  // status 18 (bad layout or bad value)
    PasosFallidos,     // the run went to its end, but steps that failed were skipped
                       // (and logged by the steps): the controls as at a normal end,
                       // then status 12 and the message of the error path
};

// What the steps of one run use of the frame.
class MarcoImportador {
  public:
    MarcoImportador(ui::Form& ventana, const EleccionesImportador& elecciones);

    ui::Form& Ventana() { return ventana_; }

    // Input file `indice` of the choices as it exists on disk, or nothing when
    // it is not there.
    std::optional<std::filesystem::path> Entrada(std::size_t indice) const;
    // Input file `indice` as the options spell it (for log lines).
    std::filesystem::path RutaEntrada(std::size_t indice) const;

    // The bar to 0 and LblProgreso shown.
    void IniciarProgreso();
    // TextoProgreso and LblProgreso := the chosen progress text of line `numero`.
    void MostrarLinea(std::int64_t numero);
    float ValorBarra() const;
    void FijarBarra(float valor);
    // The chosen yield, once per line.
    void Ceder();
    // True when the choices test the cancel flag and a cancel was requested.
    bool CancelacionPedida() const;

    // The run's writes of a row. Each waits for the host database's write
    // lock held elsewhere, trying again every 10 ms for up to
    // EsperaBloqueoLaterales from its first try; a lock that outlasts the
    // wait raises its 3260. They differ in what they do with other errors.
    // A new row; another error passes to the caller:
    void Anadir(dao::Recordset& rs) const;
    // The current row put into edit; another error passes to the caller:
    void EditarSinReintentarErrores(dao::Recordset& rs) const;
    // A new row when the row set holds none, else its current row put into
    // edit as EditarSinReintentarErrores; true for a new row:
    bool AnadirOEditar(dao::Recordset& rs) const;
    // The current row put into edit with the record edit's rule for other
    // errors (engine::EditarRegistro): each is logged and tried again, up to
    // five tries, and then the row is left out of edit without an error, so
    // that the caller's first column write fails:
    void EditarReintentandoErrores(dao::Recordset& rs) const;

  private:
    ui::Form& ventana_;
    const EleccionesImportador& elecciones_;
    int contadorCesion_ = 0;
};

using PasosImportador = std::function<Final(MarcoImportador&)>;

// Runs one importer in the frame (see the top of this file).
void EjecutarImportador(ui::Form& ventana, const EleccionesImportador& elecciones,
                        const PasosImportador& pasos);

}  // namespace control
