/*
 * Tests the item read-back and the extra-text writer of s_consulta. DB_consulta_Art fills the
 * shared Estado().Articulo record from an articulo row and an optional tramos row, scaling prices
 * and range limits into file units. GrabarTextosAdicionales writes the record's TextoExtra lines
 * into one linTxt2040 row per item code. The fixture builds a fresh host database in a temporary
 * folder and keeps a connection open for inserting rows and reading results; log lines are read
 * from logsarnow.txt in that folder. The last tests reach the read-back through TrataDato's COD
 * field in additional mode.
 */
#include "import_engine/s_consulta.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "dbaccess/dao.h"
#include "host/HostSchema.h"
#include "import_engine/RegistroArticulo.h"
#include "import_engine/TrataDato.h"
#include "import_engine/VarPublics.h"
#include "tests/engine/TrataDatoLog.h"
#include "tests/engine/VarPublicsFixture.h"
#include "tests/support/TempDir.h"

namespace {

using engine::Estado;
using Columnas = std::map<std::string, dao::Value>;

// Fixture over per-thread engine state. SetUp runs the base first so Estado is fresh, then sets
// the paths, creates and opens the database and resets the record.
class ConsultaTest : public testsupport::EstadoDeHilo {
  public:
    void SetUp() override {
        EstadoDeHilo::SetUp();
        Estado().PathJWR = carpeta.path().string();
        Estado().PathBase = (carpeta / "sarnow.mdb").string();
        host::CreateHostDatabase(Estado().PathBase);
        db = Estado().Motor().OpenDatabase(Estado().PathBase);
        // Resets the record; a missing item leaves it at these values, with Plu 0 and Precio -1.
        engine::InicializarArticulo();
    }
    void TearDown() override {
        // The fixture's connection is closed before the base state is torn down.
        db.Close();
        EstadoDeHilo::TearDown();
    }

    // Adds one row holding only the given columns.
    void Insertar(const std::string& tabla, const Columnas& columnas) {
        dao::Recordset rs = db.OpenRecordset("select * from " + tabla);
        rs.AddNew();
        for (const auto& [nombre, valor] : columnas)
            rs.Fields(nombre) = valor;
        rs.Update();
    }

    // An item row with a value in every column the read-back reads.
    void InsertarArticulo(std::int32_t codigo, const Columnas& cambios = {}) {
        // Plu is codigo % 1000, so item 1234 reads back Plu 234. codi_ident 3 becomes Mostrador,
        // and art_cb carries blanks on both sides so that trimming can be checked.
        Columnas c{{"codigo", codigo},
                   {"plu", std::int32_t{codigo % 1000}},
                   {"codi_ident", std::int32_t{3}},
                   {"codi_fam", std::int32_t{14}},
                   {"codi_sub", std::int32_t{2}},
                   {"caducidad", std::int32_t{5}},
                   {"Pref", std::int32_t{6}},
                   {"tara", std::int32_t{7}},
                   {"prc100g", true},
                   {"grupo_conserv", std::int32_t{8}},
                   {"tipo_iva", std::int16_t{13}},
                   {"fcb", std::int16_t{9}},
                   {"ning", std::int16_t{10}},
                   {"etq", std::int32_t{11}},
                   {"art_cb", " 2400123 "},
                   {"codi_pes", "W"},
                   {"precio", 12.5},
                   {"euros", 1.0},
                   {"lmix", true},
                   {"poid", std::int16_t{12}},
                   {"usatramos", false},
                   {"borrado", false}};
        // The 21 description columns in Descripcion order: des_plu0 is tenth and des_plux
        // eleventh, so Descripcion[9] reads "linea 9" from des_plu0 and Descripcion[10] reads
        // "linea 10" from des_plux.
        const char* descripciones[] = {
            "des_plu1",  "des_plu2",  "des_plu3",  "des_plu4",  "des_plu5",  "des_plu6",
            "des_plu7",  "des_plu8",  "des_plu9",  "des_plu0",  "des_plux",  "des_plu11",
            "des_plu12", "des_plu13", "des_plu14", "des_plu15", "des_plu16", "des_plu17",
            "des_plu18", "des_plu19", "des_plu20"};
        for (int i = 0; i < 21; ++i)
            c[descripciones[i]] = "linea " + std::to_string(i);
        // tip_let0..9 hold 20..29; the read-back puts tip_let1..9 into TipoLetra[0..8] and
        // tip_let0 into TipoLetra[9], so [0] is 21 and [9] is 20.
        for (int i = 0; i < 10; ++i)
            c["tip_let" + std::to_string(i)] = std::int32_t{20 + i};
        // Changes override the defaults and may set Null to break the read-back.
        for (const auto& [nombre, valor] : cambios)
            c[nombre] = valor;
        Insertar("articulo", c);
    }

