#include "archiver/borrado.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <span>
#include <string>

#include "archiver/odb.h"
#include "archiver/registro.h"
#include "archiver/var.h"
#include "platform/Paths.h"
#include "platform/Sleep.h"

namespace archiver {
namespace {

// Waiting for the host's write lock: tried again every 20 ms for as long as
// Var::EsperaBloqueoMs allows.
constexpr int kPausaBloqueoMs = 20;
// Between two holds of the write lock by one deletion, the lock is left
// free as long as the hold before took, and at most a little longer than
// the database layer's writers wait between two tries: a write that waits
// meanwhile finds it free at one of its tries.
constexpr std::chrono::milliseconds kPausaEntreGrupos{dao::kWriteLockRetryMs + 20};

// Of each group, in order, whether each of its rows still holds what its
// copy holds.
using Revision = std::vector<std::vector<bool>>;

// The host's write lock, waited for while the host application holds it for
// one of its own short writes. Giving up says so in the run log.
void TomarBloqueo(dao::Database& host, const std::string& tabla) {
    const auto limite =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(Variables().EsperaBloqueoMs);
    for (;;) {
        try {
            host.BeginTrans();
            return;
        } catch (const dao::Error& error) {
            if (error.number() != dao::err::RowLocked) {
                throw;
            }
            if (std::chrono::steady_clock::now() >= limite) {
                RegistrarLinea("tabla " + tabla +
                               ": borrado no realizado, la base de datos sigue bloqueada; se "
                               "completa en la próxima ejecución");
                throw;
            }
        }
        platform::SleepMs(kPausaBloqueoMs);
    }
}

void Deshacer(dao::Database& host) {
    try {
        host.Rollback();
    } catch (const dao::Error&) {
        // The error that came first is the one reported.
    }
}

// The archive key of the group's first copy. An older record tells only
// the archive table's count before the copy, whose rows come first in key
// order; 0 when the archive holds no row there.
std::int64_t PrimeraCopia(const GrupoTraspasado& grupo, dao::Recordset& copias) {
    if (grupo.primera != 0) {
        return grupo.primera;
    }
    if (copias.RecordCount() <= grupo.antes) {
        return 0;
    }
    copias.MoveFirst();
    copias.Move(static_cast<long>(grupo.antes));
    return copias.RowKey();
}

// The host rows the groups' keys are weighed in, selected when first
// needed: a deletion that finds nothing written since the step's reading
// reads none.
class FilasHost {
  public:
    FilasHost(dao::Database& host, std::string consulta)
        : host_(host), consulta_(std::move(consulta)) {}

    dao::Recordset& Abiertas() {
        if (!filas_.IsOpen()) {
            filas_ = host_.OpenRecordset(consulta_);
        }
        return filas_;
    }

