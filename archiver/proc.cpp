#include "archiver/proc.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <optional>

#include "archiver/odb.h"
#include "archiver/var.h"
#include "platform/FileError.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "platform/Sleep.h"
#include "platform/TextFile.h"

namespace archiver {
namespace {

// clang-format off
constexpr std::array kPasos{
    PasoHistorico{0, "cabecera", "D_FECHA", false},
    PasoHistorico{3, "gtarti", "FECHA", false},
    PasoHistorico{4, "gthora", "FECHA", false},
    PasoHistorico{5, "gtInfVen", "FECHA", false},
    PasoHistorico{6, "gtsecs", "FECHA", false},
    PasoHistorico{7, "gtvend", "FECHA", false},
    PasoHistorico{8, "tickets", "D_FECHA", false},
    PasoHistorico{10, "cliente", "", false},
    PasoHistorico{11, "GTVacuno", "FECHA", true},
};
// clang-format on

constexpr std::int16_t kPasoVacuno = 11;
// Host rows read at once while a step walks its rows.
constexpr long kFilasPorLectura = 500;
// Waiting for the host's write lock: tried again every 20 ms for as long as
// Var::EsperaBloqueoMs allows.
constexpr int kPausaBloqueoMs = 20;
// The number of an error that is neither the engine's nor a file's.
constexpr int kErrorInterno = 51;
constexpr platform::DateTime kPrimeraFecha{2000, 1, 1, 0, 0, 0};

// A date literal of the engine: #mm/dd/yyyy# without the "#".
std::string FechaLiteral(const platform::DateTime& fecha) {
    char texto[16];
    std::snprintf(texto, sizeof texto, "%02d/%02d/%04d", fecha.month, fecha.day, fecha.year);
    return texto;
}

std::string NombreArchivo(const platform::DateTime& fecha) {
    return platform::FormatDate(fecha, "yyyymm");
}

bool MismoMes(const platform::DateTime& a, const platform::DateTime& b) {
    return a.year == b.year && a.month == b.month;
}

void Repintar(std::int16_t valor) {
    frmProc& ventana = Variables().Progreso;
    ventana.procbar.Value = valor;
    ventana.Refresh();
}

// Number of rows of an open result set.
std::int32_t ContarFilas(dao::Recordset& rs) {
    if (rs.IsEOF()) {
        return 0;
    }
    rs.MoveLast();
    return static_cast<std::int32_t>(rs.RecordCount());
}

// The host's write lock, waited for while the host application holds it for
// one of its own short writes.
void EmpezarTransaccion(dao::Database& host) {
    const auto limite =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(Variables().EsperaBloqueoMs);
    for (;;) {
        try {
            host.BeginTrans();
            return;
        } catch (const dao::Error& error) {
            if (error.number() != dao::err::RowLocked ||
                std::chrono::steady_clock::now() >= limite) {
                throw;
            }
        }
        platform::SleepMs(kPausaBloqueoMs);
    }
}

void RegistrarLinea(const std::string& linea) {
    platform::AppendLine(RutaRegistro(), linea);
}

// Deletes the rows of these keys from the host table in one transaction.
// A deletion that gives up on the host's write lock says so in the run log
// and raises the lock's error; the intent file then stays for the next run.
void BorrarDelHost(dao::Database& host, const std::string& tabla,
                   std::vector<std::int64_t> claves) {
    try {
        EmpezarTransaccion(host);
    } catch (const dao::Error& error) {
        if (error.number() == dao::err::RowLocked) {
            RegistrarLinea("tabla " + tabla +
                           ": borrado no realizado, la base de datos sigue bloqueada; se "
                           "completa en la próxima ejecución");
        }
        throw;
    }
    try {
        host.DeleteKeys(tabla, std::move(claves));
        host.CommitTrans();
    } catch (...) {
        try {
            host.Rollback();
        } catch (const dao::Error&) {
            // The error that came first is the one reported.
        }
        throw;
    }
}

// An error of no known kind.
ErrorDescrito ErrorInterno() {
    return {kErrorInterno, "Internal error"};
}

// The number and description of an error, whatever its kind.
ErrorDescrito Describir(const std::exception_ptr& error) {
    ErrorDescrito descrito = ErrorInterno();
    try {
        std::rethrow_exception(error);
    } catch (const dao::Error& e) {
        descrito = {e.number(), e.description()};
    } catch (const platform::FileError& e) {
        descrito = {e.number(), e.what()};
    } catch (const std::filesystem::filesystem_error& e) {
        descrito = {platform::FileError::kPathFileAccessError, e.what()};
    } catch (const std::exception& e) {
        descrito.texto = e.what();
    } catch (...) {
        // An error of no known kind: the internal error's text.
    }
    return descrito;
}

std::string LineaDeError(const ErrorDescrito& error) {
    return "Error:" + std::to_string(error.numero) + " --> " + error.texto;
}

// The run's last line when an error ends it. Nothing when the run log
// itself fails.
void RegistrarError(const std::exception_ptr& error) {
    try {
        RegistrarLinea(LineaDeError(Describir(error)));
    } catch (...) {
        // The run log cannot be written: nothing more can be told.
    }
}

// The month groups of rows met in order.
struct Agrupacion {
    std::vector<GrupoDeMes> grupos;
    std::int32_t filas = 0;       // rows met so far
    std::int32_t ilegibles = 0;   // rows whose date cannot be read
    bool abierto = false;         // the last group takes the next row of its month
    platform::DateTime anterior;  // date of the row before, whose month names the last group