    // Reads one column of the first row; a missing row and a Null column both give a Null Value.
    dao::Value Columna(const std::string& sql, const std::string& columna) {
        dao::Recordset rs = db.OpenRecordset(sql);
        if (rs.IsEOF())
            return dao::Value{};
        return rs.Get(columna);
    }

    std::vector<std::string> LineasLog() const { return testsupport::TextosDelLog(carpeta); }

    testsupport::TempDir carpeta;
    dao::Database db;
};

// ---- Extra text lines ----

TEST_F(ConsultaTest, StoresExtraLinesUpTo34Characters) {
    // One write of TextoExtra[0] and what txt_21 and the log must show afterwards.
    struct Caso {
        const char* nombre;
        std::string linea;
        bool kolvarin;
        dao::Value esperado;  // Null: the column was not written
        bool registrado;      // the too-long line was logged
    };
    // The limit counts characters: 34 'ñ' is 68 bytes in UTF-8 and is still stored.
    const std::string de34(34, 'x');
    std::string enes34;
    for (int i = 0; i < 34; ++i)
        enes34 += "ñ";
    const std::vector<Caso> casos = {
        {"trailing blanks dropped", std::string(20, 'a') + "      ", false, std::string(20, 'a'),
         false},
        {"trailing blanks kept for the converter", std::string(20, 'a') + "      ", true,
         std::string(20, 'a') + "      ", false},
        {"34 characters", de34, false, de34, false},
        {"34 characters and blanks", de34 + "   ", false, de34, false},
        {"34 accented characters", enes34, false, enes34, false},
        {"35 characters", de34 + "y", false, dao::Value{}, true},
        {"empty line", "", false, "", false},
    };
    // Each case uses a new code from 101 so that rows from earlier cases never match.
    std::int32_t codigo = 100;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        ++codigo;
        // The log is removed so each case sees only its own lines.
        std::filesystem::remove(carpeta / "logsarnow.txt");
        // Plu 77 and section 4 are copied into the linTxt2040 row as plu and mostrador.
        InsertarArticulo(codigo, {{"plu", std::int32_t{77}}, {"codi_ident", std::int32_t{4}}});
        // Clears values left in the record by the previous case.
        engine::InicializarArticulo();
        // With HayKolvarin set, trailing blanks are kept for the converter instead of being
        // trimmed.
        Estado().HayKolvarin = caso.kolvarin;
        auto& a = Estado().Articulo;
        a.Codigo = codigo;
        a.TextoExtra[0] = caso.linea;
        // TextoExtra[0..59] map to txt_21..txt_80, so index 59 lands in txt_80.
        a.TextoExtra[59] = "last";
        engine::GrabarTextosAdicionales(db, a);

        const std::string fila = "select * from linTxt2040 where codigo=" + std::to_string(codigo);
        EXPECT_EQ(Columna(fila, "txt_21"), caso.esperado);
        EXPECT_EQ(Columna(fila, "txt_80"), dao::Value("last"));
        // Lines left unset are written as empty strings, not Null.
        EXPECT_EQ(Columna(fila, "txt_22"), dao::Value(""));
        EXPECT_EQ(Columna(fila, "plu").asInt32(), 77);
        EXPECT_EQ(Columna(fila, "mostrador").asInt32(), 4);
        EXPECT_EQ(Columna(fila, "tran_txt2"), dao::Value(""));
        // A refused line is logged once with the item code and its full text, and its column stays
        // Null.
        const std::vector<std::string> log =
            caso.registrado
                ? std::vector<std::string>{"Supera 34 caracteres Código:" + std::to_string(codigo) +
                                           " " + caso.linea}
                : std::vector<std::string>{};
        EXPECT_EQ(LineasLog(), log);
    }
}

