#pragma once

// The archive run: ticket headers, ticket lines and total rows dated from
// 1 January 2000 up to a cut-off date are copied month by month into the
// archive databases and then deleted from the host database; the customer
// table is copied along.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dbaccess/dao.h"
#include "platform/DateTime.h"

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

// One step on the open host database, in two halves: Copiar selects the rows
// and copies each month group into its archive, each group committed there;
// RegistrarYBorrar writes the run log lines and then, when every copy
// succeeded, deletes exactly the rows that were copied, in one transaction.
// Rows the host adds between the two halves stay for the next run.
class PasoEnCurso {
  public:
    PasoEnCurso(dao::Database& host, const PasoHistorico& paso, const platform::DateTime& corte,
                EstadoCorrida& corrida);

    void Copiar();
    void RegistrarYBorrar();

  private:
    struct Grupo {
        std::string archivo;
        std::int32_t primero;
        std::int32_t ultimo;
    };

    bool EsClientes() const { return paso_.columnaFecha.empty(); }
    std::vector<Grupo> FormarGrupos(dao::Recordset& rs);
    void CopiarClientes(dao::Recordset& rs);
    void BorrarCopiados(dao::Recordset& rs);
    bool SoloCopiadas(dao::Recordset& rs) const;

    dao::Database& host_;
    const PasoHistorico& paso_;
    EstadoCorrida& corrida_;
    std::string consulta_;
    std::string condicion_;  // the date window, " WHERE ..."
    std::vector<std::int64_t> copiados_;
    bool fallo_ = false;
    bool clientesOmitidos_ = false;
};

// Runs every step; returns 0 when the run finished, 1 when an error stopped it
// (the current step's rows then stay in the host). A host database that cannot
// be opened raises its error for the caller.
std::int16_t ProcesarHistorico(bool hoy);

}  // namespace archiver
