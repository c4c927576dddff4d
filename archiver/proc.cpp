#include "archiver/proc.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>

#include "archiver/borrado.h"
#include "archiver/odb.h"
#include "archiver/registro.h"
#include "archiver/sinfecha.h"
#include "archiver/var.h"
#include "platform/FileError.h"
#include "platform/Format.h"
#include "platform/Paths.h"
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
// The most rows of one group.
constexpr std::int32_t kFilasPorGrupo = 50000;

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

// The month groups of rows met in order. A row whose date cannot be read
// belongs to no group and ends the one before it. A month of more rows than
// kFilasPorGrupo goes in groups of that many: each is committed to the
// archive on its own, and a deletion that weighs rows against their copies
// holds the host's write lock for one group at a time.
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

void Agrupacion::Fila(const dao::Value& valor) {
    const std::int32_t posicion = filas++;
    const std::optional<platform::DateTime> fecha = FechaLegible(valor);
    if (!fecha) {
        ++ilegibles;
        abierto = false;
        return;
    }
    if (abierto && MismoMes(*fecha, anterior) &&
        grupos.back().ultimo - grupos.back().primero + 1 < kFilasPorGrupo) {
        grupos.back().ultimo = posicion;
    } else {
        grupos.push_back(GrupoDeMes{NombreArchivo(*fecha), posicion, posicion});
        abierto = true;
    }
    anterior = *fecha;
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
// step's first copy error and the error of a group whose copy stopped. The
// customer copy is never announced: its rows stay in the host.
class PasoEnCurso::Anotador : public TestigoDeCopia {
  public:
    Anotador(PasoEnCurso& paso, dao::Recordset& rs, const GrupoDeMes& grupo)
        : paso_(paso), rs_(rs), grupo_(grupo) {}

    void Omitida(std::int32_t posicion, const dao::Error& error) override {
        omitidas_.push_back(posicion);
        paso_.RegistrarFallo({error.number(), error.description()});
    }
    void Detenida(const std::exception_ptr& error) override {
        detenida_ = Describir(error);
        paso_.RegistrarFallo(*detenida_);
    }
    void AntesDeConfirmar(std::int64_t antes, std::int64_t primera,
                          std::int32_t agregadas) override {
        if (paso_.EsClientes()) {
            return;
        }
        GrupoTraspasado anotado{grupo_.archivo, std::string(paso_.paso_.tabla), antes, {}, primera};
        ClavesDe(rs_, grupo_.primero, agregadas, omitidas_, anotado.claves);
        paso_.traspaso_.Anotar(anotado);
        anotado_ = GrupoConfirmado{paso_.anotados_++, std::move(anotado)};
    }
    // The group announced just before: its rows that were added.
    void Confirmada(std::int32_t agregadas) override {
        if (anotado_) {
            paso_.confirmados_.push_back(std::move(*anotado_));
        }
        confirmadas_ = agregadas;
    }
    // What the step tells of the group once its copy is over: the rows that
    // did not reach the archive, and the error that stopped the copy.
    void Terminar() {
        const std::int32_t sinCopiar = grupo_.ultimo - grupo_.primero + 1 - confirmadas_;
        paso_.sinCopiar_ += sinCopiar;
        if (detenida_) {
            paso_.detenidas_.push_back({grupo_.archivo, sinCopiar, *detenida_});
        }
    }

  private:
    PasoEnCurso& paso_;
    dao::Recordset& rs_;
    const GrupoDeMes& grupo_;
    std::vector<std::int32_t> omitidas_;  // positions of the rows left out, in order
    std::optional<GrupoConfirmado> anotado_;
    std::int32_t confirmadas_ = 0;
    std::optional<ErrorDescrito> detenida_;
};

void PasoEnCurso::RegistrarFallo(ErrorDescrito fallo) {
    if (!primerFallo_) {
        primerFallo_ = std::move(fallo);
    }
}

// The month groups come with the step's result set: its dates are read in
// the very reading that fixes its rows, with no pass of their own; the
// host's data version then tells the deletion whether the host wrote since.
void PasoEnCurso::Copiar() {
    Agrupacion agrupacion;
    dao::Recordset rs = EsClientes() ? host_.OpenRecordset(consulta_)
                                     : host_.OpenRecordset(consulta_, {}, paso_.columnaFecha,
                                                           [&agrupacion](const dao::Value& fecha) {
                                                               agrupacion.Fila(fecha);
                                                           });
    leidoEn_ = host_.DataVersion();
    rs.SetCacheSize(kFilasPorLectura);
    if (!rs.IsEOF()) {
        if (EsClientes()) {
            CopiarClientes(rs);
        } else {
            ilegibles_ = agrupacion.ilegibles;
            CopiarGrupos(rs, agrupacion.grupos);
        }
    }
    rs.Close();
}

// Each month group into its archive.
void PasoEnCurso::CopiarGrupos(dao::Recordset& rs, const std::vector<GrupoDeMes>& grupos) {
    for (const GrupoDeMes& grupo : grupos) {
        Variables().Progreso.Atender();
        Anotador anotador(*this, rs, grupo);
        CopiarRegistros(grupo.archivo, std::string(paso_.tabla), rs, grupo.primero, grupo.ultimo,
                        &anotador);
        anotador.Terminar();
    }
    if (!grupos.empty()) {
        corrida_.ultimoGrupo = grupos.back().archivo;
    }
}

// The whole customer table goes into the archive of the latest month group
// of this run. With no group there is no archive to put it in.
void PasoEnCurso::CopiarClientes(dao::Recordset& rs) {
    const std::int32_t filas = ContarFilas(rs);
    if (corrida_.ultimoGrupo.empty()) {
        clientesOmitidos_ = true;
        return;
    }
    const GrupoDeMes todas{corrida_.ultimoGrupo, 0, filas - 1};
    Anotador anotador(*this, rs, todas);
    CopiarRegistros(todas.archivo, std::string(paso_.tabla), rs, todas.primero, todas.ultimo,
                    &anotador);
    anotador.Terminar();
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
    const std::int32_t sinFecha =
        EsClientes() ? 0
                     : ilegibles_ + ContarSinFecha(host_, paso_.tabla, paso_.columnaFecha, corte_);
    if (sinFecha > 0) {
        registro.WriteLine("tabla " + tabla + ": " + std::to_string(sinFecha) +
                           " registros con fecha no válida quedan sin archivar");
    }
    EscribirNoCopiadas(registro);
    registro.Close();
    if (!confirmados_.empty()) {
        TerminarTraspaso(host_, consulta_, traspaso_, std::move(confirmados_), leidoEn_);
    } else if (traspaso_.Pendiente()) {
        traspaso_.Terminar();
    }
}

// How many rows the archive refused or a stopped copy did not reach, with
// the step's first error; then each month whose copy an error stopped (an
// archive that cannot be written, a full disk), with that error.
void PasoEnCurso::EscribirNoCopiadas(platform::TextFileWriter& registro) const {
    const std::string tabla = "tabla " + std::string(paso_.tabla) + ": ";
    if (sinCopiar_ > 0) {
        registro.WriteLine(tabla + std::to_string(sinCopiar_) +
                           " registros no copiados quedan sin archivar; primer " +
                           LineaDeError(primerFallo_.value_or(ErrorInterno())));
    }
    for (const Detenida& detenida : detenidas_) {
        registro.WriteLine(tabla + "copia al archivo " + detenida.archivo + " detenida, " +
                           std::to_string(detenida.sinCopiar) + " registros quedan sin archivar; " +
                           LineaDeError(detenida.error));
    }
}

// The number of rows the step's query selects now, counted by the engine.
std::int32_t PasoEnCurso::ContarSeleccionadas() {
    dao::Recordset cuenta =
        host_.OpenRecordset("SELECT COUNT(*) FROM " + std::string(paso_.tabla) + condicion_);
    const std::int32_t filas = cuenta.Get(0).asInt32();
    cuenta.Close();
    return filas;
}

namespace {

// For as long as it lives, the engine's long work keeps the progress window
// painted; a window that nothing paints (no display) costs the run nothing.
class VentanaAtendida {
  public:
    explicit VentanaAtendida(frmProc& ventana) : atendida_(ventana.SePinta()) {
        if (atendida_) {
            Motor().WhileWorking([&ventana] { ventana.Atender(); });
        }
    }
    ~VentanaAtendida() {
        if (atendida_) {
            Motor().WhileWorking(nullptr);
        }
    }
    VentanaAtendida(const VentanaAtendida&) = delete;
    VentanaAtendida& operator=(const VentanaAtendida&) = delete;

  private:
    bool atendida_;
};

}  // namespace

std::int16_t ProcesarHistorico(bool hoy) {
    Var& v = Variables();
    const platform::DateTime corte = FechaCorte(hoy, Reloj().now(), v.DiasHistorico);
    const std::int16_t ultimoPaso = v.ConVacuno ? kPasoVacuno : std::int16_t{10};
    frmProc& ventana = v.Progreso;
    ventana.procbar.Min = 0;
    ventana.procbar.Max = ultimoPaso;
    ventana.procbar.Value = 0;
    ventana.Show();
    const VentanaAtendida atendida(ventana);

    dao::Database host;
    try {
        host = Motor().OpenDatabase(v.RutaBD);
    } catch (...) {
        Repintar(ultimoPaso);
        throw;  // a failed start: the caller tells it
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
            ventana.Atender();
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