// A second call updates the same single row. The 40-character line is refused, so txt_21 keeps
// "first"; txt_22 becomes "again"; and tran_txt2 is reset from 'X' to "". TextoExtra[60], past the
// 60 mapped lines, ends up in no column.
TEST_F(ConsultaTest, SecondCallRewritesTheRowAndKeepsTooLongLines) {
    InsertarArticulo(55);
    auto& a = Estado().Articulo;
    a.Codigo = 55;
    a.TextoExtra[0] = "first";
    a.TextoExtra[1] = "second";
    engine::GrabarTextosAdicionales(db, a);
    db.Execute("update linTxt2040 set tran_txt2='X' where codigo=55");

    a.TextoExtra[0] = std::string(40, 'z');
    a.TextoExtra[1] = "again";
    a.TextoExtra[60] = "never stored";
    engine::GrabarTextosAdicionales(db, a);

    dao::Recordset rs = db.OpenRecordset("select * from linTxt2040 where codigo=55");
    ASSERT_FALSE(rs.IsEOF());
    EXPECT_EQ(rs.Get("txt_21"), dao::Value("first"));
    EXPECT_EQ(rs.Get("txt_22"), dao::Value("again"));
    EXPECT_EQ(rs.Get("tran_txt2"), dao::Value(""));
    for (int i = 0; i < rs.FieldCount(); ++i) {
        EXPECT_NE(rs.Get(i), dao::Value("never stored")) << rs.FieldName(i);
    }
    rs.MoveNext();
    EXPECT_TRUE(rs.IsEOF());
}

// Code 0 and code 56 have no articulo row, so no linTxt2040 row is created for either.
TEST_F(ConsultaTest, WritesNothingForAnUnknownItem) {
    InsertarArticulo(55);
    for (std::int32_t codigo : {0, 56}) {
        Estado().Articulo.Codigo = codigo;
        Estado().Articulo.TextoExtra[0] = "text";
        engine::GrabarTextosAdicionales(db, Estado().Articulo);
    }
    EXPECT_TRUE(db.OpenRecordset("select * from linTxt2040").IsEOF());
}

// ---- Item read-back ----