    void Fila(const dao::Value& valor);
};

// Keys of the first `filas` rows of the result set from position `primera`
// on that are not at one of the positions `omitidas` (in ascending order).
void ClavesDe(dao::Recordset& rs, std::int32_t primera, std::int32_t filas,
              const std::vector<std::int32_t>& omitidas, std::vector<std::int64_t>& claves) {
    rs.MoveFirst();
    rs.Move(primera);
    auto omitida = omitidas.begin();
    for (std::int32_t posicion = primera, tomadas = 0; tomadas < filas; ++posicion, rs.MoveNext()) {
        if (omitida != omitidas.end() && *omitida == posicion) {
            ++omitida;
            continue;
        }
        claves.push_back(rs.RowKey());
        ++tomadas;
    }
}

// The date of a row, or nothing when its text is no date.
std::optional<platform::DateTime> FechaLegible(const dao::Value& valor) {
    if (const auto* fecha = std::get_if<platform::DateTime>(&valor.storage())) {
        return *fecha;
    }
    try {
        return valor.asDate();
    } catch (const dao::Error&) {
        return std::nullopt;
    }
}

void Agrupacion::Fila(const dao::Value& valor) {
    const std::int32_t posicion = filas++;
    const std::optional<platform::DateTime> fecha = FechaLegible(valor);
    if (!fecha) {
        ++ilegibles;
        abierto = false;
        return;
    }
    if (abierto && MismoMes(*fecha, anterior)) {
        grupos.back().ultimo = posicion;
    } else {
        grupos.push_back(GrupoDeMes{NombreArchivo(*fecha), posicion, posicion});
        abierto = true;
    }
    anterior = *fecha;
}

// True when the copy of intent record `i` committed. A later record on the
// same archive table was written after this one's commit ended, and its
// count before tells; for the last one the archive table's count now tells.
bool Confirmado(const std::vector<GrupoTraspasado>& grupos, std::size_t i) {
    const GrupoTraspasado& grupo = grupos[i];
    const auto despues = static_cast<std::int64_t>(grupo.claves.size()) + grupo.antes;
    for (std::size_t j = i + 1; j < grupos.size(); ++j) {
        if (grupos[j].archivo == grupo.archivo && grupos[j].tabla == grupo.tabla) {
            return grupos[j].antes == despues;
        }
    }
    const std::string ruta = RutaArchivo(grupo.archivo);
    if (!platform::FileExists(ruta)) {
        return false;
    }
    dao::Database archivo = AbrirBaseHistorico(ruta);
    if (!archivo.TableDefs().Exists(grupo.tabla)) {
        return false;
    }
    dao::Recordset cuenta = archivo.OpenRecordset("SELECT COUNT(*) FROM " + grupo.tabla);
    return cuenta.Get(0).asInt32() == despues;
}

// Keys of the group's host rows that are still there as they were copied:
// each is held against the archive row the copy made of it. A key the host
// gave to a new row since is kept.
void ClavesCopiadas(const GrupoTraspasado& grupo, dao::Recordset& filasHost,
                    std::vector<std::int64_t>& claves) {
    dao::Database archivo = AbrirBaseHistorico(RutaArchivo(grupo.archivo));
    dao::Recordset copias = archivo.OpenRecordset("SELECT * FROM " + grupo.tabla);
    copias.MoveFirst();
    copias.Move(static_cast<long>(grupo.antes));
    dao::RowCopy copia(filasHost, copias);
    for (const std::int64_t clave : grupo.claves) {
        if (copias.IsEOF()) {
            break;  // the archive lost rows since: what it lacks stays in the host
        }
        if (filasHost.MoveToKey(clave) && copia.Matches()) {
            claves.push_back(clave);
        }
        copias.MoveNext();
    }
    copias.Close();
    archivo.Close();
}

}  // namespace

std::span<const PasoHistorico> PasosHistorico() {
    return kPasos;
}

platform::DateTime FechaCorte(bool hoy, const platform::DateTime& ahora,
                              std::int16_t diasHistorico) {
    const platform::DateTime dia = ahora.dateOnly();
    return hoy ? dia : dia.addDays(-diasHistorico);
}

std::string CondicionDeFechas(const PasoHistorico& paso, const platform::DateTime& corte) {
    if (paso.columnaFecha.empty()) {
        return {};
    }
    const std::string columna(paso.columnaFecha);
    const char* mayorIgual = paso.operadoresPegados ? ">= #" : " >= #";
    const char* menorIgual = paso.operadoresPegados ? "<= #" : " <= #";
    return " WHERE " + columna + mayorIgual + FechaLiteral(kPrimeraFecha) + "# AND " + columna +
           menorIgual + FechaLiteral(corte) + "#";
}

std::string TextoConsulta(const PasoHistorico& paso, const platform::DateTime& corte) {
    const std::string consulta = "SELECT * FROM " + std::string(paso.tabla);
    if (paso.columnaFecha.empty()) {
        return consulta;
    }
    return consulta + CondicionDeFechas(paso, corte) + " ORDER BY " +
           std::string(paso.columnaFecha);
}

PasoEnCurso::PasoEnCurso(dao::Database& host, const PasoHistorico& paso,
                         const platform::DateTime& corte, EstadoCorrida& corrida)
    : host_(host),
      paso_(paso),
      corrida_(corrida),
      corte_(corte),
      consulta_(TextoConsulta(paso, corte)),
      condicion_(CondicionDeFechas(paso, corte)),
      traspaso_(Traspaso::Ruta()) {}

// Announces a group's copy in the intent file before its archive commits,
// takes its rows as copied once the commit went through, and keeps the
// step's first copy error.
class PasoEnCurso::Anotador : public TestigoDeCopia {
  public:
    Anotador(PasoEnCurso& paso, dao::Recordset& rs, const GrupoDeMes& grupo)
        : paso_(paso), rs_(rs), grupo_(grupo) {}

