#include "import_engine/importararticulos.h"

#include <array>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dbaccess/dao.h"
#include "import_engine/ActualizarArticulo.h"
#include "import_engine/CausaFin.h"
#include "import_engine/ImportacionEnCurso.h"
#include "import_engine/ListaDeLinea.h"
#include "import_engine/RegistroArticulo.h"
#include "import_engine/TextosResultado.h"
#include "import_engine/TrataDato.h"
#include "import_engine/VarPublics.h"
#include "import_engine/VentanaImportacion.h"
#include "import_engine/VentanaNula.h"
#include "import_engine/configurator.h"
#include "import_engine/fio.h"
#include "import_engine/s_bajas.h"
#include "import_engine/s_caches.h"
#include "import_engine/s_consulta.h"
#include "import_engine/s_edicion.h"
#include "platform/Conversion.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/Sleep.h"
#include "platform/TextFile.h"
#include "platform/Utf8.h"
#include "resources/Textos.h"
#include "ui/Dialogs.h"

namespace engine {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t LineasPorTanda = 30;
constexpr std::size_t LineasVisiblesLista = 10;
constexpr int IdTextoLinea = 537;
constexpr int IdTextoErrorFormato = 392;
constexpr int IdTextoLineaNoImportada = 917;

constexpr std::int32_t MostradorEspecial = 999;
constexpr std::int32_t CodigoEspecial = 999999;
constexpr std::int16_t ResultadoNoEncontrado = 96;  // adicional.dat line of an unknown item
constexpr std::size_t LineasTextoExtraQueCuentan = 20;

constexpr std::string_view LineaDatosIncorrectos =
    "datos incorrectos en fichero de configuración...";
constexpr std::string_view SufijoBaja = " --> 99";

// The run ends before its normal end, leaving `estado`, writing `motivo`
// (when there is one) to the process log and recording `causa` for the host.
// Everything the run opened is closed on the way out.
struct FinAnticipado {
    std::int16_t estado;
    std::string motivo;
    CausaFin causa;
};

CausaFin Causa(MotivoFin motivo, fs::path fichero, DatosError error = {}) {
    CausaFin causa;
    causa.motivo = motivo;
    causa.fichero = std::move(fichero);
    causa.error = std::move(error);
    return causa;
}

// What handling one line asks of the run.
enum class FinLinea { Siguiente, DisenoIncorrecto, DatosIncorrectos };

// The import window, or a do-nothing one when the run has none.
VentanaImportacion& Ventana() {
    thread_local VentanaNula sinVentana;
    VentanaImportacion* ventana = Estado().frmimportar;
    return ventana != nullptr ? *ventana : sinVentana;
}

std::string TextoBooleano(bool valor) {
    return valor ? "True" : "False";
}

bool Existe(const fs::path& carpeta, std::string_view nombre) {
    return platform::FileExists(platform::SubPath(carpeta, nombre));
}

// The file as it is on disk (its name matched without regard to case), or
// the path as asked for when there is none.
fs::path RutaReal(const fs::path& carpeta, std::string_view nombre) {
    const fs::path ruta = platform::SubPath(carpeta, nombre);
    return platform::FindNoCase(ruta).value_or(ruta);
}

// Narrows a record value to the 16 bits of the key record; a value that does
// not fit raises the overflow (error 6) of every whole-number conversion
// here, never a value cut short.
std::int16_t A16Bits(std::int32_t valor) {
    return platform::RoundInt(static_cast<double>(valor));
}

std::int64_t ContarLineas(const fs::path& ruta) {
    platform::TextFileReader lector(ruta);
    std::string linea;
    std::int64_t lineas = 0;
    while (lector.ReadLine(linea))
        ++lineas;
    return lineas;
}

// Closes what is open and lets it go, whatever the close says.
template <typename T>
void CerrarSinErrores(std::optional<T>& abierto) noexcept {
    try {
        if (abierto)
            abierto->Close();
    } catch (const std::exception&) {
    }
    abierto.reset();
}

// Caption steps of the converter spinner.
constexpr std::array<std::string_view, 4> Giros{"|", "/", "-", "\\"};

enum class Giro { Ninguno, Fijo, Gira };

// One run of an item file. The members hold what the run opens; they are
// closed in reverse order when the run ends, whichever way it ends.
class Importacion {
  public:
    explicit Importacion(std::string argumento)
        : estado_(Estado()),
          argumento_(std::move(argumento)),
          carpetaAplicacion_(platform::ApplicationFolder()) {}