TEST_F(ConsultaTest, ReadsADeletedItemBackIntoTheRecord) {
    // A deleted item is still read back; des_plu1 keeps its blanks, unlike the barcode, which is
    // trimmed.
    InsertarArticulo(1234, {{"borrado", true}, {"lmix", false}, {"des_plu1", " linea 0 "}});
    auto& a = Estado().Articulo;
    a.Codigo = 1234;
    a.HayCodigo = true;
    a.Tramo1 = 9;
    a.Lmix = true;
    // Fields the item row does not hold, as earlier fields of the line set them.
    a.TipoLetra[10] = 1;
    a.TipoLetra[11] = 2;
    a.TipoDescriptivo = "T";
    a.Tecla = 3;
    a.JuegoTecla = 4;
    a.Baja = 2;
    a.OnKey = 1;
    a.Imagen = "i.jpg";
    a.Tarifa[1] = 5.5;
    a.TextoExtra[0] = "extra";
    // Returns true when the item row exists.
    ASSERT_TRUE(engine::DB_consulta_Art(1234));
    EXPECT_EQ(a.Codigo, 1234);
    EXPECT_EQ(a.Plu, 234);
    EXPECT_EQ(a.Mostrador, 3);
    EXPECT_EQ(a.Familia, 14);
    EXPECT_EQ(a.Subseccion, 2);
    EXPECT_EQ(a.Caducidad, 5);
    EXPECT_EQ(a.ConsumoPreferente, 6);
    EXPECT_EQ(a.Tara, 7);
    EXPECT_TRUE(a.Precio100g);
    EXPECT_EQ(a.GrupoConservacion, 8);
    EXPECT_EQ(a.TipoIva, 13);
    EXPECT_EQ(a.Merma, 9);
    EXPECT_EQ(a.PaquetePreseleccionado, 10);
    EXPECT_EQ(a.Etiqueta, 11);
    EXPECT_EQ(a.CodigoBarras, "2400123");
    EXPECT_EQ(a.TipoVenta, "W");
    EXPECT_EQ(a.Precio, 12.5);  // NumeroDecimales 0
    EXPECT_EQ(a.Descripcion[0], " linea 0 ");
    EXPECT_EQ(a.Descripcion[9], "linea 9");
    EXPECT_EQ(a.Descripcion[10], "linea 10");
    EXPECT_EQ(a.Descripcion[20], "linea 20");
    EXPECT_EQ(a.TipoLetra[0], 21);
    EXPECT_EQ(a.TipoLetra[8], 29);
    EXPECT_EQ(a.TipoLetra[9], 20);
    EXPECT_FALSE(a.Lmix);
    EXPECT_EQ(a.Poid, 12);
    // usatramos is false in the row, so the range fields are reset to 0 over the earlier 9.
    EXPECT_EQ(a.Tramo1, 0);
    EXPECT_EQ(a.TipoLetra[10], 1);
    EXPECT_EQ(a.TipoLetra[11], 2);
    EXPECT_EQ(a.TipoDescriptivo, "T");
    EXPECT_EQ(a.Tecla, 3);
    EXPECT_EQ(a.JuegoTecla, 4);
    EXPECT_EQ(a.Baja, 2);
    EXPECT_EQ(a.OnKey, 1);
    EXPECT_EQ(a.Imagen, "i.jpg");
    EXPECT_EQ(a.Tarifa[1], 5.5);
    EXPECT_EQ(a.TextoExtra[0], "extra");
    // Read-back values do not count as given by the line.
    EXPECT_TRUE(a.HayCodigo);
    // Values filled by the read-back leave the Hay flags false; HayCodigo is true only because the
    // test set it.
    EXPECT_FALSE(a.HayPlu);
    EXPECT_FALSE(a.HayDescripcion[0]);
}

// For a missing code the call returns false and leaves the record as InicializarArticulo left it.
TEST_F(ConsultaTest, ReportsAMissingItemAndLeavesTheRecord) {
    InsertarArticulo(1);
    EXPECT_FALSE(engine::DB_consulta_Art(2));
    EXPECT_EQ(Estado().Articulo.Plu, 0);
    EXPECT_EQ(Estado().Articulo.Precio, -1.0);
}

