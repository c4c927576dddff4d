/*
 * Runs the engine's routines that delete items, delete all items and keys, program keys and delete
 * keys against a seeded host database, with one parameterized case per entry of kCasos. Each case
 * adds kFilasComunes, then its own altas, then runs its previas statements and sets or clears the
 * tiendarq.txt marker. Only then is its Accion called, on a fresh connection. The returned
 * summary, the recording window's lines and full dumps of seccion, articulo and teclas are
 * compared afterwards. An unset table expectation means the table must be left as the common rows
 * made it, and no case may write to the process log.
 */
#include "import_engine/s_bajas.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "import_engine/VarPublics.h"
#include "tests/engine/s_BaseHost.h"

namespace {

using Filas = std::vector<std::string>;

using pruebas_s::Alta;

// A default value, which the dumps read back as "null", as in the secc_eqp column of kTeclas.
const dao::Value kNulo;

// Transmission marks start as "x", so that a reset one shows as empty.
Alta FilaSeccion(std::int16_t ident, std::int16_t maquina, bool borrado, std::int16_t multiple,
                 dao::Value envio) {
    // Both transmission marks start as "x", so a mark the routine clears shows as an empty slot in
    // the dump.
    return {"seccion",
            "codi_ident,secc_maqui,borrado,multiple,enviardatos,tran_sec,tran_secKT70",
            {ident, maquina, borrado, multiple, std::move(envio), "x", "x"}};
}

// secc_maqui, balenv and des_plu1 are seeded here but are not among the compared columns of
// kColArticulo.
Alta FilaArticulo(std::int32_t codigo, std::int32_t plu, std::int32_t seccion, std::int16_t maquina,
                  bool borrado, bool balenv, const char* descripcion) {
    return {"articulo",
            "codigo,plu,codi_ident,secc_maqui,borrado,balenv,des_plu1,tran_plu,tran_ep,"
            "tran_pluKT70",
            {codigo, plu, seccion, maquina, borrado, balenv, descripcion, "x", "x", "x"}};
}

// A key row of the host in key set 1, by section (equipo Null) or by
// equipment (seccion Null); secc_eqp is left empty.
Alta FilaTecla(std::int16_t tecla, dao::Value seccion, dao::Value equipo, std::int16_t maquina,
               std::int32_t codigo, std::int32_t plu, const char* descripcion,
               bool borrado = false) {
    // Seeded keys carry prog_tec "HOST", so a row the programming routine writes stands out by its
    // "VESK".
    return {"teclas",
            "codi_tec,codi_ident,Tabla,numero_eqp,secc_maqui,codigo,plu,desc_plu,secc_eqp,"
            "tran_tec,tran_tecKT70,borrado,prog_tec",
            {tecla, std::move(seccion), std::int16_t{1}, std::move(equipo), maquina, codigo, plu,
             descripcion, kNulo, "x", "x", borrado, "HOST"}};
}

// The host rows every case starts from. Machine section 5 holds sections 3
// ("QZ") and 4 ("KT70"), both marked multiple, and one item for both families
// (123); machine section 8 holds two such items (200, 201); item 300 is
// deleted, section 9 too.
const std::vector<Alta> kFilasComunes = {
    FilaSeccion(3, 5, false, 1, "QZ"),
    FilaSeccion(4, 5, false, 1, "KT70"),
    FilaSeccion(6, 8, false, 1, "QZ"),
    FilaSeccion(7, 9, false, 0, "QZ"),
    FilaSeccion(9, 9, true, 1, "QZ"),
    FilaArticulo(123, 45, 3, 5, false, true, "MANZANA"),
    FilaArticulo(124, 46, 4, 5, false, false, "PERA"),
    FilaArticulo(200, 12, 6, 8, false, true, "UVA"),
    FilaArticulo(201, 13, 6, 8, false, true, "KIWI"),
    FilaArticulo(300, 50, 3, 5, true, true, "BORRADO"),
    FilaTecla(4, std::int16_t{3}, kNulo, 5, 123, 45, "MANZANA"),
    FilaTecla(5, kNulo, std::int16_t{5}, 5, 123, 45, "MANZANA"),
    FilaTecla(6, std::int16_t{6}, kNulo, 8, 200, 12, "UVA"),
};

// Columns compared, and the rows above in that form.
constexpr const char* kColSeccion =
    "codi_ident,secc_maqui,borrado,multiple,enviardatos,tran_sec,tran_secKT70";
constexpr const char* kColArticulo = "codigo,plu,codi_ident,borrado,tran_plu,tran_ep,tran_pluKT70";
constexpr const char* kColTeclas =
    "codi_tec,codi_ident,Tabla,numero_eqp,secc_maqui,codigo,plu,desc_plu,secc_eqp,tran_tec,"
    "tran_tecKT70,borrado,prog_tec";
// Dump order is by codi_ident, so these follow the order of kFilasComunes.
const Filas kSecciones = {"3|5|false|1|QZ|x|x", "4|5|false|1|KT70|x|x", "6|8|false|1|QZ|x|x",
                          "7|9|false|0|QZ|x|x", "9|9|true|1|QZ|x|x"};
const Filas kArticulos = {"123|45|3|false|x|x|x", "124|46|4|false|x|x|x", "200|12|6|false|x|x|x",
                          "201|13|6|false|x|x|x", "300|50|3|true|x|x|x"};
// Ordered by codi_tec, then codigo.
const Filas kTeclas = {"4|3|1|null|5|123|45|MANZANA|null|x|x|false|HOST",
                       "5|null|1|5|5|123|45|MANZANA|null|x|x|false|HOST",
                       "6|6|1|null|8|200|12|UVA|null|x|x|false|HOST"};
// What tran_ep reads as after an item is deleted: sixty blanks, as in "123|45|3|true||" + kEp +
// "|".
const std::string kEp(60, ' ');

// Deleting item 123, the last item for both families of machine section 5:
// the item is marked, sections 3 and 4 lose `multiple` and the other family's
// mark, and both keys of the item are marked deleted.
const Filas kSeccionesTrasBaja123 = {"3|5|false|-1|QZ|x|", "4|5|false|-1|KT70||x", kSecciones[2],
                                     kSecciones[3], kSecciones[4]};
// The deleted item has borrado set, tran_plu and tran_pluKT70 emptied and tran_ep filled with
// blanks.
const Filas kArticulosTrasBaja123 = {"123|45|3|true||" + kEp + "|", kArticulos[1], kArticulos[2],
                                     kArticulos[3], kArticulos[4]};
// Both keys keep their fields but lose both transmission marks and are marked deleted.
const Filas kTeclasTrasBaja123 = {"4|3|1|null|5|123|45|MANZANA|null|||true|HOST",
                                  "5|null|1|5|5|123|45|MANZANA|null|||true|HOST", kTeclas[2]};

// Runs the routine on the host database; gives a summary of its result and
// of what it left in the caller's records.
using Accion = std::function<std::string(dao::Database&)>;

// Loads the routine's input into this thread's Articulo record and reports Codigo after the call.
// This shows lookups by plu: with the tiendarq.txt marker, Baja(0, 45, 3) reports "codigo 123".
Accion Baja(std::int32_t codigo, std::int32_t plu, std::int32_t mostrador) {
    return [=](dao::Database& db) {
        engine::RegistroArticulo& articulo = engine::Estado().Articulo;
        articulo.Codigo = codigo;
        articulo.Plu = plu;
        articulo.Mostrador = mostrador;
        engine::BajaArticulo(false, db, 0, false, false);
        return "codigo " + std::to_string(articulo.Codigo);
    };
}

// Gives the return code, then Codigo/Plu/SeccionPlu as the routine left the record. For example, a
// key asked for by plu 45 in section 3 and resolved to item 123 reads "0 123/45/3".
std::string Resumen(std::int16_t resultado, const engine::RegistroTecla& r) {
    return std::to_string(resultado) + " " + std::to_string(r.Codigo) + "/" +
           std::to_string(r.Plu) + "/" + std::to_string(r.SeccionPlu);
}

// Each run starts from a fresh copy of r, so a second run sees the first run's database change but
// not its record change. Results are joined with ", ", as "0 124/46/4, 1 124/46/4" for a new key
// and then an update of it.
Accion Programar(engine::RegistroTecla r, int veces = 1) {
    return [=](dao::Database& db) mutable {
        std::string resumen;
        for (int i = 0; i < veces; ++i) {
            engine::RegistroTecla copia = r;
            resumen +=
                (resumen.empty() ? "" : ", ") + Resumen(engine::ProgramarTecla(copia, db), copia);
        }
        return resumen;
    };
}

// Sets the item code the routine reads from thread state. With conBase false, the routine gets an
// unopened Database, and the summary adds whether it is open afterwards. "0 opened" shows the
// routine opened a connection into the object it was given.
Accion BorrarTeclas(engine::RegistroTecla r, std::int32_t codigoArticulo, bool conBase = true) {
    return [=](dao::Database& db) mutable {
        engine::Estado().Articulo.Codigo = codigoArticulo;
        dao::Database propia;
        const std::int16_t resultado = engine::BorrarTeclasArticulo(r, conBase ? db : propia);
        return std::to_string(resultado) + (conBase ? "" : propia.IsOpen() ? " opened" : " closed");
    };
}

Accion BorrarTodo() {
    return [](dao::Database& db) {
        engine::BorrarArticulosYTeclas(db);
        return std::string("done");
    };
}

// Fields follow RegistroTecla's order: section, equipment, key set, key, item code, plu and the
// plu's section, with the last two defaulting to 0.
engine::RegistroTecla Tecla(std::int16_t seccion, std::int16_t equipo, std::int16_t juego,
                            std::int16_t tecla, std::int32_t codigo, std::int16_t plu = 0,
                            std::int16_t seccionPlu = 0) {
    return {seccion, equipo, juego, tecla, codigo, plu, seccionPlu};
}

// One parameterized case: `lista` holds the expected window lines in order, and is empty when the
// routine must show nothing.
struct Caso {
    const char* id;
    Accion accion;
    std::string resumen;
    Filas lista = {};
    // Expected rows; nullopt: as the common rows left them.
    std::optional<Filas> seccion = std::nullopt;
    std::optional<Filas> articulo = std::nullopt;
    std::optional<Filas> teclas = std::nullopt;
    std::vector<Alta> altas = {};           // added after the common rows
    std::vector<std::string> previas = {};  // then run
    // true creates an empty tiendarq.txt in the application folder; false removes it.
    bool tiendaRq = false;
};

// Window lines pad the code to six digits and the plu to four, as "Cód : 000123    Plu : 0045
// BAJA", while a seven-digit code is shown whole.
const Caso kCasos[] = {
    // Deletion of one item.
    {.id = "BajaSeccionInactiva", .accion = Baja(123, 45, 9), .resumen = "codigo 123"},
    {.id = "BajaSeccionInexistente", .accion = Baja(123, 45, 99), .resumen = "codigo 123"},
    {.id = "BajaArticuloYaBorrado", .accion = Baja(300, 50, 3), .resumen = "codigo 300"},
    {.id = "BajaCodigoInexistente", .accion = Baja(999, 45, 3), .resumen = "codigo 999"},
    {.id = "BajaCodigoCeroSinTiendaRq", .accion = Baja(0, 45, 3), .resumen = "codigo 0"},
    {.id = "BajaUltimoArticuloAmbasFamilias",
     .accion = Baja(123, 45, 3),
     .resumen = "codigo 123",
     .lista = {"Cód : 000123    Plu : 0045    BAJA"},
     .seccion = kSeccionesTrasBaja123,
     .articulo = kArticulosTrasBaja123,
     .teclas = kTeclasTrasBaja123},
    {.id = "BajaConTiendaRqBuscaPorPlu",
     .accion = Baja(0, 45, 3),
     .resumen = "codigo 123",
     .lista = {"Cód : 000123    Plu : 0045    BAJA"},
     .seccion = kSeccionesTrasBaja123,
     .articulo = kArticulosTrasBaja123,
     .teclas = kTeclasTrasBaja123,
     .tiendaRq = true},
    {.id = "BajaQuedaOtroArticuloAmbasFamilias",
     .accion = Baja(200, 12, 6),
     .resumen = "codigo 200",
     .lista = {"Cód : 000200    Plu : 0012    BAJA"},
     .articulo = Filas{kArticulos[0], kArticulos[1], "200|12|6|true||" + kEp + "|", kArticulos[3],
                       kArticulos[4]}},
    {.id = "BajaCodigoDeSieteCifras",
     .accion = Baja(1234567, 7, 7),
     .resumen = "codigo 1234567",
     .lista = {"Cód : 1234567    Plu : 0007    BAJA"},
     .articulo = Filas{kArticulos[0], kArticulos[1], kArticulos[2], kArticulos[3], kArticulos[4],
                       "1234567|7|7|true||" + kEp + "|"},
     .altas = {FilaArticulo(1234567, 7, 7, 9, false, false, "SIETE")}},
    // The item row names a section that is no longer active: the item is
    // deleted and no machine section is revised.
    {.id = "BajaArticuloDeSeccionInactiva",
     .accion = Baja(400, 60, 3),
     .resumen = "codigo 400",
     .lista = {"Cód : 000400    Plu : 0060    BAJA"},
     .articulo = Filas{kArticulos[0], kArticulos[1], kArticulos[2], kArticulos[3], kArticulos[4],
                       "400|60|9|true||" + kEp + "|"},
     .altas = {FilaArticulo(400, 60, 9, 9, false, true, "OTRA")}},
    // Sections that feed neither "QZ" nor "KT70" lose `multiple` and keep
    // both transmission marks.
    {.id = "BajaSeccionesDeOtraFamilia",
     .accion = Baja(500, 70, 12),
     .resumen = "codigo 500",
     .lista = {"Cód : 000500    Plu : 0070    BAJA"},
     .seccion = Filas{kSecciones[0], kSecciones[1], kSecciones[2], kSecciones[3], kSecciones[4],
                      "12|11|false|-1|null|x|x", "13|11|false|-1|XX|x|x"},
     .articulo = Filas{kArticulos[0], kArticulos[1], kArticulos[2], kArticulos[3], kArticulos[4],
                       "500|70|12|true||" + kEp + "|"},
     .altas = {FilaSeccion(12, 11, false, 1, kNulo), FilaSeccion(13, 11, false, 1, "XX"),
               FilaArticulo(500, 70, 12, 11, false, true, "OTRA")}},

    // Bulk deletion.
    {.id = "BorrarTodoSinArticulosDejaTeclas",
     .accion = BorrarTodo(),
     .resumen = "done",
     .articulo = Filas{},
     .previas = {"delete from articulo"}},
    {.id = "BorrarTodoListaCadaArticulo",
     .accion = BorrarTodo(),
     .resumen = "done",
     .lista = {"Cód : 000123    Plu : 0045    BAJA", "Cód : 000124    Plu : 0046    BAJA",
               "Cód : 000200    Plu : 0012    BAJA", "Cód : 000201    Plu : 0013    BAJA",
               "Cód : 000300    Plu : 0050    BAJA"},
     .articulo = Filas{},
     .teclas = Filas{}},

    // Key programming.
    {.id = "ProgramarPorPlu",
     .accion = Programar(Tecla(3, 0, 1, 8, 0, 45, 3)),
     .resumen = "0 123/45/3",
     .teclas =
         Filas{kTeclas[0], kTeclas[1], kTeclas[2], "8|3|1|null|5|123|45|MANZANA|0||3|false|VESK"}},
    {.id = "ProgramarSinPlu",
     .accion = Programar(Tecla(3, 0, 1, 8, 0, 0, 3)),
     .resumen = "3 0/0/3"},
    {.id = "ProgramarSinSeccionPlu",
     .accion = Programar(Tecla(3, 0, 1, 8, 0, 45, 0)),
     .resumen = "3 0/45/0"},
    {.id = "ProgramarCodigoYPlu",
     .accion = Programar(Tecla(3, 0, 1, 8, 123, 12, 0)),
     .resumen = "18 123/12/0"},
    {.id = "ProgramarCodigoYSeccionPlu",
     .accion = Programar(Tecla(3, 0, 1, 8, 123, 0, 3)),
     .resumen = "18 123/0/3"},
    {.id = "ProgramarArticuloBorrado",
     .accion = Programar(Tecla(3, 0, 1, 8, 300)),
     .resumen = "2 300/0/0"},
    {.id = "ProgramarPluDeArticuloBorrado",
     .accion = Programar(Tecla(3, 0, 1, 8, 0, 50, 3)),
     .resumen = "2 0/50/3"},
    {.id = "ProgramarDosVecesActualiza",
     .accion = Programar(Tecla(3, 0, 1, 9, 124), 2),
     .resumen = "0 124/46/4, 1 124/46/4",
     .teclas =
         Filas{kTeclas[0], kTeclas[1], kTeclas[2], "9|3|1|null|5|124|46|PERA|0||3|false|VESK"}},
    {.id = "ProgramarTeclaExistente",
     .accion = Programar(Tecla(3, 0, 1, 4, 124)),
     .resumen = "1 124/46/4",
     .teclas = Filas{"4|3|1|null|5|124|46|PERA|0||3|false|VESK", kTeclas[1], kTeclas[2]}},
    {.id = "ProgramarNoReusaTeclaBorrada",
     .accion = Programar(Tecla(3, 0, 1, 10, 124)),
     .resumen = "0 124/46/4",
     .teclas = Filas{kTeclas[0], kTeclas[1], kTeclas[2],
                     "10|3|1|null|5|123|45|MANZANA|null|x|x|true|HOST",
                     "10|3|1|null|5|124|46|PERA|0||3|false|VESK"},
     .altas = {FilaTecla(10, std::int16_t{3}, kNulo, 5, 123, 45, "MANZANA", true)}},
    {.id = "ProgramarSeccionSiete",
     .accion = Programar(Tecla(7, 0, 0, 2, 201)),
     .resumen = "0 201/13/6",
     .teclas =
         Filas{"2|7|0|null|8|201|13|KIWI|0||7|false|VESK", kTeclas[0], kTeclas[1], kTeclas[2]}},
    {.id = "ProgramarConEquipo",
     .accion = Programar(Tecla(3, 5, 1, 5, 124)),
     .resumen = "1 124/46/4",
     .teclas = Filas{kTeclas[0], "5|null|1|5|5|124|46|PERA|0||3|false|VESK", kTeclas[2]}},

    // Key deletion.
    {.id = "BorrarTeclasEquipoYSeccion",
     .accion = BorrarTeclas(Tecla(3, 5, 1, 4, 123), 123),
     .resumen = "3"},
    {.id = "BorrarTeclasDelArticulo",
     .accion = BorrarTeclas(Tecla(3, 0, 0, 0, 123), 123),
     .resumen = "0",
     .teclas = Filas{"4|3|1|null|5|0|45|MANZANA|null|||true|HOST", kTeclas[1], kTeclas[2],
                     "11|3|1|7|5|123|45|MANZANA|null|x|x|false|HOST"},
     // A key of the same section and item that carries an equipment number.
     .altas = {FilaTecla(11, std::int16_t{3}, std::int16_t{7}, 5, 123, 45, "MANZANA")}},
    {.id = "BorrarTeclasSinCoincidencia",
     .accion = BorrarTeclas(Tecla(6, 0, 0, 0, 123), 123),
     .resumen = "4"},
    {.id = "BorrarTeclasAbreSuBase",
     .accion = BorrarTeclas(Tecla(6, 0, 0, 0, 200), 200, false),
     .resumen = "0 opened",
     .teclas = Filas{kTeclas[0], kTeclas[1], "6|6|1|null|8|0|12|UVA|null|||true|HOST"}},
};

// Lets gtest name a failing parameter by its id instead of dumping the struct's bytes.
void PrintTo(const Caso& caso, std::ostream* os) {
    *os << caso.id;
}

class Bajas : public pruebas_s::BaseHostPrueba, public ::testing::WithParamInterface<Caso> {};

// Seeding order matters: altas may reference sections or items of the common rows, and previas may
// remove rows that both have added.
TEST_P(Bajas, ChangesExactlyWhatTheCaseExpects) {
    const Caso& caso = GetParam();
    Agregar(kFilasComunes);
    Agregar(caso.altas);
    Ejecutar(caso.previas);
    FicheroAplicacion("tiendarq.txt", caso.tiendaRq);
    {
        // The block ends the routine's connection before the checks below open their own.
        dao::Database db = Abrir();
        EXPECT_EQ(caso.accion(db), caso.resumen);
    }
    EXPECT_EQ(ventana.Lineas(), caso.lista);
    EXPECT_EQ(Volcar("seccion", kColSeccion, "codi_ident"), caso.seccion.value_or(kSecciones));
    EXPECT_EQ(Volcar("articulo", kColArticulo, "codigo"), caso.articulo.value_or(kArticulos));
    // Ordering by codigo as well keeps rows that share a key number stable, as the two keys
    // numbered 10 in ProgramarNoReusaTeclaBorrada.
    EXPECT_EQ(Volcar("teclas", kColTeclas, "codi_tec, codigo"), caso.teclas.value_or(kTeclas));
    // Any logged line means the routine reported an error that the case did not expect.
    EXPECT_TRUE(LineasLog().empty());
}

// Test names come from each case's id, so ids must be unique and valid as gtest names.
INSTANTIATE_TEST_SUITE_P(Casos, Bajas, ::testing::ValuesIn(kCasos),
                         [](const ::testing::TestParamInfo<Caso>& info) { return info.param.id; });

}  // namespace