    Importacion(const Importacion&) = delete;
    Importacion& operator=(const Importacion&) = delete;
    ~Importacion() { Cerrar(); }

    void Ejecutar();

  private:
    void Preparar();
    void EjecutarConversores();
    void EjecutarConversor(const fs::path& carpeta, std::string_view nombre, Giro giro,
                           bool pausaExtra);
    void AbrirBaseDeDatos();
    void LeerDiseno();
    void AbrirFicheros();
    void BuclePrincipal();
    void MostrarProgreso();
    void DesplazarLista();
    FinLinea TratarLinea(const std::string& linea);
    FinLinea InterpretarCampos(const std::string& linea);
    bool SaltarCampo(const CampoFia& campo, std::size_t longitudLinea) const;
    void VaciarTablas();
    bool EsBaja() const;
    void DarDeBaja(const std::string& linea);
    void TratarArticulo(const std::string& linea);
    void ProgramarTeclas();
    void ProgramarTeclasTec();
    template <typename Escrituras>
    void EnTransaccion(Escrituras escrituras);
    void TerminarPorDatosIncorrectos(FinLinea fin);
    CausaFin CausaDeCampo(FinLinea fin) const;
    CausaFin CausaDeLinea(MotivoFin motivo, DatosError error) const;
    [[noreturn]] void TerminarPorError(const std::string& linea, const std::exception& error);
    std::string MensajeError(const std::exception& error) const;
    void EscribirResultado(std::string_view linea);
    void CerrarResultado();
    [[noreturn]] void FallaResultado(const platform::FileError& error) const;
    void Cerrar() noexcept;

    bool EsFicheroTeclas() const {
        return estado_.Fichero == "ordtec.dat" || estado_.Fichero == "tec.dat";
    }