// The cases trace how prices are scaled. With Euros set the euros column is used, giving 1.5 → 150
// and 2.29 → 229 with euros1 1.99 → 199. Without it, precio is scaled by the number of decimals:
// 1.5 → 150 at two decimals and 0.007 → 7 at three. Range limits scale 2.5 → 2500 in both modes.
// With Euros off, the range prices 1234 and 99.5 are taken as stored.
TEST_F(ConsultaTest, ConvertsPricesAndRangesIntoFileUnits) {
    struct Caso {
        const char* nombre;
        bool euros;
        std::int16_t decimales;
        Columnas articulo;
        Columnas tramo;  // empty: no range row
        double precio;
        std::int32_t tramo1, tramo2;
        double precioTramo1, precioTramo2;
    };
    // An active range row shared by the range cases; codigo is filled in per case.
    const Columnas tramo{{"borrado", false}, {"tramo1", 2.5},  {"tramo2", 5.0},
                         {"euros1", 1.99},   {"euros2", 0.07}, {"precio1", 1234.0},
                         {"precio2", 99.5}};
    const std::vector<Caso> casos = {
        {"euros", true, 0, {{"euros", 1.5}, {"precio", 1.0}}, {}, 150, 0, 0, 0, 0},
        {"two decimals", false, 2, {{"precio", 1.5}, {"euros", 1.0}}, {}, 150, 0, 0, 0, 0},
        {"three decimals", false, 3, {{"precio", 0.007}}, {}, 7, 0, 0, 0, 0},
        {"ranges in euros",
         true,
         2,
         {{"usatramos", true}, {"euros", 2.29}},
         tramo,
         229,
         2500,
         5000,
         199,
         7},
        {"ranges as stored", false, 2, {{"usatramos", true}}, tramo, 1250, 2500, 5000, 1234, 99.5},
        {"ranges off", true, 0, {{"usatramos", false}}, tramo, 100, 0, 0, 0, 0},
        {"ranges unknown", true, 0, {{"usatramos", dao::Value{}}}, tramo, 100, 0, 0, 0, 0},
        {"deleted range row",
         true,
         0,
         {{"usatramos", true}},
         Columnas{{"borrado", true}, {"tramo1", 1.0}},
         100,
         0,
         0,
         0,
         0},
    };
    std::int32_t codigo = 500;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        ++codigo;
        InsertarArticulo(codigo, caso.articulo);
        // An empty tramo means the item has no tramos row at all.
        if (!caso.tramo.empty()) {
            Columnas t = caso.tramo;
            t["codigo"] = codigo;
            Insertar("tramos", t);
        }
        engine::InicializarArticulo();
        Estado().Euros = caso.euros;
        // Set after the reset so that InicializarArticulo does not undo them.
        Estado().NumeroDecimales = caso.decimales;
        ASSERT_TRUE(engine::DB_consulta_Art(codigo));
        const auto& a = Estado().Articulo;
        EXPECT_EQ(a.Precio, caso.precio);
        EXPECT_EQ(a.Tramo1, caso.tramo1);
        EXPECT_EQ(a.Tramo2, caso.tramo2);
        EXPECT_EQ(a.PrecioTramo1, caso.precioTramo1);
        EXPECT_EQ(a.PrecioTramo2, caso.precioTramo2);
    }
}

// The barcode is trimmed, and Null reads as "", replacing the earlier "old".
TEST_F(ConsultaTest, TrimsTheBarcodeAndTakesNullAsEmpty) {
    InsertarArticulo(1, {{"art_cb", "  84123  "}});
    InsertarArticulo(2, {{"art_cb", dao::Value{}}});
    Estado().Articulo.CodigoBarras = "old";
    ASSERT_TRUE(engine::DB_consulta_Art(1));
    EXPECT_EQ(Estado().Articulo.CodigoBarras, "84123");
    ASSERT_TRUE(engine::DB_consulta_Art(2));
    EXPECT_EQ(Estado().Articulo.CodigoBarras, "");
}

// With HayKolvarin set, Descripcion[10] and [20] keep the line's values while Descripcion[9] is
// overwritten from the row.
TEST_F(ConsultaTest, KeepsLateDescriptionLinesForTheConverter) {
    InsertarArticulo(1);
    Estado().HayKolvarin = true;
    Estado().Articulo.Descripcion[9] = "from line";
    Estado().Articulo.Descripcion[10] = "from line";
    Estado().Articulo.Descripcion[20] = "from line";
    ASSERT_TRUE(engine::DB_consulta_Art(1));
    EXPECT_EQ(Estado().Articulo.Descripcion[9], "linea 9");
    EXPECT_EQ(Estado().Articulo.Descripcion[10], "from line");
    EXPECT_EQ(Estado().Articulo.Descripcion[20], "from line");
}

// ---- Read-back from the field interpreter ----

