#pragma once

// The archive run: ticket headers, ticket lines and total rows dated from
// 1 January 2000 up to a cut-off date are copied month by month into the
// archive databases and then deleted from the host database; the customer
// table is copied along.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "archiver/borrado.h"
#include "archiver/registro.h"
#include "archiver/traspaso.h"
#include "dbaccess/dao.h"
#include "platform/DateTime.h"
#include "platform/TextFile.h"

namespace archiver {

struct PasoHistorico {
    std::int16_t numero;            // also the progress value once the step is done
    std::string_view tabla;         // the same name in the host and in the archive
    std::string_view columnaFecha;  // empty: every row, never deleted (the customers)
    bool operadoresPegados;         // "FECHA>= #" rather than "FECHA >= #"
};

// The steps of the run in their order: 0, 3 to 8, 10 and 11 (the beef totals,
// run only when ConVacuno is set).
std::span<const PasoHistorico> PasosHistorico();

// Today's date for `hoy`, otherwise today minus `diasHistorico` days; no time.
platform::DateTime FechaCorte(bool hoy, const platform::DateTime& ahora,
                              std::int16_t diasHistorico);

// The step's query, as it is run and as it goes to the run log.
std::string TextoConsulta(const PasoHistorico& paso, const platform::DateTime& corte);

// What one run carries from step to step.
struct EstadoCorrida {
    std::string ultimoGrupo;  // archive name of the latest month group formed so far
};

// A run of consecutive rows of the step's result set that share a year and
// month (50,000 at most: a month of more goes in several): the archive they
// go to and their 0-based positions.
struct GrupoDeMes {
    std::string archivo;
    std::int32_t primero;
    std::int32_t ultimo;
};

// One step on the open host database, in two halves: Copiar selects the rows
// and copies each month group into its archive, each group committed there
// and announced in the intent file (traspaso.h) before its commit;
// RegistrarYBorrar writes the run log lines and then deletes from the host
// the rows whose copy committed and that still hold what it holds (in one
// transaction, or one per group when the host wrote since the copy read
// them), takes back the copies of the rows the host changed or deleted
// between the two halves (borrado.h), and removes the intent file. Rows the
// host adds between the two halves stay for the next run, and so do the
// rows it changed. Rows whose date is no date (or Null), rows the archive
// refuses and rows a failed copy did not reach stay in the host, and the run
// log says how many, with the error of each month whose archive stopped the
// copy; the customer rows an archive refuses are told the same way.
class PasoEnCurso {
  public:
    PasoEnCurso(dao::Database& host, const PasoHistorico& paso, const platform::DateTime& corte,
                EstadoCorrida& corrida);

    void Copiar();
    void RegistrarYBorrar();

  private:
    class Anotador;

    bool EsClientes() const { return paso_.columnaFecha.empty(); }
    void CopiarGrupos(dao::Recordset& rs, const std::vector<GrupoDeMes>& grupos);
    void CopiarClientes(dao::Recordset& rs);
    std::int32_t ContarSeleccionadas();
    void RegistrarFallo(ErrorDescrito fallo);
    void EscribirNoCopiadas(platform::TextFileWriter& registro) const;

    // A group whose copy an error stopped: the archive, the rows it left in
    // the host and the error.
    struct Detenida {
        std::string archivo;
        std::int32_t sinCopiar;
        ErrorDescrito error;
    };

    dao::Database& host_;
    const PasoHistorico& paso_;
    EstadoCorrida& corrida_;
    platform::DateTime corte_;
    std::string consulta_;
    std::string condicion_;  // the date window, " WHERE ...", empty for every row
    Traspaso traspaso_;
    std::uint32_t leidoEn_ = 0;                 // the host's data version when they were read
    std::size_t anotados_ = 0;                  // group records written to the intent file
    std::vector<GrupoConfirmado> confirmados_;  // the groups whose copy committed
    std::int32_t ilegibles_ = 0;  // selected rows left in the host for a date that cannot be read
    std::int32_t sinCopiar_ = 0;  // rows the archive refused or a failed copy did not reach
    std::optional<ErrorDescrito> primerFallo_;  // the first error of the step's copy
    std::vector<Detenida> detenidas_;
    bool clientesOmitidos_ = false;
};

// Runs every step; returns 0 when the run finished, 1 when an error stopped it
// (the current step's rows then stay in the host, those of its groups not
// yet deleted when its deletion went group by group, and the error is the
// run log's last line). A host database that cannot be opened raises its error
// for the caller, which tells it.
std::int16_t ProcesarHistorico(bool hoy);

}  // namespace archiver