  private:
    dao::Database& host_;
    std::string consulta_;
    dao::Recordset filas_;
};

// Whether each row of the group still holds what its copy holds. An archive
// gone since holds no copy.
std::vector<bool> Revisar(const GrupoTraspasado& grupo, FilasHost& filas) {
    std::vector<bool> iguales(grupo.claves.size(), false);
    const std::string ruta = RutaArchivo(grupo.archivo);
    if (!platform::FileExists(ruta)) {
        return iguales;
    }
    dao::Database archivo = AbrirBaseHistorico(ruta);
    dao::Recordset copias = archivo.OpenRecordset("SELECT * FROM " + grupo.tabla);
    if (const std::int64_t primera = PrimeraCopia(grupo, copias); primera != 0) {
        dao::RowCopy copia(filas.Abiertas(), copias);
        iguales = copia.MatchesAt(grupo.claves, primera);
    }
    copias.Close();
    archivo.Close();
    return iguales;
}

// The places of the group's copies to take back: those of the rows that no
// longer hold what their copies hold. The copies of an older record are
// never taken back: the version that wrote it deleted without telling so
// first, and a key without its row may be one it deleted.
std::vector<std::int64_t> PorRetirar(const GrupoConfirmado& confirmado,
                                     const std::vector<bool>& iguales) {
    std::vector<std::int64_t> lugares;
    for (std::size_t i = 0; confirmado.grupo.primera != 0 && i < iguales.size(); ++i) {
        if (!iguales[i]) {
            lugares.push_back(static_cast<std::int64_t>(i));
        }
    }
    return lugares;
}

// Adds to `claves` the keys of the group's rows that hold what their
// copies hold, and frees the group's own: the keys of a large step are held
// once.
void PorBorrar(GrupoConfirmado& confirmado, const std::vector<bool>& iguales,
               std::vector<std::int64_t>& claves) {
    const std::vector<std::int64_t> suyas = std::move(confirmado.grupo.claves);
    for (std::size_t i = 0; i < suyas.size(); ++i) {
        if (iguales[i]) {
            claves.push_back(suyas[i]);
        }
    }
}

// Under the host's write lock: the decision of these groups goes to the
// intent file, then the host deletes their rows that still hold what their
// copies hold (`revision`, one entry per group) and commits. The copies to
// take back join `retirar`.
void Decidir(dao::Database& host, const Traspaso& traspaso, std::span<GrupoConfirmado> grupos,
             const Revision& revision, BorradoDecidido& retirar) {
    BorradoDecidido borrado{retirar.tabla, {}};
    std::vector<std::int64_t> claves;
    std::size_t todas = 0;
    for (const GrupoConfirmado& confirmado : grupos) {
        todas += confirmado.grupo.claves.size();
    }
    claves.reserve(todas);
    try {
        for (std::size_t k = 0; k < grupos.size(); ++k) {
            borrado.retirar[grupos[k].indice] = PorRetirar(grupos[k], revision[k]);
            PorBorrar(grupos[k], revision[k], claves);
        }
        traspaso.AnotarBorrado(borrado);
        if (!claves.empty()) {
            host.DeleteKeys(borrado.tabla, std::move(claves));
        }
        host.CommitTrans();
    } catch (...) {
        Deshacer(host);
        throw;
    }
    retirar.retirar.merge(borrado.retirar);
}

// Each group weighed against its copies and decided under a hold of the
// write lock of its own (the first one's already taken when `bloqueado`),
// with a pause between two holds.
void PorGrupos(dao::Database& host, const Traspaso& traspaso, std::span<GrupoConfirmado> grupos,
               FilasHost& filas, bool bloqueado, BorradoDecidido& retirar) {
    std::chrono::steady_clock::duration retenido{};  // the last hold
    for (std::size_t k = 0; k < grupos.size(); ++k) {
        if (k > 0) {
            const auto pausa =
                std::min(std::chrono::ceil<std::chrono::milliseconds>(retenido), kPausaEntreGrupos);
            platform::SleepMs(static_cast<int>(pausa.count()));
        }
        if (!bloqueado) {
            TomarBloqueo(host, retirar.tabla);
        }
        bloqueado = false;
        const auto desde = std::chrono::steady_clock::now();
        Revision revision;
        try {
            revision.push_back(Revisar(grupos[k].grupo, filas));
        } catch (...) {
            Deshacer(host);
            throw;
        }
        Decidir(host, traspaso, grupos.subspan(k, 1), revision, retirar);
        retenido = std::chrono::steady_clock::now() - desde;
    }
}

// True when a row that the decision was to delete still holds what its
// copy holds: that deletion never committed. Otherwise it did (or the host
// has since removed or changed every one of those rows, which leaves their
// copies, the rows as they were moved, in the archive).
bool QuedaPorBorrar(std::span<const GrupoConfirmado> grupos, const BorradoDecidido& decidido,
                    FilasHost& filas) {
    for (const GrupoConfirmado& confirmado : grupos) {
        const auto retirar = decidido.retirar.find(confirmado.indice);
        if (retirar == decidido.retirar.end()) {
            continue;
        }
        const std::vector<bool> iguales = Revisar(confirmado.grupo, filas);
        for (std::size_t i = 0; i < iguales.size(); ++i) {
            if (iguales[i] && !std::binary_search(retirar->second.begin(), retirar->second.end(),
                                                  static_cast<std::int64_t>(i))) {
                return true;
            }
        }
    }
    return false;
}

// Takes back from each archive the copies `retirar` names, each archive in
// one transaction. A copy already taken back is not there any more.
void Retirar(std::span<const GrupoConfirmado> grupos, const BorradoDecidido& retirar) {
    for (const GrupoConfirmado& confirmado : grupos) {
        const auto lugares = retirar.retirar.find(confirmado.indice);
        const std::string ruta = RutaArchivo(confirmado.grupo.archivo);
        if (lugares == retirar.retirar.end() || lugares->second.empty() ||
            !platform::FileExists(ruta)) {
            continue;
        }
        std::vector<std::int64_t> copias;
        for (const std::int64_t lugar : lugares->second) {
            copias.push_back(confirmado.grupo.primera + lugar);
        }
        dao::Database archivo = AbrirBaseHistorico(ruta);
        archivo.DeleteKeys(confirmado.grupo.tabla, std::move(copias));
        archivo.Close();
    }
}

// True when the copy of group record `i` committed. A later record on the
// same archive table was written after this one's commit ended, and its
// count before tells; for the last one the archive table's count now tells
// (no copy of the file's groups has been taken back before a decision).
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

// The decisions of the table's deletions in the order written, and of each
// group the one that names it last, which holds for it.
struct Decisiones {
    std::vector<const BorradoDecidido*> escritas;
    std::map<std::size_t, std::size_t> vigente;  // group's place -> its decision in `escritas`