TEST_F(ConsultaTest, CodeFieldOfAnAdditionalLineReadsTheItemBack) {
    InsertarArticulo(1234);
    // In additional mode a COD field triggers the read-back of that item.
    Estado().ModoAdicional = true;
    auto& a = Estado().Articulo;

    // TrataDato returns 1 for an accepted field.
    EXPECT_EQ(engine::TrataDato("PLU", "9", 0), 1);
    EXPECT_EQ(engine::TrataDato("COD", "1234", 0), 1);
    EXPECT_EQ(a.Plu, 234);  // read back over the earlier field, which stays given
    EXPECT_TRUE(a.HayPlu);
    EXPECT_EQ(engine::TrataDato("FAM", "40", 0), 1);
    EXPECT_EQ(a.Familia, 40);  // a later field overwrites the read-back
    EXPECT_EQ(a.Codigo, 1234);

    // After a reset, unknown code 999 is still accepted: HayCodigo is set but Codigo ends at 0.
    engine::InicializarArticulo();
    EXPECT_EQ(engine::TrataDato("COD", "999", 0), 1);
    EXPECT_EQ(a.Codigo, 0);
    EXPECT_TRUE(a.HayCodigo);
    // The four TrataDato calls of this test leave these four log lines in this order.
    EXPECT_EQ(LineasLog(), (std::vector<std::string>{"03", "02", "04", "02"}));
}

// Each case breaks the read-back a different way. COD then returns -1 but keeps Codigo 7 and
// HayCodigo set. Log lines are matched by prefix because their ends carry the error text.
TEST_F(ConsultaTest, ReadBackFailuresAreErrorsOfTheCodeField) {
    struct Caso {
        const char* nombre;
        std::function<void(ConsultaTest&)> estropear;
        std::vector<std::string> prefijosLog;  // the log lines start with these
    };
    const std::vector<Caso> casos = {
        {"database missing",
         [](ConsultaTest&) {
             // Points PathBase at a folder that does not exist, so opening the database fails.
             Estado().PathBase = (std::filesystem::path("/nonexistent") / "x.mdb").string();
         },
         {"02", "(TrataDato)Err:"}},
        {"item query fails",
         [](ConsultaTest& t) {
             // Replaces the host database with an empty one that has no tables, so the item query
             // fails; the fixture's connection is closed first so the file can be removed.
             t.db.Close();
             std::filesystem::remove(Estado().PathBase);
             Estado()
                 .Motor()
                 .CreateDatabase(Estado().PathBase, ";LANGID=0x0409;CP=1252;COUNTRY=0")
                 .Close();
         },
         {"02", "Error en: DB_consulta_Art:3078 Descripción:", "(TrataDato)Err:"}},
        {"Null description",
         [](ConsultaTest& t) {
             t.InsertarArticulo(7, {{"des_plu3", dao::Value{}}});
         },
         {"02", "(TrataDato)Err:Invalid use of Null"}},
        {"Null number",
         [](ConsultaTest& t) {
             t.InsertarArticulo(7, {{"tara", dao::Value{}}});
         },
         {"02", "(TrataDato)Err:Invalid use of Null"}},
        {"range limit beyond 32 bits",
         [](ConsultaTest& t) {
             t.InsertarArticulo(7, {{"usatramos", true}});
             // A range limit of 3e6, scaled like 2.5 → 2500, becomes 3e9, past the int32 maximum
             // of 2147483647.
             t.Insertar("tramos", {{"codigo", std::int32_t{7}}, {"tramo1", 3e6}});
         },
         {"02", "(TrataDato)Err:Overflow"}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // Rebuilds the fixture for each case because a case may close or replace the database; the
        // database and log are removed between TearDown and SetUp.
        TearDown();
        std::filesystem::remove(carpeta / "sarnow.mdb");
        std::filesystem::remove(carpeta / "logsarnow.txt");
        SetUp();
        caso.estropear(*this);
        Estado().ModoAdicional = true;
        EXPECT_EQ(engine::TrataDato("COD", "7", 0), -1);
        EXPECT_EQ(Estado().Articulo.Codigo, 7);
        EXPECT_TRUE(Estado().Articulo.HayCodigo);
        const auto log = LineasLog();
        ASSERT_EQ(log.size(), caso.prefijosLog.size());
        for (std::size_t i = 0; i < log.size(); ++i) {
            // rfind with position 0 returns 0 only when the line starts with the prefix.
            EXPECT_EQ(log[i].rfind(caso.prefijosLog[i], 0), 0u) << log[i];
        }
    }
}

}  // namespace
