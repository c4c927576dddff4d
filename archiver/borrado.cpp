#include "archiver/borrado.h"

#include <algorithm>
#include <chrono>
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

// Whether each row of the group still holds what its copy holds. An archive
// gone since holds no copy.
std::vector<bool> Revisar(const GrupoTraspasado& grupo, dao::Recordset& filas) {
    std::vector<bool> iguales(grupo.claves.size(), false);
    const std::string ruta = RutaArchivo(grupo.archivo);
    if (!platform::FileExists(ruta)) {
        return iguales;
    }
    dao::Database archivo = AbrirBaseHistorico(ruta);
    dao::Recordset copias = archivo.OpenRecordset("SELECT * FROM " + grupo.tabla);
    if (const std::int64_t primera = PrimeraCopia(grupo, copias); primera != 0) {
        dao::RowCopy copia(filas, copias);
        iguales = copia.MatchesAt(grupo.claves, primera);
    }
    copias.Close();
    archivo.Close();
    return iguales;
}

// Of each group, its rows weighed against their copies; all of them equal,
// unread, when nothing was written to the host since the step read them.
Revision RevisarGrupos(dao::Database& host, dao::Recordset& filas,
                       const std::vector<GrupoConfirmado>& grupos,
                       std::optional<std::uint32_t> leidoEn) {
    const bool intacto = leidoEn && host.DataVersion() == *leidoEn;
    Revision revision;
    for (const GrupoConfirmado& confirmado : grupos) {
        revision.push_back(intacto ? std::vector<bool>(confirmado.grupo.claves.size(), true)
                                   : Revisar(confirmado.grupo, filas));
    }
    return revision;
}

// The decision of each group: its rows that hold what their copies hold go
// into `claves`, to be deleted; the places of the others, whose copies are
// taken back, into the decision. The copies of an older record are never
// taken back: the version that wrote it deleted without telling so first,
// and a key without its row may be one it deleted.
void Decidir(const GrupoConfirmado& confirmado, const std::vector<bool>& iguales,
             BorradoDecidido& borrado, std::vector<std::int64_t>& claves) {
    std::vector<std::int64_t>& retirar = borrado.retirar[confirmado.indice];
    const std::vector<std::int64_t>& suyas = confirmado.grupo.claves;
    for (std::size_t i = 0; i < suyas.size(); ++i) {
        if (iguales[i]) {
            claves.push_back(suyas[i]);
        } else if (confirmado.grupo.primera != 0) {
            retirar.push_back(static_cast<std::int64_t>(i));
        }
    }
}

// True when a row that the earlier decision was to delete still holds what
// its copy holds: that deletion never committed. Otherwise it did (or the
// host has since removed or changed every one of those rows, which leaves
// their copies, the rows as they were moved, in the archive).
bool QuedaPorBorrar(const std::vector<GrupoConfirmado>& grupos, const Revision& revision,
                    const BorradoDecidido& anterior) {
    for (std::size_t k = 0; k < grupos.size(); ++k) {
        const auto retirar = anterior.retirar.find(grupos[k].indice);
        for (std::size_t i = 0; i < revision[k].size(); ++i) {
            const bool aRetirar = retirar != anterior.retirar.end() &&
                                  std::binary_search(retirar->second.begin(), retirar->second.end(),
                                                     static_cast<std::int64_t>(i));
            if (revision[k][i] && !aRetirar) {
                return true;
            }
        }
    }
    return false;
}

// Takes back from each archive the copies the decision names, each archive
// in one transaction. A copy already taken back is not there any more.
void Retirar(const std::vector<GrupoConfirmado>& grupos, const BorradoDecidido& borrado) {
    for (const GrupoConfirmado& confirmado : grupos) {
        const auto retirar = borrado.retirar.find(confirmado.indice);
        const std::string ruta = RutaArchivo(confirmado.grupo.archivo);
        if (retirar == borrado.retirar.end() || retirar->second.empty() ||
            !platform::FileExists(ruta)) {
            continue;
        }
        std::vector<std::int64_t> copias;
        for (const std::int64_t lugar : retirar->second) {
            copias.push_back(confirmado.grupo.primera + lugar);
        }
        dao::Database archivo = AbrirBaseHistorico(ruta);
        archivo.DeleteKeys(confirmado.grupo.tabla, std::move(copias));
        archivo.Close();
    }
}

// The deletion of one table's groups under the host's write lock, then the
// copies taken back. `anterior`: the decision of a run that may have ended
// after its deletion committed; when none of the rows it was to delete
// still matches, it did, and its decision stands.
void Terminar(dao::Database& host, dao::Recordset& filas, const Traspaso& traspaso,
              const std::vector<GrupoConfirmado>& grupos, std::optional<std::uint32_t> leidoEn,
              const BorradoDecidido* anterior) {
    const std::string& tabla = grupos.front().grupo.tabla;
    TomarBloqueo(host, tabla);
    BorradoDecidido borrado{tabla, {}};
    try {
        const Revision revision = RevisarGrupos(host, filas, grupos, leidoEn);
        if (anterior != nullptr && !QuedaPorBorrar(grupos, revision, *anterior)) {
            borrado = *anterior;
        } else {
            std::vector<std::int64_t> claves;
            for (std::size_t k = 0; k < grupos.size(); ++k) {
                Decidir(grupos[k], revision[k], borrado, claves);
            }
            traspaso.AnotarBorrado(borrado);
            if (!claves.empty()) {
                host.DeleteKeys(tabla, std::move(claves));
            }
        }
        host.CommitTrans();
    } catch (...) {
        Deshacer(host);
        throw;
    }
    Retirar(grupos, borrado);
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

// The last decision the file holds for the table, if any.
const BorradoDecidido* DecisionDe(const ContenidoTraspaso& contenido, const std::string& tabla) {
    const auto ultima =
        std::find_if(contenido.borrados.rbegin(), contenido.borrados.rend(),
                     [&tabla](const BorradoDecidido& borrado) { return borrado.tabla == tabla; });
    return ultima == contenido.borrados.rend() ? nullptr : &*ultima;
}

// The groups of the table whose copy committed: those a decision names, or
// else those the archives' counts show.
std::vector<GrupoConfirmado> ConfirmadosDe(const ContenidoTraspaso& contenido,
                                           const std::string& tabla,
                                           const BorradoDecidido* decidido) {
    std::vector<GrupoConfirmado> grupos;
    for (std::size_t i = 0; i < contenido.grupos.size(); ++i) {
        if (contenido.grupos[i].tabla == tabla &&
            (decidido != nullptr ? decidido->retirar.count(i) != 0
                                 : Confirmado(contenido.grupos, i))) {
            grupos.push_back({i, contenido.grupos[i]});
        }
    }
    return grupos;
}

}  // namespace

void TerminarTraspaso(dao::Database& host, dao::Recordset& filas, const Traspaso& traspaso,
                      const std::vector<GrupoConfirmado>& grupos,
                      std::optional<std::uint32_t> leidoEn) {
    if (!grupos.empty()) {
        Terminar(host, filas, traspaso, grupos, leidoEn, nullptr);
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
        const BorradoDecidido* decidido = DecisionDe(contenido, tabla);
        const std::vector<GrupoConfirmado> grupos = ConfirmadosDe(contenido, tabla, decidido);
        if (!grupos.empty()) {
            dao::Recordset filas = host.OpenRecordset("SELECT * FROM " + tabla);
            Terminar(host, filas, traspaso, grupos, std::nullopt, decidido);
            filas.Close();
        }
    }
    traspaso.Terminar();
}

}  // namespace archiver