    void Omitida(std::int32_t posicion, const dao::Error& error) override {
        omitidas_.push_back(posicion);
        paso_.RegistrarFallo({error.number(), error.description()});
    }
    void Detenida(const std::exception_ptr& error) override {
        paso_.RegistrarFallo(Describir(error));
    }
    void AntesDeConfirmar(std::int64_t antes, std::int32_t agregadas) override {
        GrupoTraspasado anotado{grupo_.archivo, std::string(paso_.paso_.tabla), antes, {}};
        ClavesDe(rs_, grupo_.primero, agregadas, omitidas_, anotado.claves);
        paso_.traspaso_.Anotar(anotado);
        anotadas_ = std::move(anotado.claves);
    }
    // The keys announced just before, the rows of the group that were added.
    void Confirmada(std::int32_t agregadas) override {
        paso_.copiados_.insert(paso_.copiados_.end(), anotadas_.begin(),
                               anotadas_.begin() + agregadas);
        confirmadas_ = agregadas;
    }
    // Rows of the group that did not reach the archive.
    std::int32_t SinCopiar() const { return grupo_.ultimo - grupo_.primero + 1 - confirmadas_; }

  private:
    PasoEnCurso& paso_;
    dao::Recordset& rs_;
    const GrupoDeMes& grupo_;
    std::vector<std::int32_t> omitidas_;  // positions of the rows left out, in order
    std::vector<std::int64_t> anotadas_;
    std::int32_t confirmadas_ = 0;
};

void PasoEnCurso::RegistrarFallo(ErrorDescrito fallo) {
    if (!primerFallo_) {
        primerFallo_ = std::move(fallo);
    }
}

void PasoEnCurso::Copiar() {
    dao::Recordset rs = host_.OpenRecordset(consulta_);
    rs.SetCacheSize(kFilasPorLectura);
    if (!rs.IsEOF()) {
        if (EsClientes()) {
            CopiarClientes(rs);
        } else {
            const std::vector<GrupoDeMes> grupos = FormarGrupos(rs);
            copiados_.reserve(static_cast<std::size_t>(rs.RecordCount()));
            for (const GrupoDeMes& grupo : grupos) {
                Anotador anotador(*this, rs, grupo);
                CopiarRegistros(grupo.archivo, std::string(paso_.tabla), rs, grupo.primero,
                                grupo.ultimo, &anotador);
                sinCopiar_ += anotador.SinCopiar();
            }
            if (!grupos.empty()) {
                corrida_.ultimoGrupo = grupos.back().archivo;
            }
        }
    }
    rs.Close();
}

// Runs of consecutive rows of one year and month. A row whose date cannot be
// read belongs to no group and ends the one before it. The dates come from
// one forward pass over the date column alone when it gives the very rows of
// the step's result set (the usual case, and much less to read), else from
// the step's result set itself.
std::vector<GrupoDeMes> PasoEnCurso::FormarGrupos(dao::Recordset& rs) {
    const std::string columna(paso_.columnaFecha);
    Agrupacion porFechas;
    dao::ForwardOnlyRecordset fechas =
        host_.OpenForwardOnly("SELECT " + columna + consulta_.substr(std::strlen("SELECT *")));
    bool mismas = true;
    for (rs.MoveFirst(); !rs.IsEOF() && mismas; rs.MoveNext()) {
        mismas = !fechas.IsEOF() && fechas.RowKey() == rs.RowKey();
        if (mismas) {
            porFechas.Fila(fechas.Get(0));
            fechas.MoveNext();
        }
    }
    mismas = mismas && fechas.IsEOF();
    fechas.Close();
    Agrupacion agrupacion;
    if (mismas) {
        agrupacion = std::move(porFechas);
    } else {
        for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
            agrupacion.Fila(rs.Get(columna));
        }
    }
    ilegibles_ = agrupacion.ilegibles;
    return std::move(agrupacion.grupos);
}

