/*
 * Carries out the frame in three layers. EjecutarImportador sets the running status, clears the
 * last end cause and wraps the whole run in one trap, so an error thrown by the frame's own steps
 * or by the importer's steps ends on the same error path. Inside it, Ejecutar does the start, the
 * folder default and the input check before handing a MarcoImportador to the steps, then maps
 * their Final to a status. MarcoImportador keeps only references to the window and the choices, so
 * both must outlive the run; its only state of its own is the yield counter.
 */
#include "import_control/MarcoImportador.h"

#include <exception>
#include <string>

#include "dbaccess/dao.h"
#include "import_control/FormularioImportar.h"
#include "import_engine/CausaFin.h"
#include "import_engine/ImportacionEnCurso.h"
#include "import_engine/VarPublics.h"
#include "import_engine/fio.h"
#include "import_engine/s_edicion.h"
#include "platform/Paths.h"
#include "platform/Sleep.h"
#include "platform/Utf8.h"
#include "resources/Textos.h"
#include "ui/Dialogs.h"
#include "ui/Toolkit.h"

namespace control {

namespace {

constexpr int IdTextoEspera = 152;
constexpr int IdTextoLinea = 537;
// Cada51Lineas lets 50 calls pass untouched and yields on the 51st, which resets the counter to 0.
constexpr int LineasEntreCesiones = 50;
constexpr int EntradasVisiblesLista = 10;

constexpr const char* EsperaLarga =
    "Importando el Fichero. Puede tardar varios minutos. Por favor, espere";
constexpr const char* EsperaCorta = "Importando el Fichero. Por favor, espere";

// PathFile is read at each call, so it sees the application folder that UsarCarpetaPorDefecto may
// have written.
std::filesystem::path Carpeta(CarpetaEntrada carpeta) {
    if (carpeta == CarpetaEntrada::Aplicacion) {
        return platform::ApplicationFolder();
    }
    return std::filesystem::path(engine::Estado().PathFile);
}

// Frame steps 1 and 2: the controls and the wait text.
void Empezar(ui::Form& ventana, const EleccionesImportador& elecciones) {
    if (elecciones.deshabilitar == JuegoControles::Largo) {
        DeshabilitarJuegoLargo(ventana);
    } else {
        DeshabilitarJuegoCorto(ventana);
    }
    const std::int16_t idioma = engine::Estado().Idioma;
    const char* espera = elecciones.espera == TextoEspera::Largo ? EsperaLarga : EsperaCorta;
    // With Idioma not 0 the language block's text replaces whichever built-in wait text was
    // chosen.
    ventana.SetText(kLblAyuda,
                    idioma != 0 ? resources::TextoEnIdioma(idioma, IdTextoEspera) : espera);
}

void UsarCarpetaPorDefecto(const EleccionesImportador& elecciones) {
    engine::VarPublics& estado = engine::Estado();
    // Because of the trim, a PathFile of only spaces counts as blank too. The new value stays in
    // the shared state after the run.
    if (elecciones.carpetaPorDefecto && platform::Trim(estado.PathFile).empty()) {
        estado.PathFile = platform::ApplicationFolder().string();
    }
}

// The input file that is missing (with Alguno, the first of them all), or
// nothing when the input files are there.
std::optional<std::filesystem::path> EntradaQueFalta(const MarcoImportador& marco,
                                                     const EleccionesImportador& elecciones) {
    const bool basta = elecciones.comprobacion == Comprobacion::Alguno;
    for (std::size_t i = 0; i < elecciones.entradas.size(); ++i) {
        const bool hallada = marco.Entrada(i).has_value();
        if (hallada && basta) {
            return std::nullopt;
        }
        if (!hallada && !basta) {
            return marco.RutaEntrada(i);
        }
    }
    if (basta && !elecciones.entradas.empty()) {
        return marco.RutaEntrada(0);
    }
    return std::nullopt;
}

// The cause of a run that found an input file missing: a layout (".fia")
// is named as one.
void AnotarFalta(const std::filesystem::path& fichero) {
    // The extension is compared in lower case, so "TARAS.FIA" is reported as a layout too.
    const bool diseno = platform::LowerCase(fichero.extension().string()) == ".fia";
    engine::AnotarCausa(
        {.estado = engine::EstadoSinFichero,
         .motivo = diseno ? engine::MotivoFin::DisenoFalta : engine::MotivoFin::EntradaFalta,
         .fichero = fichero});
}

// Status 12 and, with MuestraMensajes, the importer's error message.
void TerminarConError(const EleccionesImportador& elecciones) {
    engine::VarPublics& estado = engine::Estado();
    estado.EstadoImportacion = engine::EstadoErrorEjecucion;
    if (estado.MuestraMensajes) {
        const std::string_view texto =
            estado.Idioma != 0 ? elecciones.mensaje : elecciones.mensajeSinIdioma;
        ui::CurrentDialogs().MsgBox(std::string(texto), "", ui::Icon::None);
    }
}

// Frame step 8. The lock is logged by every importer, so that a run the host
// kept out of its database says why it stopped.
void CaminoError(const EleccionesImportador& elecciones, const std::exception* error) {
    // A lock error is logged even when registrarError is off.
    if (elecciones.registrarError || (error != nullptr && engine::EsErrorDeBloqueo(*error))) {
        engine::EscribirLog("Error:" +
                            (error != nullptr ? engine::DescribirError(*error) : "unknown error"));
    }
    // The cause is noted whether or not a line was logged. A throw that is not a std::exception is
    // recorded with number 0.
    engine::AnotarCausa({.estado = engine::EstadoErrorEjecucion,
                         .motivo = engine::MotivoFin::ErrorEjecucion,
                         .error = error != nullptr ? engine::DatosDeError(*error)
                                                   : engine::DatosError{0, "unknown error"}});
    TerminarConError(elecciones);
}

void Terminar(ui::Form& ventana, const EleccionesImportador& elecciones, Final final) {
    engine::VarPublics& estado = engine::Estado();
    // Only Terminado and PasosFallidos enable controls again. DatosIncorrectos sets its status and
    // nothing else, because the steps have already shown their message.
    switch (final) {
        case Final::Terminado:
            estado.EstadoImportacion = engine::EstadoTerminado;
            if (elecciones.habilitarAlFinal) {
                HabilitarJuegoLargoSinFichero(ventana);
            }
            return;
        case Final::SinEntrada:
            estado.EstadoImportacion = engine::EstadoSinFichero;
            engine::AnotarCausa({.estado = engine::EstadoSinFichero,
                                 .motivo = engine::MotivoFin::SinSeccionActiva,
                                 .fichero = estado.PathBase});
            return;
        case Final::DatosIncorrectos:
            estado.EstadoImportacion = engine::EstadoDatosIncorrectos;
            return;
        case Final::PasosFallidos:
            if (elecciones.habilitarAlFinal) {
                HabilitarJuegoLargoSinFichero(ventana);
            }
            // The controls are enabled before status 12 and the message are set.
            TerminarConError(elecciones);
            return;
    }
}

void Ejecutar(ui::Form& ventana, const EleccionesImportador& elecciones,
              const PasosImportador& pasos) {
    Empezar(ventana, elecciones);
    UsarCarpetaPorDefecto(elecciones);
    // Built after the folder default, so the input check below looks in the folder that step may
    // have set.
    MarcoImportador marco(ventana, elecciones);
    if (const std::optional<std::filesystem::path> falta = EntradaQueFalta(marco, elecciones)) {
        // The run ends here without Terminar: nothing is enabled and no message is shown.
        engine::Estado().EstadoImportacion = engine::EstadoSinFichero;
        AnotarFalta(*falta);
        return;
    }
    Terminar(ventana, elecciones, pasos(marco));
}

}  // namespace

MarcoImportador::MarcoImportador(ui::Form& ventana, const EleccionesImportador& elecciones)
    : ventana_(ventana), elecciones_(elecciones) {}

std::filesystem::path MarcoImportador::RutaEntrada(std::size_t indice) const {
    const FicheroEntrada& entrada = elecciones_.entradas.at(indice);
    return platform::SubPath(Carpeta(entrada.carpeta), entrada.nombre);
}

std::optional<std::filesystem::path> MarcoImportador::Entrada(std::size_t indice) const {
    const std::filesystem::path ruta = RutaEntrada(indice);
    if (!platform::FileExists(ruta)) {
        return std::nullopt;
    }
    // The existence test comes first; FindNoCase then gives the path as it is spelled on disk.
    return platform::FindNoCase(ruta);
}

void MarcoImportador::IniciarProgreso() {
    FijarBarra(0.0F);
    ventana_.SetVisible(kLblProgreso, true);
}

void MarcoImportador::MostrarLinea(std::int64_t numero) {
    engine::VarPublics& estado = engine::Estado();
    switch (elecciones_.progreso) {
        // Ninguno returns before TextoProgreso or the label is touched, so both keep their earlier
        // text.
        case TextoLinea::Ninguno:
            return;
        case TextoLinea::Linea:
            estado.TextoProgreso = "Linea : " + std::to_string(numero);
            break;
        case TextoLinea::Idioma537:
            estado.TextoProgreso = resources::TextoEnIdioma(estado.Idioma, IdTextoLinea) + " : " +
                                   std::to_string(numero);
            break;
    }
    ventana_.SetText(kLblProgreso, estado.TextoProgreso);
}

float MarcoImportador::ValorBarra() const {
    return ventana_.Control(kBarraProgreso).value;
}

void MarcoImportador::FijarBarra(float valor) {
    ventana_.SetValue(kBarraProgreso, valor);
}

void MarcoImportador::Ceder() {
    switch (elecciones_.cesion) {
        case Cesion::Nunca:
            return;
        case Cesion::CadaLinea:
            engine::Esperar();
            return;
        case Cesion::MensajesCadaLinea:
            ui::ProcessPendingMessages();
            return;
        case Cesion::Cada51Lineas:
            break;
    }
    if (contadorCesion_ < LineasEntreCesiones) {
        ++contadorCesion_;
        return;
    }
    platform::SleepMs(1);
    engine::Esperar();
    // The list is scrolled only when it has more than ten entries. Example: with 25 entries the
    // top index becomes 15, which leaves entries 15 to 24 in view.
    const auto entradas = static_cast<int>(ventana_.Control(kLista).items.size());
    if (entradas > EntradasVisiblesLista) {
        ventana_.SetTopIndex(kLista, entradas - EntradasVisiblesLista);
    }
    contadorCesion_ = 0;
}

bool MarcoImportador::CancelacionPedida() const {
    // CancelacionSolicitada is ignored unless the choices ask for the test.
    return elecciones_.pruebaCancelacion && engine::Estado().CancelacionSolicitada;
}

void MarcoImportador::Anadir(dao::Recordset& rs) const {
    engine::AnadirRegistro(rs, engine::Estado().EsperaBloqueoLaterales);
}

void MarcoImportador::EditarSinReintentarErrores(dao::Recordset& rs) const {
    engine::EditarDirectamente(rs, engine::Estado().EsperaBloqueoLaterales);
}

bool MarcoImportador::AnadirOEditar(dao::Recordset& rs) const {
    // The choice rests only on whether the row set is empty. When it is not, the edit goes to
    // whichever row is current, so the caller must have positioned it.
    const bool nueva = rs.IsEOF();
    if (nueva) {
        Anadir(rs);
    } else {
        EditarSinReintentarErrores(rs);
    }
    return nueva;
}

void MarcoImportador::EditarReintentandoErrores(dao::Recordset& rs) const {
    engine::EditarRegistro(rs, engine::Estado().EsperaBloqueoLaterales);
}

void EjecutarImportador(ui::Form& ventana, const EleccionesImportador& elecciones,
                        const PasosImportador& pasos) {
    // Held for the whole call, the error path included, and released on every way out.
    const engine::ImportacionEnCurso enCurso;
    engine::Estado().EstadoImportacion = engine::EstadoEnCurso;
    // Cleared first, so the cause noted at the end belongs to this run alone.
    engine::OlvidarCausa();
    try {
        Ejecutar(ventana, elecciones, pasos);
    } catch (const std::exception& error) {
        CaminoError(elecciones, &error);
    } catch (...) {
        CaminoError(elecciones, nullptr);
    }
}

}  // namespace control
