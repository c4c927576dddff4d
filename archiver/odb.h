#pragma once

// Archive databases: one per month in the folder "S" beside the host
// database, created on demand with their tables, and the copy of a group of
// host rows into one of their tables.

#include <cstdint>
#include <exception>
#include <span>
#include <string>
#include <string_view>

#include "dbaccess/dao.h"

namespace archiver {

// Fields of one type and size, in creation order, names separated by blanks.
struct CamposHistorico {
    std::string_view nombres;
    dao::FieldType tipo;
    int tamano;  // 0: none passed
};

// An archive table: its fields in creation order (which is also the order the
// copy fills them) and whether its fields accept the empty text.
struct TablaHistorico {
    std::string_view nombre;
    bool admiteVacio;
    std::span<const CamposHistorico> campos;
};

// Opens an archive database. Archives keep a rollback journal: the run
// fills them in large transactions, and each page is then written once.
dao::Database AbrirBaseHistorico(const std::string& ruta);

// Path of the archive named `archivo` ("yyyymm"): DirBD, "S", archivo ".mdb".
std::string RutaArchivo(const std::string& archivo);

// Told of a group's rows around its archive commit, so that a run killed
// at any moment can be finished without copying a row twice, and of the
// rows the copy could not bring into the archive.
class TestigoDeCopia {
  public:
    virtual ~TestigoDeCopia() = default;
    // The row at 0-based position `posicion` of the result set holds a value
    // the archive's column cannot take: it is left out and the copy goes on
    // with the next row.
    virtual void Omitida(std::int32_t posicion, const dao::Error& error) = 0;
    // The copy of the group stopped on this error; the rows it had added
    // are committed unless it was the commit that failed.
    virtual void Detenida(const std::exception_ptr& error) = 0;
    // Just before the commit: the archive table held `antes` rows and the
    // copy added `agregadas`, the first rows of the group that were not left
    // out, under the archive keys from `primera` on, one after another. An
    // exception stops the commit.
    virtual void AntesDeConfirmar(std::int64_t antes, std::int64_t primera,
                                  std::int32_t agregadas) = 0;
    // The commit went through.
    virtual void Confirmada(std::int32_t agregadas) = 0;
};

// Copies the rows at 0-based positions `primero` to `ultimo` of `registros`
// into the table `nombreTabla` of the archive `archivo`, creating the archive
// when it does not exist. Returns 0 when every row was copied, 1 otherwise:
// a row with a value the archive's column cannot take is left out and the
// rows after it are still copied; any other failure ends the group, the rows
// added before it staying in the archive. An archive that cannot be created
// or opened raises dao::Error.
std::int16_t CopiarRegistros(const std::string& archivo, const std::string& nombreTabla,
                             dao::Recordset& registros, std::int32_t primero, std::int32_t ultimo,
                             TestigoDeCopia* testigo = nullptr);

// Creates the archive database at `ruta` with all its tables. A failure of the
// file creation raises dao::Error; a failing table builder is reported in a
// message box and leaves the archive without the tables not yet built.
void CrearBaseHistorico(const std::string& ruta);

void CrearTablaCabecera(dao::Database& db);
void CrearTablaTickets(dao::Database& db);
void CrearTablasTotales(dao::Database& db);  // gtsecs, gtvend, gtarti
void CrearTablaGtInfVen(dao::Database& db);
void CrearTablaGthora(dao::Database& db);
void CrearTablaGTVacuno(dao::Database& db);
void CrearTablaCliente(dao::Database& db);

}  // namespace archiver
