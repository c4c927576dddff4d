#include "import_control/ControlImportVesk.h"

#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "dbaccess/dao.h"
#include "import_control/ImportadorFichas.h"
#include "import_control/ImportadorTramos.h"
#include "import_control/frmconfigurator.h"
#include "import_control/frmimportar.h"
#include "import_engine/ImportacionEnCurso.h"
#include "import_engine/VarPublics.h"
#include "import_engine/fio.h"
#include "platform/Conversion.h"
#include "platform/FileError.h"
#include "platform/Paths.h"
#include "platform/Sleep.h"
#include "ui/BoxWait.h"
#include "ui/Form.h"

namespace control {
namespace {

constexpr int EsperaExitoMs = 200;
// Run-time error number of a failure that carries none of its own.
constexpr int ErrorInterno = 51;

using engine::Estado;

bool ExisteEnAplicacion(std::string_view fichero) {
    return platform::FileExists(platform::SubPath(platform::ApplicationFolder(), fichero));
}

bool HayKolvarin() {
    return ExisteEnAplicacion("\\kolvarin.exe");
}

// The run-time error number a failure carries.
int NumeroError(const std::exception& error) {
    if (const auto* dao = dynamic_cast<const dao::Error*>(&error)) {
        return dao->number();
    }
    if (const auto* conversion = dynamic_cast<const platform::ConversionError*>(&error)) {
        return conversion->number();
    }
    if (const auto* fichero = dynamic_cast<const platform::FileError*>(&error)) {
        return fichero->number();
    }
    return ErrorInterno;
}

std::string DescripcionError(const std::exception& error) {
    if (const auto* dao = dynamic_cast<const dao::Error*>(&error)) {
        return dao->description();
    }
    return error.what();
}

// One guarded termination step: an error is logged as `texto` & number &
// " Desc.:" & description, and the next step runs regardless.
void PasoVigilado(std::string_view texto, const std::function<void()>& paso) noexcept {
    try {
        try {
            paso();
        } catch (const std::exception& error) {
            engine::EscribirLog(std::string(texto) + std::to_string(NumeroError(error)) +
                                " Desc.:" + DescripcionError(error));
        } catch (...) {
            engine::EscribirLog(std::string(texto) + std::to_string(ErrorInterno) + " Desc.:");
        }
    } catch (...) {
        // The log writer itself ignores every failure; nothing is left to do.
    }
}

// Workspace 0 closed when it has an open database.
void CerrarEspacioDeTrabajo() {
    dao::Workspace& espacio = Estado().Motor().Workspaces(0);
    if (espacio.DatabasesCount() > 0) {
        espacio.Close();
    }
}

// The import window shown modeless when MostrarFormulario is on, else only
// loaded.
std::shared_ptr<frmimportar> MostrarOCargarImportar() {
    return Estado().MostrarFormulario ? frmimportar::Mostrar() : frmimportar::Cargar();
}

// An action that starts an import is refused while one runs on this thread
// (a host call made from inside its wait step): a second import would work
// on the very state and databases of the first.
void NingunaImportacionEnCurso() {
    if (engine::HayImportacionEnCurso()) {
        throw std::runtime_error("an import is running on this thread");
    }
}

// The import window shown or loaded, then one of its side-file importers;
// returns when that import is over.
void ImportarLateral(void (*importador)(ui::Form&)) {
    NingunaImportacionEnCurso();
    // In course already while the window loads: with Fichero set, its load
    // waits for its timer to import that file first.
    const engine::ImportacionEnCurso enCurso;
    Estado().EstadoImportacion = engine::EstadoEnCurso;
    // A new request starts uncancelled: a cancel left over from an earlier
    // import would otherwise stop the price-range run before its first line
    // and report it done with nothing imported.
    Estado().CancelacionSolicitada = false;
    const std::shared_ptr<frmimportar> ventana = MostrarOCargarImportar();
    importador(ventana->Formulario());
}

// The unattended start of Importar_Background: the run state set, then the
// window loaded with the file name, which imports it before the load returns.
// The import is in course from the first step, through the wait for the
// window's timer, to its end: a start the host makes meanwhile is refused,
// not let unload this window and import in its place.
void CargarDesatendida(const std::string& fichero) {
    const engine::ImportacionEnCurso enCurso;
    engine::VarPublics& estado = Estado();
    estado.ModoBackground = true;
    estado.MostrarFormulario = false;
    estado.EstadoImportacion = engine::EstadoEnCurso;
    estado.HayKolvarin = HayKolvarin();
    estado.Fichero = fichero;
    engine::EscribirLog("importar_background:" + fichero);
    frmimportar::Cargar();
}

// The face in its design state: LblProgreso filling the control, its caption
// empty, its click wired to LblProgreso_Click.
std::unique_ptr<ui::Form> CrearCara(ControlImportVesk& control) {
    auto cara = std::make_unique<ui::Form>(std::string(kDefinicionControl));
    cara->AddControl(kLblProgresoControl, ui::ControlKind::Label, "");
    cara->On(ui::UserAction::Click, kLblProgresoControl,
             [&control] { control.LblProgreso_Click(); });
    return cara;
}

}  // namespace

ControlImportVesk::ControlImportVesk() : cara_(CrearCara(*this)) {
    engine::InicializarEstadoControl();
}

ControlImportVesk::~ControlImportVesk() {
    UserControl_Terminate();
}

void ControlImportVesk::RechazarPrecioCero(bool yes_or_not) {
    Estado().RechazarPrecioCero = yes_or_not;
}

void ControlImportVesk::FactorEuro(double Cantidad) {
    Estado().FactorEuro = Cantidad;
}

void ControlImportVesk::MuestraMensajes(bool Msg) {
    Estado().MuestraMensajes = Msg;
}

void ControlImportVesk::NumeroDecimales(std::int16_t Numero) {
    Estado().NumeroDecimales = Numero;
}

void ControlImportVesk::MostrarFormulario(bool si_o_no) {
    Estado().MostrarFormulario = si_o_no;
}

void ControlImportVesk::Euros(bool si_o_no) {
    Estado().Euros = si_o_no;
}

void ControlImportVesk::ActivarLog(bool yes_or_not) {
    Estado().ActivarLog = yes_or_not;
}

void ControlImportVesk::No_modWGH(bool verdadero) {
    Estado().No_modWGH = verdadero;
}

void ControlImportVesk::Supermercado(const std::string& /*Cliente*/) {}

void ControlImportVesk::FamVacuno(const std::string& VacunoFamily) {
    Estado().FamVacuno = VacunoFamily;
}

void ControlImportVesk::EtiquetaEspecial(const std::string& EtiquetaVacuno) {
    Estado().EtiquetaEspecial = EtiquetaVacuno;
}

void ControlImportVesk::PathJWR(const std::string& fimport) {
    Estado().PathJWR = fimport;
}

void ControlImportVesk::PathFile(const std::string& fimport) {
    Estado().PathFile = fimport;
}

void ControlImportVesk::PathBase(const std::string& sPath) {
    Estado().PathBase = sPath;
}

void ControlImportVesk::Fichero(const std::string& fimport) {
    Estado().Fichero = fimport;
}

void ControlImportVesk::activarX7COD(std::int16_t estado) {
    Estado().activarX7COD = estado;
}

void ControlImportVesk::Idioma(std::int16_t Lengua) {
    engine::FijarIdioma(Lengua);
}

void ControlImportVesk::FamFijas(bool bFijas) {
    Estado().FamFijas = bFijas;
}

void ControlImportVesk::SubFijas(bool bFijas) {
    Estado().SubFijas = bFijas;
}

std::string ControlImportVesk::Porcentaje() const {
    const engine::VarPublics& estado = Estado();
    return estado.EstadoImportacion == engine::EstadoEnCurso ? "0" : estado.TextoProgreso;
}

std::int16_t ControlImportVesk::Exito() {
    std::int16_t resultado = Estado().EstadoImportacion;
    platform::SleepMs(EsperaExitoMs);
    if (!Estado().ModoBackground) {
        return resultado;
    }
    if (resultado != engine::EstadoEnCurso || ExisteEnAplicacion("\\tiendarq.txt")) {
        resultado = engine::EstadoTerminado;
        try {
            frmimportar::Descargar();
        } catch (...) {
            engine::EscribirLog("error en descarga frmimportar...");
        }
    }
    return resultado;
}

std::string ControlImportVesk::version() const {
    return VersionTexto();
}

void ControlImportVesk::configurar() {
    Estado().HayKolvarin = HayKolvarin();
    MostrarConfigurador();
}

void ControlImportVesk::importar() {
    NingunaImportacionEnCurso();
    engine::VarPublics& estado = Estado();
    estado.EstadoImportacion = engine::EstadoEnCurso;
    estado.Fichero.clear();
    estado.HayKolvarin = HayKolvarin();
    MostrarOCargarImportar();
}

void ControlImportVesk::ImportarFichaVacuno() {
    ImportarLateral(CmdFichas_Click);
}

void ControlImportVesk::ImportarTramos() {
    ImportarLateral(CmdTramos_Click);
}

void ControlImportVesk::CancelarImportacion() {
    Estado().CancelacionSolicitada = true;
    UserControl_Terminate();
}

void ControlImportVesk::Importar_Background(const std::string& MiFichero) {
    NingunaImportacionEnCurso();
    // Only a window loaded now runs the file: one still loaded from an
    // earlier call would not, and the status would stay at 4. It goes before
    // this run's status is set, so that its unloading ends nothing of this run.
    frmimportar::Descargar();
    CargarDesatendida(MiFichero);
    frmimportar::Descargar();
    UserControl_Terminate();
}

void ControlImportVesk::LblProgreso_Click() {}

void ControlImportVesk::UserControl_Terminate() {
    if (engine::HayImportacionEnCurso()) {
        Estado().CancelacionSolicitada = true;
    }
    ui::CloseWaitingBoxes();
    PasoVigilado("Err. Cerrando Configurator: ", DescargarConfigurador);
    PasoVigilado("Err. Cerrando Importar: ", frmimportar::Descargar);
    engine::CuandoNoHayaImportacion(
        [] { PasoVigilado("Err. Cerrando WorkSpace: ", CerrarEspacioDeTrabajo); });
}

std::string VersionTexto() {
    return std::to_string(QUILLORA_VERSION_MAJOR) + "." + std::to_string(QUILLORA_VERSION_MINOR) +
           "." + std::to_string(QUILLORA_VERSION_PATCH);
}

}  // namespace control