    VarPublics& estado_;
    std::string argumento_;
    fs::path carpetaAplicacion_;
    bool ambosSistemas_ = false;
    std::vector<CampoFia> campos_;
    fs::path rutaDiseno_;
    std::vector<std::int32_t> lineasDiseno_;  // the layout's line of each field
    fs::path rutaEntrada_;
    // The field that stopped the current line: its index, cut text and error.
    std::size_t campoFallido_ = 0;
    std::string textoFallido_;
    DatosError errorFallido_;
    double paso_ = 0.0;
    std::optional<dao::Database> db_;
    std::optional<dao::Recordset> rsArt_;
    std::optional<platform::TextFileReader> entrada_;
    std::optional<platform::TextFileWriter> resultado_;
};

void Importacion::Ejecutar() {
    OlvidarCausa();
    try {
        Preparar();
        EjecutarConversores();
        AbrirBaseDeDatos();
        LeerDiseno();
        AbrirFicheros();
        BuclePrincipal();
        CerrarResultado();
        Cerrar();
        estado_.EstadoImportacion =
            estado_.CancelacionSolicitada ? EstadoCancelado : EstadoTerminado;
        if (estado_.CancelacionSolicitada)
            AnotarCausa({.estado = EstadoCancelado, .motivo = MotivoFin::Cancelacion});
    } catch (const FinAnticipado& fin) {
        Cerrar();
        if (!fin.motivo.empty())
            EscribirLog(fin.motivo);
        estado_.EstadoImportacion = fin.estado;
        CausaFin causa = fin.causa;
        causa.estado = fin.estado;
        AnotarCausa(std::move(causa));
    } catch (const std::exception& error) {
        Cerrar();
        EscribirLog("Salida por Error. Error:" + DescribirError(error));
        estado_.EstadoImportacion = EstadoDatosIncorrectos;
        CausaFin causa = CausaDeLinea(MotivoFin::ErrorEjecucion, DatosDeError(error));
        causa.estado = EstadoDatosIncorrectos;
        AnotarCausa(std::move(causa));
    }
}

// A. Set-up.
void Importacion::Preparar() {
    LimpiarCaches();
    CargarCaducidades();
    Ventana().ListaLimpiar();
    const fs::path carpetaJWR(estado_.PathJWR);
    if (Existe(carpetaJWR, "\\corvali.cvl")) {
        platform::TextFileWriter vacio(platform::SubPath(carpetaJWR, "\\_articus.tmp"),
                                       platform::TextFileWriter::Mode::Create);
        vacio.Close();
    }
    estado_.ModoBelvento = Existe(carpetaJWR, "\\belvento.cfg");
    estado_.ModoAdicional = platform::LowerCase(platform::Trim(estado_.Fichero)) == "adicional.dat";
}

// B. Converter programs, in order, each when its trigger holds.
void Importacion::EjecutarConversores() {
    const fs::path& app = carpetaAplicacion_;
    if (platform::LowerCase(estado_.Fichero).find("fenorda.dat") != std::string::npos &&
        Existe(app, "\\plu.asc") && Existe(app, "\\kolvarin.exe")) {
        EjecutarConversor(app, "\\kolvarin.exe", Giro::Fijo, false);
    }
    if (Existe(app, "\\vostrel.exe"))
        EjecutarConversor(app, "\\vostrel.exe", Giro::Gira, false);
    if (Existe(app, "\\quenzil.exe"))
        EjecutarConversor(app, "\\quenzil.exe", Giro::Gira, true);

    const fs::path carpetaFicheros(estado_.PathFile);
    if (!Existe(carpetaFicheros, "\\xqmr740.exe"))
        return;
    if (estado_.ActivarLog)
        EscribirLog("xqmr740.exe found. Executing");
    const std::string previo = "\\" + argumento_;
    if (Existe(carpetaFicheros, previo))
        platform::DeleteFile(RutaReal(carpetaFicheros, previo));
    platform::ChangeCurrentFolder(carpetaFicheros);
    EjecutarConversor(carpetaFicheros, "\\xqmr740.exe", Giro::Gira, true);
    if (estado_.ActivarLog)
        EscribirLog("XQMR740.EXE finished");
}

// Starts the program of `carpeta` whose existence the trigger tested, by its
// full path and without a shell, in the current folder, and waits for its
// end, calling the wait step between polls. A cancel request ends the
// wait (the program is left to finish its own work) and the run.
void Importacion::EjecutarConversor(const fs::path& carpeta, std::string_view nombre, Giro giro,
                                    bool pausaExtra) {
    const fs::path programa = RutaReal(carpeta, nombre);
    const std::string nombrePrograma(nombre.substr(1));
    VentanaImportacion& ventana = Ventana();
    if (giro != Giro::Ninguno) {
        ventana.ProgresoFijarVisible(true);
        ventana.ProgresoFijarTexto(std::string(Giros[0]));
    }
    std::optional<platform::Process> proceso;
    try {
        proceso.emplace(platform::Process::Start(programa));
    } catch (const std::exception& error) {
        throw FinAnticipado{EstadoSinFichero,
                            "Salida por ErrorConversor. " + nombrePrograma + " --> " + error.what(),
                            Causa(MotivoFin::ConversorFalla, programa, DatosDeError(error))};
    }
    std::size_t paso = 0;
    while (proceso->Running()) {
        if (giro == Giro::Gira) {
            paso = (paso + 1) % Giros.size();
            ventana.ProgresoFijarTexto(std::string(Giros[paso]));
        }
        Esperar();
        if (pausaExtra)
            platform::SleepMs(1);
        if (estado_.CancelacionSolicitada) {
            throw FinAnticipado{EstadoCancelado,
                                "Salida por Cancelacion. " + nombrePrograma + " sin terminar.",
                                Causa(MotivoFin::Cancelacion, programa)};
        }
    }
}

// C1-C2. The database and the item recordset, open for the whole run.
void Importacion::AbrirBaseDeDatos() {
    try {
        db_.emplace(estado_.Motor().OpenDatabase(estado_.PathBase));
        rsArt_.emplace(db_->OpenRecordset("select * from articulo"));
    } catch (const dao::Error& error) {
        throw FinAnticipado{EstadoSinFichero,
                            "Salida por ErrorBase. Error:" + DescribirError(error),
                            Causa(MotivoFin::BaseDeDatos, estado_.PathBase, DatosDeError(error))};
    }
    Esperar();
    platform::SleepMs(1);
}

// C3-C4. The layout named after the input file.
void Importacion::LeerDiseno() {
    const std::optional<fs::path> ruta = LocalizarDisposicion(estado_.PathJWR, estado_.Fichero);
    const FinAnticipado falta{
        EstadoSinDiseno, "Salida por NoExiste1.",
        Causa(MotivoFin::DisenoFalta, RutaDisposicion(estado_.PathJWR, estado_.Fichero))};
    if (!ruta)
        throw falta;
    rutaDiseno_ = *ruta;
    LecturaFia lectura;
    try {
        lectura = LeerDisposicion(*ruta);
    } catch (const platform::FileError& error) {
        throw FinAnticipado{EstadoSinDiseno, falta.motivo,
                            Causa(MotivoFin::DisenoIlegible, *ruta, DatosDeError(error))};
    }
    switch (lectura.resultado) {
        case ResultadoFia::Leida:
            break;
        case ResultadoFia::NoExiste:
            throw falta;
        case ResultadoFia::Erronea: {
            CausaFin causa = Causa(MotivoFin::DisenoIncorrecto, *ruta);
            causa.lineaDiseno = lectura.linea;
            causa.codigo = lectura.codigo;
            causa.valor = lectura.valor;
            causa.detalle = lectura.motivo;
            throw FinAnticipado{EstadoDatosIncorrectos,
                                "Salida por DisenoIncorrecto. " + lectura.motivo, std::move(causa)};
        }
    }
    ambosSistemas_ = lectura.disposicion.AmbosSistemas;
    campos_ = std::move(lectura.disposicion.Campos);
    lineasDiseno_ = std::move(lectura.lineas);
}

// D. The input file (counted first unless in background mode) and the
// result file.
void Importacion::AbrirFicheros() {
    EscribirLog("Estado de Back:" + TextoBooleano(estado_.ModoBackground));
    const fs::path ruta = RutaReal(fs::path(estado_.PathFile), "\\" + estado_.Fichero);
    rutaEntrada_ = ruta;
    try {
        if (!estado_.ModoBackground) {
            const std::int64_t lineas = ContarLineas(ruta);
            if (lineas == 0) {
                throw FinAnticipado{EstadoSinFichero, "Salida por NoExiste2.",
                                    Causa(MotivoFin::EntradaFalta, ruta)};
            }
            paso_ = 100.0 / static_cast<double>(lineas);
            Ventana().BarraFijarValor(0.0F);
        }
        EscribirLog("Fichero a importar:" + ruta.string());
        entrada_.emplace(ruta);
    } catch (const platform::FileError& error) {
        throw FinAnticipado{EstadoSinFichero, "Salida por NoExiste2.",
                            Causa(MotivoFin::EntradaFalta, ruta, DatosDeError(error))};
    }
    if (!estado_.HayKolvarin) {
        const std::string nombre = NombreResultado(estado_.Fichero);
        EscribirLog("Fichero resultado:" + nombre);
        try {
            resultado_.emplace(platform::SubPath(carpetaAplicacion_, "\\" + nombre),
                               platform::TextFileWriter::Mode::Create);
        } catch (const platform::FileError& error) {
            FallaResultado(error);
        }
    }
    estado_.LineaActual = 1;
    if (!estado_.ModoBackground)
        Ventana().ProgresoFijarVisible(true);
}

// E. Batches of lines until the file ends or a cancel is requested.
void Importacion::BuclePrincipal() {
    std::vector<std::string> tanda(LineasPorTanda);
    bool quedanLineas = true;
    while (quedanLineas && !estado_.CancelacionSolicitada) {
        std::size_t leidas = 0;
        while (leidas < LineasPorTanda && entrada_->ReadLine(tanda[leidas]))
            ++leidas;
        quedanLineas = leidas == LineasPorTanda;
        for (std::size_t i = 0; i < leidas; ++i) {
            if (estado_.CancelacionSolicitada)
                break;
            MostrarProgreso();
            Esperar();
            DesplazarLista();
            ++estado_.LineaActual;
            if (tanda[i].empty())
                continue;
            FinLinea fin = FinLinea::Siguiente;
            try {
                fin = TratarLinea(tanda[i]);
            } catch (const std::exception& error) {
                TerminarPorError(tanda[i], error);
            }
            if (fin != FinLinea::Siguiente)
                TerminarPorDatosIncorrectos(fin);
        }
    }
}

// E2b. The line counter and the bar.
void Importacion::MostrarProgreso() {
    if (estado_.ModoBackground)
        return;
    VentanaImportacion& ventana = Ventana();
    estado_.TextoProgreso = resources::TextoEnIdioma(estado_.Idioma, IdTextoLinea) + " : " +
                            std::to_string(estado_.LineaActual);
    ventana.ProgresoFijarTexto(estado_.TextoProgreso);
    const float barra = ventana.BarraValor();
    if (barra + paso_ < 100.0)
        ventana.BarraFijarValor(static_cast<float>(barra + paso_));
}

// E2d. The list shows its last ten lines.
void Importacion::DesplazarLista() {
    if (estado_.ModoBackground)
        return;
    VentanaImportacion& ventana = Ventana();
    const int cantidad = ventana.ListaCantidad();
    if (cantidad > static_cast<int>(LineasVisiblesLista)) {
        ventana.ListaFijarIndiceSuperior(cantidad - static_cast<int>(LineasVisiblesLista));
    }
}

// F. One non-empty line.
FinLinea Importacion::TratarLinea(const std::string& linea) {
    InicializarArticulo();
    estado_.Articulo.Baja = 0;
    const FinLinea campos = InterpretarCampos(linea);
    if (campos != FinLinea::Siguiente)
        return campos;

    const RegistroArticulo& articulo = estado_.Articulo;
    if (articulo.Mostrador == MostradorEspecial && articulo.Codigo == CodigoEspecial) {
        VaciarTablas();
    } else if (EsBaja()) {
        DarDeBaja(linea);
    } else if (EsFicheroTeclas()) {
        EnTransaccion([this] {
            if (estado_.Fichero == "tec.dat") {
                ProgramarTeclasTec();
            } else {
                ProgramarTeclas();
            }
        });
    } else {
        TratarArticulo(linea);
    }
    return FinLinea::Siguiente;
}

// F2. Every field of the layout, in file order, through the interpreter.
// A field that stops the line is kept, with its text and error, for the
// cause of the run's end.
FinLinea Importacion::InterpretarCampos(const std::string& linea) {
    const std::size_t longitud = platform::CharLength(linea);
    for (std::size_t i = 0; i < campos_.size(); ++i) {
        const CampoFia& campo = campos_[i];
        if (SaltarCampo(campo, longitud))
            continue;
        std::string texto = CortarCampo(linea, campo.Inicio, campo.Fin);
        const std::int16_t r = TrataDato(campo.Codigo, texto, campo.Extra, &errorFallido_);
        if (r == 1)
            continue;
        campoFallido_ = i;
        textoFallido_ = std::move(texto);
        return r == 0 ? FinLinea::DisenoIncorrecto : FinLinea::DatosIncorrectos;
    }
    return FinLinea::Siguiente;
}

// A field that starts at or beyond the end of a short line is skipped when
// tiendarq.txt is present, or when belvento.cfg is present and it is the tare.
// The files are tested only when the field starts there (every time).
bool Importacion::SaltarCampo(const CampoFia& campo, std::size_t longitudLinea) const {
    if (static_cast<std::int64_t>(campo.Inicio) < static_cast<std::int64_t>(longitudLinea)) {
        return false;
    }
    return Existe(carpetaAplicacion_, "\\tiendarq.txt") ||
           (Existe(carpetaAplicacion_, "\\belvento.cfg") && campo.Codigo == "TAR");
}

// F3. The special line empties the item and key tables (both or neither),
// once the converter it may ask for has ended.
void Importacion::VaciarTablas() {
    if (Existe(carpetaAplicacion_, "\\tlwpvp.exe")) {
        EjecutarConversor(carpetaAplicacion_, "\\tlwpvp.exe", Giro::Ninguno, true);
    }
    EnTransaccion([this] { BorrarArticulosYTeclas(*db_); });
    LimpiarCaches();
}

// F4. A line without price and first description, or marked for deletion,
// deletes the item (not in the key files nor in adicional.dat).
bool Importacion::EsBaja() const {
    const RegistroArticulo& articulo = estado_.Articulo;
    const bool vacia = platform::Trim(articulo.Descripcion[0]).empty() && articulo.Precio == 0.0;
    return (vacia || articulo.Baja > 1) && !EsFicheroTeclas() && !estado_.ModoAdicional;
}

void Importacion::DarDeBaja(const std::string& linea) {
    EnTransaccion([this] { BajaArticulo(ambosSistemas_, *db_, 0, false, false); });
    LimpiarCaches();
    std::string texto = linea;
    texto += SufijoBaja;
    EscribirResultado(texto);
}

// F6. An item line: add or update, its extra texts and its keys in one
// transaction, then its result line.
void Importacion::TratarArticulo(const std::string& linea) {
    RegistroArticulo& articulo = estado_.Articulo;
    std::int16_t codigo = ResultadoNoEncontrado;
    EnTransaccion([&] {
        if (!estado_.ModoAdicional || articulo.Codigo != 0) {
            std::int16_t reservado = 0;
            codigo = ActualizarArticulo(ambosSistemas_, *db_, *rsArt_, reservado);
        }
        for (std::size_t i = 0; i < LineasTextoExtraQueCuentan; ++i) {
            if (!platform::Trim(articulo.TextoExtra[i]).empty()) {
                GrabarTextosAdicionales(*db_, articulo);
                break;
            }
        }
        ProgramarTeclas();
    });
    std::string texto = linea;
    texto += " --> ";
    texto += std::to_string(codigo);
    texto += ' ';
    texto += TextoResultado(codigo);
    EscribirResultado(texto);
}

// F7, item rules (also ordtec.dat): a key number programs the key, key 0 in
// key set 0 deletes the item's keys (not with pathmaj.txt alone).
void Importacion::ProgramarTeclas() {
    const RegistroArticulo& articulo = estado_.Articulo;
    RegistroTecla tecla{};
    tecla.Seccion = A16Bits(articulo.Mostrador);
    tecla.Juego = articulo.JuegoTecla;
    tecla.Tecla = articulo.Tecla;
    tecla.Codigo = articulo.Codigo;
    if (articulo.Tecla > 0 && articulo.JuegoTecla > -1) {
        ProgramarTecla(tecla, *db_);
    } else if (articulo.Tecla == 0 && articulo.JuegoTecla == 0 &&
               !(Existe(carpetaAplicacion_, "\\pathmaj.txt") &&
                 !Existe(carpetaAplicacion_, "\\clkeymaj.txt"))) {
        BorrarTeclasArticulo(tecla, *db_);
    }
}

// F7, tec.dat: keys by equipment number (GPC) and PLU in the counter.
void Importacion::ProgramarTeclasTec() {
    RegistroArticulo& articulo = estado_.Articulo;
    if (articulo.Tecla < 0)
        return;
    if (articulo.JuegoTecla == -1)
        articulo.JuegoTecla = 0;
    RegistroTecla tecla{};
    tecla.Seccion = A16Bits(articulo.Mostrador);
    tecla.Equipo = A16Bits(articulo.GrupoConservacion);
    tecla.Juego = articulo.JuegoTecla;
    tecla.Tecla = articulo.Tecla;
    tecla.Codigo = articulo.Codigo;
    tecla.Plu = A16Bits(articulo.Plu);
    tecla.SeccionPlu = A16Bits(articulo.Mostrador);
    if (articulo.Tecla > 0) {
        ProgramarTecla(tecla, *db_);
    } else {
        BorrarTeclasArticulo(tecla, *db_);
    }
}

// F8. Bad layout or bad data: the message, the result line, status 18.
void Importacion::TerminarPorDatosIncorrectos(FinLinea fin) {
    if (!estado_.ModoBackground && estado_.MuestraMensajes) {
        if (estado_.Idioma != 0) {
            ui::CurrentDialogs().MsgBox(
                resources::TextoEnIdioma(estado_.Idioma, IdTextoErrorFormato), "",
                ui::Icon::Critical);
        } else {
            ui::CurrentDialogs().MsgBox(fin == FinLinea::DisenoIncorrecto
                                            ? "Datos incorrectos en fichero de configuración"
                                            : "Datos incorrectos en fichero de artículos",
                                        "", ui::Icon::None);
        }
    }
    EscribirResultado(LineaDatosIncorrectos);
    throw FinAnticipado{EstadoDatosIncorrectos, {}, CausaDeCampo(fin)};
}

// The field that stopped the line, where it is in the layout and what it cut.
CausaFin Importacion::CausaDeCampo(FinLinea fin) const {
    CausaFin causa = engine::CausaDeCampo(
        fin == FinLinea::DisenoIncorrecto ? 0 : -1, campos_.at(campoFallido_), rutaDiseno_,
        lineasDiseno_.at(campoFallido_), textoFallido_, errorFallido_);
    causa.entrada = rutaEntrada_;
    causa.lineaEntrada = estado_.LineaActual - 1;
    return causa;
}

// A cause met while a line of the input file was handled.
CausaFin Importacion::CausaDeLinea(MotivoFin motivo, DatosError error) const {
    CausaFin causa = Causa(motivo, {}, std::move(error));
    causa.entrada = rutaEntrada_;
    causa.lineaEntrada = rutaEntrada_.empty() ? 0 : estado_.LineaActual - 1;
    return causa;
}

// A line's writes, committed together: a line is in the database whole or
// not at all. Its result line is written only after the commit, and so are
// its lines of the window's list.
template <typename Escrituras>
void Importacion::EnTransaccion(Escrituras escrituras) {
    ListaDeLinea lista(estado_);
    TransaccionDeLinea transaccion(*db_);
    escrituras();
    transaccion.Confirmar();
    lista.Entregar();
}

// A line that failed on an error of the database (or any other): its writes
// are rolled back, the result file gets the line with the error, the window's
// list the item with the same error (what the line would have done was never
// committed), the process log the error's number and text, and then the
// message says what failed (the files are complete while it waits for the
// person); the run ends with 18.
void Importacion::TerminarPorError(const std::string& linea, const std::exception& error) {
    const std::string descripcion = DescribirError(error);
    try {
        EscribirResultado(linea + " --> Error:" + descripcion);
    } catch (const FinAnticipado&) {  // the line's error is the one to tell
    }
    if (!estado_.ModoBackground) {
        const RegistroArticulo& articulo = estado_.Articulo;
        Ventana().ListaAgregar(EntradaLista(articulo.Codigo, articulo.Plu, "Error:" + descripcion));
        DesplazarLista();
    }
    EscribirLog("Salida por Error. Error:" + descripcion);
    if (!estado_.ModoBackground && estado_.MuestraMensajes)
        ui::CurrentDialogs().MsgBox(MensajeError(error), "", ui::Icon::Critical);
    throw FinAnticipado{
        EstadoDatosIncorrectos, {}, CausaDeLinea(MotivoFin::ErrorEnLinea, DatosDeError(error))};
}

// "No se pudo importar la línea 12 (articulo.bal).", then the error's number
// and text (which name the field or file involved), then, for an error of the
// database, the database's path.
std::string Importacion::MensajeError(const std::exception& error) const {
    std::string texto = resources::TextoEnIdioma(estado_.Idioma, IdTextoLineaNoImportada);
    texto += " " + std::to_string(estado_.LineaActual - 1) + " (" + estado_.Fichero + ").\n";
    std::string descripcion = DescribirError(error);
    if (const std::size_t flecha = descripcion.find(" --> "); flecha != std::string::npos)
        descripcion.replace(flecha, 5, ": ");
    texto += "Error " + descripcion;
    if (dynamic_cast<const dao::Error*>(&error) != nullptr)
        texto += "\n" + estado_.PathBase;
    return texto;
}

// Each line goes to the file system as soon as it is written, so that a run
// stopped at any moment has reported every line it committed.
void Importacion::EscribirResultado(std::string_view linea) {
    if (!resultado_)
        return;
    try {
        resultado_->WriteLine(linea);
        resultado_->Flush();
    } catch (const platform::FileError& error) {
        FallaResultado(error);
    }
}

// G1 for the result file: a line that cannot reach the disk (full disk, lost
// device) must not leave a run that reads as done with a short result file.
void Importacion::CerrarResultado() {
    if (!resultado_)
        return;
    try {
        resultado_->Close();
    } catch (const platform::FileError& error) {
        FallaResultado(error);
    }
}

// A result file that cannot be created or written ends the run; the lines
// handled before stay imported.
void Importacion::FallaResultado(const platform::FileError& error) const {
    const std::string nombre = NombreResultado(estado_.Fichero);
    throw FinAnticipado{
        EstadoSinFichero, "Salida por ErrorResultado. " + nombre + " --> " + error.what(),
        Causa(MotivoFin::ResultadoFalla, platform::SubPath(carpetaAplicacion_, "\\" + nombre),
              DatosDeError(error))};
}

// G1-G2. Files first, then the recordset and the database; errors of the
// closes are ignored.
void Importacion::Cerrar() noexcept {
    entrada_.reset();
    CerrarSinErrores(resultado_);
    CerrarSinErrores(rsArt_);
    CerrarSinErrores(db_);
}

constexpr std::int16_t MaximoCaducidades = 32767;

// One row of the shelf-life table from a trimmed, non-empty line: characters
// 1-2 the section, 3 a separator, 4 on the days; text without a leading number
// reads 0. A number that does not fit 16 bits leaves the line out.
void AgregarCaducidad(VarPublics& estado, const std::string& texto) {
    std::int16_t seccion = 0;
    std::int16_t dias = 0;
    try {
        seccion = platform::RoundInt(platform::Val(platform::Mid(texto, 1, 2)));
        dias = platform::RoundInt(platform::Val(platform::Mid(texto, 4)));
    } catch (const platform::ConversionError&) {
        EscribirLog("caddata.txt: línea no válida: " + texto);
        return;
    }
    estado.CadSeccion.push_back(seccion);
    estado.CadSubseccion.push_back(0);
    estado.CadFamilia.push_back(0);
    estado.CadDias.push_back(dias);
    ++estado.NumCaducidades;
}

}  // namespace