    Decisiones(const ContenidoTraspaso& contenido, const std::string& tabla) {
        for (const BorradoDecidido& borrado : contenido.borrados) {
            if (borrado.tabla == tabla) {
                for (const auto& [indice, lugares] : borrado.retirar) {
                    vigente[indice] = escritas.size();
                }
                escritas.push_back(&borrado);
            }
        }
    }
};

// The table's groups whose copy committed: those a decision names, or else
// those the archives' counts show (no copy of a group is taken back before
// every group has its decision).
std::vector<GrupoConfirmado> ConfirmadosDe(const ContenidoTraspaso& contenido,
                                           const std::string& tabla, const Decisiones& decisiones) {
    std::vector<GrupoConfirmado> grupos;
    for (std::size_t i = 0; i < contenido.grupos.size(); ++i) {
        if (contenido.grupos[i].tabla == tabla &&
            (decisiones.vigente.count(i) != 0 || Confirmado(contenido.grupos, i))) {
            grupos.push_back({i, contenido.grupos[i]});
        }
    }
    return grupos;
}

// What the last run left of one table's move: every decision but the last
// one written was taken once the one before it had committed, so it
// committed too, and its copies to take back stand; so do the last one's
// unless a row it was to delete still holds what its copy holds. The other
// groups are weighed and decided again, one at a time.
void CompletarTabla(dao::Database& host, const Traspaso& traspaso,
                    const ContenidoTraspaso& contenido, const std::string& tabla) {
    const Decisiones decisiones(contenido, tabla);
    std::vector<GrupoConfirmado> grupos = ConfirmadosDe(contenido, tabla, decisiones);
    FilasHost filas(host, "SELECT * FROM " + tabla);
    const bool ultimaHecha =
        decisiones.escritas.empty() || !QuedaPorBorrar(grupos, *decisiones.escritas.back(), filas);
    BorradoDecidido retirar{tabla, {}};
    for (const GrupoConfirmado& grupo : grupos) {
        const auto vigente = decisiones.vigente.find(grupo.indice);
        if (vigente != decisiones.vigente.end() &&
            (vigente->second + 1 < decisiones.escritas.size() || ultimaHecha)) {
            retirar.retirar[grupo.indice] =
                decisiones.escritas[vigente->second]->retirar.at(grupo.indice);
        }
    }
    const auto pendientes = std::stable_partition(
        grupos.begin(), grupos.end(),
        [&](const GrupoConfirmado& grupo) { return retirar.retirar.count(grupo.indice) != 0; });
    if (pendientes != grupos.end()) {
        filas.Abiertas();  // selected before the write lock is taken
    }
    PorGrupos(host, traspaso, std::span(pendientes, grupos.end()), filas, false, retirar);
    Retirar(grupos, retirar);
}

}  // namespace

void TerminarTraspaso(dao::Database& host, const std::string& consulta, const Traspaso& traspaso,
                      std::vector<GrupoConfirmado> grupos, std::optional<std::uint32_t> leidoEn) {
    if (!grupos.empty()) {
        BorradoDecidido retirar{grupos.front().grupo.tabla, {}};
        FilasHost filas(host, consulta);
        if (!leidoEn || host.DataVersion() != *leidoEn) {
            filas.Abiertas();  // the host wrote since: the rows are weighed, and selected unlocked
        }
        TomarBloqueo(host, retirar.tabla);
        bool intacto = false;
        try {
            intacto = leidoEn && host.DataVersion() == *leidoEn;
        } catch (...) {
            Deshacer(host);
            throw;
        }
        if (intacto) {
            Revision revision;
            for (const GrupoConfirmado& confirmado : grupos) {
                revision.emplace_back(confirmado.grupo.claves.size(), true);
            }
            Decidir(host, traspaso, grupos, revision, retirar);
        } else {
            PorGrupos(host, traspaso, grupos, filas, true, retirar);
        }
        Retirar(grupos, retirar);
    }
    traspaso.Terminar();
}

void CompletarTraspaso(dao::Database& host) {
    const Traspaso traspaso(Traspaso::Ruta());
    if (!traspaso.Pendiente()) {
        return;
    }
    const ContenidoTraspaso contenido = traspaso.Leer();
    std::vector<std::string> tablas;  // in the order the file names them
    for (const GrupoTraspasado& grupo : contenido.grupos) {
        if (std::find(tablas.begin(), tablas.end(), grupo.tabla) == tablas.end()) {
            tablas.push_back(grupo.tabla);
        }
    }
    for (const std::string& tabla : tablas) {
        CompletarTabla(host, traspaso, contenido, tabla);
    }
    traspaso.Terminar();
}

}  // namespace archiver