// The whole customer table goes into the archive of the latest month group
// of this run. With no group there is no archive to put it in.
void PasoEnCurso::CopiarClientes(dao::Recordset& rs) {
    const std::int32_t filas = ContarFilas(rs);
    if (corrida_.ultimoGrupo.empty()) {
        clientesOmitidos_ = true;
        return;
    }
    CopiarRegistros(corrida_.ultimoGrupo, std::string(paso_.tabla), rs, 0, filas - 1);
}

// The run log's lines of the step go out before the deletion waits for the
// host's write lock, so that a run stopped there has told what it selected.
void PasoEnCurso::RegistrarYBorrar() {
    const std::string tabla(paso_.tabla);
    platform::TextFileWriter registro(RutaRegistro(), platform::TextFileWriter::Mode::Append);
    registro.WriteLine(consulta_);
    const std::int32_t filas = ContarSeleccionadas();
    if (filas > 0) {
        registro.WriteLine("número de registros:" + platform::FormatNumber(filas, "000000"));
        if (clientesOmitidos_) {
            registro.WriteLine("tabla cliente no copiada: ningún mes archivado en esta ejecución");
        }
    }
    const std::int32_t sinFecha = EsClientes() ? 0 : ilegibles_ + ContarSinFechaFuera();
    if (sinFecha > 0) {
        registro.WriteLine("tabla " + tabla + ": " + std::to_string(sinFecha) +
                           " registros con fecha no válida quedan sin archivar");
    }
    if (sinCopiar_ > 0) {
        registro.WriteLine("tabla " + tabla + ": " + std::to_string(sinCopiar_) +
                           " registros no copiados quedan sin archivar; primer " +
                           LineaDeError(primerFallo_.value_or(ErrorInterno())));
    }
    registro.Close();
    if (!copiados_.empty()) {
        BorrarDelHost(host_, tabla, std::move(copiados_));
    }
    if (traspaso_.Pendiente()) {
        traspaso_.Terminar();
    }
}