std::string NombreResultado(const std::string& fichero) {
    return fichero.substr(0, fichero.find('.')) + ".log";
}

void ImportarFicheroArticulos(const std::string& fichero) {
    const ImportacionEnCurso enCurso;
    Importacion importacion(fichero);
    importacion.Ejecutar();
}

void CargarCaducidades() {
    VarPublics& estado = Estado();
    estado.NumCaducidades = 0;
    estado.CadSeccion.clear();
    estado.CadSubseccion.clear();
    estado.CadFamilia.clear();
    estado.CadDias.clear();
    const fs::path carpeta = platform::ApplicationFolder();
    if (!Existe(carpeta, "\\caddata.txt"))
        return;
    try {
        platform::TextFileReader lector(RutaReal(carpeta, "\\caddata.txt"));
        std::string linea;
        while (lector.ReadLine(linea)) {
            const std::string texto = platform::Trim(linea);
            if (texto.empty())
                continue;
            if (estado.NumCaducidades == MaximoCaducidades) {
                EscribirLog("caddata.txt: más de " + std::to_string(MaximoCaducidades) +
                            " líneas; el resto no se lee.");
                return;
            }
            AgregarCaducidad(estado, texto);
        }
    } catch (const platform::FileError& error) {
        EscribirLog(std::string("caddata.txt: ") + error.what());
    }
}

}  // namespace engine
