#pragma once

// What the parts of the item add/update routine share within one call: the
// working values, the column tables and the small helpers used by both the
// new-item and the existing-item branch. Not for use outside the routine.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dbaccess/dao.h"
#include "import_engine/RegistroArticulo.h"
#include "import_engine/VarPublics.h"
#include "platform/DateTime.h"

namespace engine::actualizacion {

// The names in a folder, read again whenever the folder may have changed. A
// change to a folder's entries moves its modification time, which is read at
// every use; a listing is only trusted while that time lies well before the
// moment of listing, since file times are coarse and a change made in the same
// tick as the listing would not move it.
class ListadoCarpeta {
  public:
    void Actualizar(const std::filesystem::path& carpeta);
    bool TieneFichero(std::string_view nombre) const;  // letter case aside
    bool TieneCarpeta(std::string_view nombre) const;  // letter case aside

  private:
    std::filesystem::path carpeta_;
    std::optional<std::filesystem::file_time_type> hora_;  // only when trusted
    std::vector<std::string> ficheros_;                    // lower-case names
    std::vector<std::string> carpetas_;                    // lower-case names
};

// The side files of the application folder that steer the item update, up to
// date at the start of every line.
class FicherosAplicacion {
  public:
    void Actualizar();
    // A file directly in the folder ("vkro.txt", "hiper").
    bool Existe(std::string_view nombre) const;
    // A file in its "etc" folder.
    bool ExisteEnEtc(std::string_view nombre);

  private:
    std::filesystem::path carpeta_;
    ListadoCarpeta aplicacion_;
    ListadoCarpeta etc_;
    bool etcAlDia_ = false;
};

// What the routine keeps between lines, in each thread: the side-file
// listings, and the families whose rows are known to exist, forgotten whenever
// the look-up caches are loaded (at the start of a file and after deletions).
struct MemoriaDelHilo {
    FicherosAplicacion Ficheros;
    std::set<std::int32_t> FamCode;                            // families with a fam_code row
    std::set<std::pair<std::int32_t, std::int32_t>> Familias;  // (family, counter) with ModoTest
};
MemoriaDelHilo& Memoria();

// Working values of one call; all flags False and numbers 0 when it begins.
struct Trabajo {
    std::int16_t Resultado = 0;
    bool EsAlta = false;           // the item was created by this call
    bool Modificado = false;       // created, or an existing item counted as changed
    bool CambioPrecio = false;     // the stored price of an existing item differed
    bool CambioTramos = false;     // the range row was switched on, rewritten or off
    bool EsPesado = false;         // sold by weight
    bool UsaTramos = false;        // the record carries price ranges
    double ValorPrecio = 0.0;      // for the column precio
    double ValorEuros = 0.0;       // for the column Euros
    std::int16_t PluGuardado = 0;  // the PLU stored in an existing item's row
    bool Hiper = false;            // the "\hiper" file is present
    platform::DateTime Ahora;      // the current date and time, read once per call
};

// A rejection of a branch: the line ends with this code.
using Rechazo = std::optional<std::int16_t>;

// Description line L (0..20) to its column of articulo.
inline constexpr std::array<const char*, 21> kColumnaDescripcion = {
    "des_plu1",  "des_plu2",  "des_plu3",  "des_plu4",  "des_plu5",  "des_plu6",  "des_plu7",
    "des_plu8",  "des_plu9",  "des_plu0",  "des_plux",  "des_plu11", "des_plu12", "des_plu13",
    "des_plu14", "des_plu15", "des_plu16", "des_plu17", "des_plu18", "des_plu19", "des_plu20"};

// Font F (0..9) to its column of articulo.
inline constexpr std::array<const char*, 10> kColumnaLetra = {
    "tip_let1", "tip_let2", "tip_let3", "tip_let4", "tip_let5",
    "tip_let6", "tip_let7", "tip_let8", "tip_let9", "tip_let0"};

// The transmission columns of an item that a change resets to the empty
// string (tran_textoel and tran_ep have rules of their own).
inline constexpr std::array<const char*, 10> kMarcasTransmision = {
    "tran_en",        "tran_el",  "tran_plu",     "tran_pluKT70", "tran_texto",
    "tran_textokt70", "tran_tx1", "tran_tx1KT70", "tran_cb",      "tran_cbkt70"};

// What tran_ep of a changed item receives.
inline const std::string kTranEpCambiado(60, ' ');

// The change stamp PRC3: the date and time as the ten digits yymmddhhmm.
double SelloCambio(const platform::DateTime& ahora);

// Column value of tariff N (1..10) from the record.
double ValorTarifa(const VarPublics& estado, const RegistroArticulo& articulo, int n);

// Writes tar1..tar10 for every tariff the line gave.
void EscribirTarifas(dao::Recordset& fila, const VarPublics& estado,
                     const RegistroArticulo& articulo);

// The -1 rule and the six range values of a tramos row in edit.
void EscribirValoresTramos(dao::Recordset& tramo, const VarPublics& estado,
                           RegistroArticulo& articulo);

// Writes a range row that is to hold the record's active ranges: the row the
// recordset stands on is edited, or a new one is added when it stands on none.
void GrabarTramoActivo(dao::Recordset& tramo, const VarPublics& estado, RegistroArticulo& articulo);

// Ensures a fam_code row for the record's family; with ModoTest also a
// familias row for the family and counter. conIndiceFamCode: whether a new
// fam_code row gets Index 0 (new items) or leaves it to the table (existing
// items).
void AsegurarFamilias(dao::Database& db, const VarPublics& estado, const RegistroArticulo& articulo,
                      bool conIndiceFamCode);

// The file being imported is "torvinel.dat", whatever its case.
bool EsTorvinel(const std::string& fichero);

// The two branches. Each returns a rejection code or nothing. anotarCodigo:
// whether the new item's code still has to be added to the item-code cache.
Rechazo AltaArticulo(dao::Database& db, dao::Recordset& rsArt, Trabajo& t, bool anotarCodigo);
Rechazo ActualizarExistente(dao::Database& db, dao::Recordset& rsArt, Trabajo& t);

// Cancels a pending AddNew or Edit of a recordset when the scope is left by an
// exception, so that a failed line leaves no half-filled row behind.
class EdicionEnCurso {
  public:
    explicit EdicionEnCurso(dao::Recordset& fila);
    ~EdicionEnCurso();
    EdicionEnCurso(const EdicionEnCurso&) = delete;
    EdicionEnCurso& operator=(const EdicionEnCurso&) = delete;

  private:
    dao::Recordset& fila_;
    int excepciones_;
};

}  // namespace engine::actualizacion
