// The import window's dispatcher: the customer trigger files of the
// application folder, then the importer that the file's name selects.

#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "import_control/FormularioImportar.h"
#include "import_control/ImportadorClientes.h"
#include "import_control/ImportadorFamilias.h"
#include "import_control/ImportadorFichas.h"
#include "import_control/ImportadorTaras.h"
#include "import_control/ImportadorTramos.h"
#include "import_control/ImportadorVendedores.h"
#include "import_control/frmimportar.h"
#include "import_engine/CausaFin.h"
#include "import_engine/VarPublics.h"
#include "import_engine/fio.h"
#include "import_engine/importararticulos.h"
#include "platform/Conversion.h"
#include "platform/FileError.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"
#include "platform/Utf8.h"
#include "resources/Textos.h"
#include "ui/Dialogs.h"

namespace control {

namespace {

namespace fs = std::filesystem;

constexpr int IdEspere = 152;
constexpr std::string_view TextoEspera =
    "Importando el Fichero. Puede tardar varios minutos. Por favor, espere";

constexpr std::string_view FicheroFusion = "VKRO.ASC";
constexpr std::string_view ModoEspecial = "ESP";
constexpr std::string_view ModoEstandar = "STD";
constexpr std::int16_t PrefijoMinimo = 2;

// A side-file importer of the window: the upper-cased file name that selects
// it, the name as its log line writes it, its button (nullptr when it has
// none) and the importer itself.
struct ImportadorLateral {
    std::string_view fichero;
    std::string_view enLog;
    const char* boton;
    void (*importar)(ui::Form&);
};

// The side-file importers. Any other name goes to the item-file driver.
const std::vector<ImportadorLateral>& ImportadoresLaterales() {
    static const std::vector<ImportadorLateral> tabla{
        {"TARAS.DAT", "TARAS.DAT", kCmdTaras, CmdTaras_Click},
        {"FICHAS.DAT", "FICHAS.DAT", kCmdFichas, CmdFichas_Click},
        {"CLIENTES.DAT", "Clientes.DAT", kCmdClientes, CmdClientes_Click},
        {"TRAMOS.DAT", "Tramos.DAT", nullptr, CmdTramos_Click},
        {"FAMPOS.DAT", "FAMPOS.DAT", kCmdFamilias, CmdFamilias_Click},
        {"VENPOS.DAT", "VENPOS.DAT", kCmdVend, CmdVend_Click},
    };
    return tabla;
}

const ImportadorLateral* BuscarImportador(const std::string& ficheroMayusculas) {
    for (const ImportadorLateral& importador : ImportadoresLaterales()) {
        if (importador.fichero == ficheroMayusculas) {
            return &importador;
        }
    }
    return nullptr;
}

fs::path EnAplicacion(std::string_view nombre) {
    return platform::SubPath(platform::ApplicationFolder(), nombre);
}

bool ExisteEnAplicacion(std::string_view nombre) {
    return platform::FileExists(EnAplicacion(nombre));
}

// Up to `cuantas` lines of a file.
std::vector<std::string> PrimerasLineas(const fs::path& fichero, std::size_t cuantas) {
    platform::TextFileReader lector(fichero);
    std::vector<std::string> lineas;
    std::string linea;
    while (lineas.size() < cuantas && lector.ReadLine(linea)) {
        lineas.push_back(linea);
    }
    return lineas;
}

// True when both name the same existing file.
bool MismoFichero(const fs::path& a, const fs::path& b) {
    std::error_code error;
    return fs::equivalent(platform::ResolveNoCase(a), platform::ResolveNoCase(b), error);
}

// The merge step: the "vkro.asc" of every folder listed in "\vkro.txt" (each
// line's trimmed text without its first two characters, ending with its own
// separator), appended in order into "\vkro.asc" of the application folder,
// which the first file found replaces. A line naming the application folder
// itself is skipped: the merged file read while it is written would grow
// without end.
void FusionarVkro(const std::string& texto) {
    if (!ExisteEnAplicacion("\\vkro.txt") ||
        platform::UpperCase(platform::Trim(texto)) != FicheroFusion) {
        return;
    }
    platform::TextFileReader carpetas(EnAplicacion("\\vkro.txt"));
    std::optional<platform::TextFileWriter> fusion;
    std::string carpeta;
    while (carpetas.ReadLine(carpeta)) {
        const fs::path parte =
            platform::PathFromText(platform::Mid(platform::Trim(carpeta), 3) + "vkro.asc");
        if (!platform::FileExists(parte) || MismoFichero(parte, EnAplicacion("\\vkro.asc"))) {
            continue;
        }
        if (!fusion) {
            fusion.emplace(EnAplicacion("\\vkro.asc"), platform::TextFileWriter::Mode::Create);
        }
        platform::TextFileReader lector(parte);
        std::string linea;
        while (lector.ReadLine(linea)) {
            fusion->WriteLine(linea);
        }
    }
    if (fusion) {
        fusion->Close();
    }
}

// The prefix step: the second line of "\pormendi.txt" as a 16-bit number, 0
// without the file. A file of fewer than two lines is an error.
std::int16_t PrefijoPormendi() {
    if (!ExisteEnAplicacion("\\pormendi.txt")) {
        return 0;
    }
    const fs::path fichero = EnAplicacion("\\pormendi.txt");
    const std::vector<std::string> lineas = PrimerasLineas(fichero, 2);
    if (lineas.size() < 2) {
        throw platform::FileError(platform::FileError::kInputPastEnd, fichero);
    }
    return platform::RoundInt(platform::Val(lineas[1]));
}

bool TerminaEnSeparador(const std::string& carpeta) {
    return !carpeta.empty() && (carpeta.back() == '\\' || carpeta.back() == '/');
}

std::string TextoSegunIdioma(std::string_view ingles, std::string_view espanol) {
    return std::string(engine::Estado().Idioma != 0 ? ingles : espanol);
}

}  // namespace

// Steps 1 to 9 run under one handler: an error of the trigger files, of the
// converter or escaping an importer is reported and ends the dispatch before
// anything more is imported; the controls come back all the same.
void frmimportar::cmdimportar_Click() {
    if (!cargada_) {
        return;
    }
    const std::shared_ptr<frmimportar> sigue = shared_from_this();
    try {
        Despachar();
    } catch (const std::exception& error) {
        InformarError(error);
    }
    RehabilitarTrasDespacho();
}

void frmimportar::Despachar() {
    engine::VarPublics& estado = engine::Estado();
    engine::OlvidarCausa();
    FusionarVkro(ventana_->Control(kTxtFichero).text);
    estado.PrefijoConversion = PrefijoPormendi();
    estado.EstadoImportacion = engine::EstadoEnCurso;
    estado.CancelacionSolicitada = false;
    estado.Fichero = platform::Trim(ventana_->Control(kTxtFichero).text);
    DeshabilitarDuranteDespacho();
    ventana_->SetText(kLblAyuda, estado.Idioma != 0
                                     ? resources::TextoEnIdioma(estado.Idioma, IdEspere)
                                     : std::string(TextoEspera));
    engine::Esperar();
    engine::EscribirLog(ventana_->Control(kLblAyuda).text + "...:" + estado.Fichero);
    if (ExisteEnAplicacion("\\tolvera.txt")) {
        DespacharConversion();
    } else {
        ElegirImportador();
    }
}

void frmimportar::DeshabilitarDuranteDespacho() {
    EnfocarDuranteImportacion(*ventana_);
    ventana_->SetEnabled(kCmdImportar, false);
    for (int i = 0; i < kNumBotonesDiseno; ++i) {
        ventana_->SetEnabled(Command1(i), false);
    }
    for (const char* control :
         {kCmdFichas, kCmdClientes, kTxtFichero, kCmdTaras, kCmdFamilias, kCmdVend}) {
        ventana_->SetEnabled(control, false);
    }
}

// Only part of what the dispatch disabled: the other layout buttons and the
// customer, family and seller buttons stay as the importer left them.
void frmimportar::RehabilitarTrasDespacho() {
    for (const std::string& control :
         {std::string(kCmdImportar), Command1(0), Command1(1), Command1(2), std::string(kCmdFichas),
          std::string(kCmdTaras), std::string(kTxtFichero)}) {
        ventana_->SetEnabled(control, true);
    }
    EnfocarTrasImportacion(*ventana_);
}

// Conversion mode: the customer's export is converted into "\fart.dat" and
// the item-file driver runs; no side-file importer is chosen.
void frmimportar::DespacharConversion() {
    engine::VarPublics& estado = engine::Estado();
    estado.DirConversion = platform::ApplicationFolder().string() + "\\";
    estado.ModoConversion = ModoEstandar;
    const std::vector<std::string> lineas = PrimerasLineas(EnAplicacion("\\tolvera.txt"), 2);
    if (lineas.size() == 2) {
        estado.DirConversion = platform::Trim(lineas[0]);
        if (!TerminaEnSeparador(estado.DirConversion)) {
            estado.DirConversion += "\\";
        }
        estado.ModoConversion = platform::Trim(lineas[1]);
        if (estado.ModoConversion != ModoEspecial && estado.ModoConversion != ModoEstandar) {
            estado.ModoConversion = ModoEstandar;
        }
    }
    const std::string prefijo = estado.PrefijoConversion >= PrefijoMinimo
                                    ? platform::FormatNumber(estado.PrefijoConversion, "00")
                                    : std::string();
    adaptaTolvera(estado.DirConversion + prefijo + "fart.sec");
    engine::ImportarFicheroArticulos("fart.dat");
}

void frmimportar::ElegirImportador() {
    engine::VarPublics& estado = engine::Estado();
    estado.DirConversion.clear();
    estado.ModoConversion.clear();
    const ImportadorLateral* lateral = BuscarImportador(platform::UpperCase(estado.Fichero));
    if (estado.ActivarLog) {
        const std::string nombre =
            lateral != nullptr ? std::string(lateral->enLog) : estado.Fichero;
        engine::EscribirLog(TextoSegunIdioma("Importing file : ", "Importando Fichero : ") +
                            nombre);
    }
    if (lateral != nullptr) {
        lateral->importar(*ventana_);
    } else {
        engine::ImportarFicheroArticulos(estado.Fichero);
    }
}

void frmimportar::ConectarImportadores() {
    const std::weak_ptr<frmimportar> debil = weak_from_this();
    for (const ImportadorLateral& importador : ImportadoresLaterales()) {
        if (importador.boton == nullptr) {
            continue;
        }
        ventana_->On(ui::UserAction::Click, importador.boton,
                     [debil, importar = importador.importar] {
                         if (const std::shared_ptr<frmimportar> ventana = debil.lock()) {
                             ventana->LanzarImportador(importar);
                         }
                     });
    }
}

void frmimportar::CmdFichas_Click() {
    LanzarImportador(control::CmdFichas_Click);
}

void frmimportar::CmdTramos_Click() {
    LanzarImportador(control::CmdTramos_Click);
}

void frmimportar::LanzarImportador(Importador importar) {
    if (!cargada_) {
        return;
    }
    const std::shared_ptr<frmimportar> sigue = shared_from_this();
    try {
        importar(*ventana_);
    } catch (const std::exception& error) {
        InformarError(error);
    }
}

// A failure no importer handled: the process log, a status that tells the
// host the run is over, and a message when messages are on.
void frmimportar::InformarError(const std::exception& error) {
    engine::VarPublics& estado = engine::Estado();
    const std::string linea = "Error:" + engine::DescribirError(error);
    engine::EscribirLog(linea);
    estado.EstadoImportacion = engine::EstadoErrorEjecucion;
    engine::AnotarCausa({.estado = engine::EstadoErrorEjecucion,
                         .motivo = engine::MotivoFin::ErrorEjecucion,
                         .error = engine::DatosDeError(error)});
    if (estado.MuestraMensajes) {
        ui::CurrentDialogs().MsgBox(linea, "", ui::Icon::None);
    }
}

}  // namespace control
