#include "archiver/proc.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "archiver/odb.h"
#include "archiver/var.h"
#include "platform/Format.h"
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
constexpr long kFechasPorLectura = 5000;
// Waiting for the host's write lock: up to 10 s in steps of 20 ms.
constexpr int kIntentosBloqueo = 500;
constexpr int kEsperaBloqueoMs = 20;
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

// True when both result sets hold the same rows in the same order.
bool MismasFilas(dao::Recordset& a, dao::Recordset& b) {
    if (a.RecordCount() != b.RecordCount()) {
        return false;
    }
    for (a.MoveFirst(), b.MoveFirst(); !a.IsEOF(); a.MoveNext(), b.MoveNext()) {
        if (a.RowKey() != b.RowKey()) {
            return false;
        }
    }
    return true;
}

// The host's write lock, waited for while the host application holds it for
// one of its own short writes.
void EmpezarTransaccion(dao::Database& host) {
    for (int intento = 1;; ++intento) {
        try {
            host.BeginTrans();
            return;
        } catch (const dao::Error& error) {
            if (error.number() != dao::err::RowLocked || intento == kIntentosBloqueo) {
                throw;
            }
        }
        platform::SleepMs(kEsperaBloqueoMs);
    }
}

void BorrarFila(dao::Recordset& rs) {
    try {
        rs.Delete();
    } catch (const dao::Error& error) {
        if (error.number() != dao::err::RowDeleted) {
            throw;
        }
    }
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
      consulta_(TextoConsulta(paso, corte)),
      condicion_(CondicionDeFechas(paso, corte)) {}

void PasoEnCurso::Copiar() {
    dao::Recordset rs = host_.OpenRecordset(consulta_);
    rs.SetCacheSize(kFilasPorLectura);
    if (!rs.IsEOF()) {
        if (EsClientes()) {
            CopiarClientes(rs);
        } else {
            const std::vector<Grupo> grupos = FormarGrupos(rs);
            for (const Grupo& grupo : grupos) {
                if (CopiarRegistros(grupo.archivo, std::string(paso_.tabla), rs, grupo.primero,
                                    grupo.ultimo) != 0) {
                    fallo_ = true;
                }
            }
            corrida_.ultimoGrupo = grupos.back().archivo;
        }
    }
    rs.Close();
}

// Runs of consecutive rows of one year and month; remembers every row's key.
// The dates come from a result set of the date column alone when it holds
// the very rows of the step's result set (the usual case, and much less to
// read), else from the step's result set itself.
std::vector<PasoEnCurso::Grupo> PasoEnCurso::FormarGrupos(dao::Recordset& rs) {
    const std::string columna(paso_.columnaFecha);
    dao::Recordset soloFechas =
        host_.OpenRecordset("SELECT " + columna + consulta_.substr(std::strlen("SELECT *")));
    soloFechas.SetCacheSize(kFechasPorLectura);
    dao::Recordset& fechas = MismasFilas(rs, soloFechas) ? soloFechas : rs;
    std::vector<Grupo> grupos;
    std::int32_t posicion = 0;
    platform::DateTime anterior;  // date of the row before, whose month names the last group
    for (fechas.MoveFirst(); !fechas.IsEOF(); fechas.MoveNext(), ++posicion) {
        const platform::DateTime fecha = fechas.Get(columna).asDate();
        if (!grupos.empty() && MismoMes(fecha, anterior)) {
            grupos.back().ultimo = posicion;
        } else if (std::string archivo = NombreArchivo(fecha);
                   grupos.empty() || grupos.back().archivo != archivo) {
            grupos.push_back(Grupo{std::move(archivo), posicion, posicion});
        } else {
            grupos.back().ultimo = posicion;
        }
        anterior = fecha;
        copiados_.push_back(fechas.RowKey());
    }
    return grupos;
}

// The whole customer table goes into the archive of the latest month group
// of this run. With no group there is no archive to put it in.
void PasoEnCurso::CopiarClientes(dao::Recordset& rs) {
    const std::int32_t filas = ContarFilas(rs);
    if (corrida_.ultimoGrupo.empty()) {
        clientesOmitidos_ = true;
        return;
    }
    if (CopiarRegistros(corrida_.ultimoGrupo, std::string(paso_.tabla), rs, 0, filas - 1) != 0) {
        fallo_ = true;
    }
}

void PasoEnCurso::RegistrarYBorrar() {
    platform::TextFileWriter registro(RutaRegistro(), platform::TextFileWriter::Mode::Append);
    registro.WriteLine(consulta_);
    // The deletion holds the host's write lock from before the second query
    // on, so that what the query selects cannot change until it is done.
    const bool borrar = !EsClientes() && !fallo_ && !copiados_.empty();
    if (borrar) {
        EmpezarTransaccion(host_);
    }
    try {
        dao::Recordset rs = host_.OpenRecordset(consulta_);
        const std::int32_t filas = ContarFilas(rs);
        if (filas > 0) {
            registro.WriteLine("número de registros:" + platform::FormatNumber(filas, "000000"));
            if (clientesOmitidos_) {
                registro.WriteLine(
                    "tabla cliente no copiada: ningún mes archivado en esta ejecución");
            }
            if (borrar) {
                BorrarCopiados(rs);
            }
        }
        rs.Close();
        if (borrar) {
            host_.CommitTrans();
        }
    } catch (...) {
        if (borrar) {
            host_.Rollback();
        }
        throw;
    }
    registro.Close();
}

// Deletes the rows this step copied, and only those. When the query selects
// exactly the copied rows (the usual case) one statement on the date window
// deletes them; otherwise rows arrived after the copy, which stay, or copied
// rows were deleted by the host meanwhile, and the copied rows are deleted one
// by one.
void PasoEnCurso::BorrarCopiados(dao::Recordset& rs) {
    std::sort(copiados_.begin(), copiados_.end());
    if (SoloCopiadas(rs)) {
        host_.Execute("DELETE FROM " + std::string(paso_.tabla) + condicion_);
        return;
    }
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
        if (std::binary_search(copiados_.begin(), copiados_.end(), rs.RowKey())) {
            BorrarFila(rs);
        }
    }
}

// True when the rows of the result set are the copied rows (keys sorted).
bool PasoEnCurso::SoloCopiadas(dao::Recordset& rs) const {
    if (rs.RecordCount() != static_cast<long>(copiados_.size())) {
        return false;
    }
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
        if (!std::binary_search(copiados_.begin(), copiados_.end(), rs.RowKey())) {
            return false;
        }
    }
    return true;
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
        Repintar(ultimoPaso);
        throw;
    }
    std::int16_t resultado = 0;
    try {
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