// Rows outside the date window that the window should not leave out: their
// date text is no date (in no date form, or an impossible date), or is
// written in another form than the stored one and names a day inside the
// window. The window never selects them, so no run would archive them. The
// rows before the window and those after it are read apart, each range in
// the order of the date column's index, which keeps the reading to them.
std::int32_t PasoEnCurso::ContarSinFechaFuera() {
    const std::string columna(paso_.columnaFecha);
    std::int32_t filas = 0;
    for (const std::string& fuera :
         {" < #" + FechaLiteral(kPrimeraFecha) + "#", " > #" + FechaLiteral(corte_) + "#"}) {
        dao::ForwardOnlyRecordset fechas =
            host_.OpenForwardOnly("SELECT " + columna + " FROM " + std::string(paso_.tabla) +
                                  " WHERE " + columna + fuera + " ORDER BY " + columna);
        for (; !fechas.IsEOF(); fechas.MoveNext()) {
            const std::optional<platform::DateTime> fecha = FechaLegible(fechas.Get(0));
            if (!fecha || (*fecha >= kPrimeraFecha && *fecha <= corte_)) {
                ++filas;
            }
        }
        fechas.Close();
    }
    return filas;
}

// The number of rows the step's query selects now, counted by the engine.
std::int32_t PasoEnCurso::ContarSeleccionadas() {
    dao::Recordset cuenta =
        host_.OpenRecordset("SELECT COUNT(*) FROM " + std::string(paso_.tabla) + condicion_);
    const std::int32_t filas = cuenta.Get(0).asInt32();
    cuenta.Close();
    return filas;
}

void CompletarTraspaso(dao::Database& host) {
    const Traspaso traspaso(Traspaso::Ruta());
    if (!traspaso.Pendiente()) {
        return;
    }
    const std::vector<GrupoTraspasado> grupos = traspaso.Leer();
    std::map<std::string, dao::Recordset> filasHost;  // each host table read once
    std::map<std::string, std::vector<std::int64_t>> borrar;
    for (std::size_t i = 0; i < grupos.size(); ++i) {
        if (!Confirmado(grupos, i)) {
            continue;
        }
        const std::string& tabla = grupos[i].tabla;
        auto filas = filasHost.find(tabla);
        if (filas == filasHost.end()) {
            filas = filasHost.emplace(tabla, host.OpenRecordset("SELECT * FROM " + tabla)).first;
        }
        ClavesCopiadas(grupos[i], filas->second, borrar[tabla]);
    }
    for (auto& [tabla, filas] : filasHost) {
        filas.Close();
    }
    for (auto& [tabla, claves] : borrar) {
        if (!claves.empty()) {
            BorrarDelHost(host, tabla, std::move(claves));
        }
    }
    traspaso.Terminar();
}

std::int16_t ProcesarHistorico(bool hoy) {
    Var& v = Variables();
    const platform::DateTime corte = FechaCorte(hoy, Reloj().now(), v.DiasHistorico);
    const std::int16_t ultimoPaso = v.ConVacuno ? kPasoVacuno : std::int16_t{10};
    frmProc& ventana = v.Progreso;
    ventana.procbar.Min = 0;
    ventana.procbar.Max = ultimoPaso;
    ventana.procbar.Value = 0;
    ventana.Show();

    dao::Database host;
    try {
        host = Motor().OpenDatabase(v.RutaBD);
    } catch (...) {
        RegistrarError(std::current_exception());
        Repintar(ultimoPaso);
        throw;
    }
    std::int16_t resultado = 0;
    try {
        CompletarTraspaso(host);
        EstadoCorrida corrida;
        for (const PasoHistorico& paso : kPasos) {
            if (paso.numero > ultimoPaso) {
                break;
            }
            PasoEnCurso enCurso(host, paso, corte, corrida);
            enCurso.Copiar();
            enCurso.RegistrarYBorrar();
            Repintar(paso.numero);
        }
    } catch (...) {
        RegistrarError(std::current_exception());
        resultado = 1;
    }
    Repintar(ultimoPaso);
    try {
        host.Close();
    } catch (const dao::Error&) {
        resultado = 1;
    }
    return resultado;
}

}  // namespace archiver
