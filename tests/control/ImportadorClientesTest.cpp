/*
 * Tests the customer import. CortarCliente cuts a fixed-width line into a Cliente under layout A
 * or B, LineaLogCliente renders that Cliente for the process log, and CodigoDeBusqueda decides
 * which code texts may reach the database search. The ClientesPrueba fixture then runs
 * CmdClientes_Click on the import window against the cliente table. It checks the stored rows, the
 * log, the message box, the final status and which controls end enabled. Table-driven cases reset
 * the table, log, input folder, dialogs and window before each import, so no case sees another's
 * leftovers.
 */
#include "import_control/ImportadorClientes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "import_control/FormularioImportar.h"
#include "import_engine/fio.h"
#include "platform/Conversion.h"
#include "tests/control/ImportadorPrueba.h"
#include "tests/control/LineaFija.h"
#include "ui/Dialogs.h"
#include "ui/MessageLoop.h"

namespace {

using control::Cliente;
using control::CortarCliente;
using control::DisenoClientes;
using pruebas_control::LineaFija;

// One cutting case: the layout, the raw line and the Cliente expected back, compared field by
// field below.
struct CasoCorte {
    const char* nombre;
    DisenoClientes diseno;
    std::string linea;
    Cliente esperado;
};

TEST(CortarCliente, FieldsOfBothLayouts) {
    // Layout A keeps the name with its padding through column 105, so the expected name carries
    // the field's trailing blanks.
    const std::string nombreA = "Ana Peña" + std::string(92, ' ');  // columns 6 to 105
    // The invoice digit and discount are read only past column 281: "10550" from there yields
    // digit 1 and discount 5.5, while a line ending at 281 gets 0 for both. A line ending at
    // column 60 cuts the name short and leaves Data1 to Data4 empty, not padded. Blanks inside the
    // code are dropped, so "1 2.5" becomes 12.5 and rounds to even, 12. In layout B, Data2 runs to
    // the end of the line, whatever its length.
    const CasoCorte casos[] = {
        {"layout A, every field, invoice digit and discount past column 281",
         DisenoClientes::A,
         LineaFija({{1, "00042"},
                    {6, "Ana Peña"},
                    {106, "D1"},
                    {131, "D2"},
                    {231, "D3"},
                    {256, "D4"},
                    {281, "10550"}}),
         {"00042", 42, nombreA, "D1" + std::string(23, ' '), "D2" + std::string(98, ' '),
          "D3" + std::string(23, ' '), "D4" + std::string(23, ' '), 1, 5.5}},
        {"layout A of exactly 281 characters: no invoice digit, no discount",
         DisenoClientes::A,
         LineaFija({{1, "7"}, {281, "1"}}),
         {"7    ", 7, std::string(100, ' '), std::string(25, ' '), std::string(100, ' '),
          std::string(25, ' '), std::string(25, ' '), 0, 0.0}},
        {"layout A of 60 characters: name cut short, Data1 to Data4 empty",
         DisenoClientes::A,
         LineaFija({{1, "  12 "}, {6, "Luis"}, {60, "x"}}),
         {"  12 ", 12, "Luis" + std::string(50, ' ') + "x", "", "", "", "", 0, 0.0}},
        {"layout A: blanks inside the code and a half rounded to even",
         DisenoClientes::A,
         LineaFija({{1, "1 2.5"}}),
         {"1 2.5", 12, "", "", "", "", "", 0, 0.0}},
        {"layout A: a code of letters reads 0",
         DisenoClientes::A,
         LineaFija({{1, "ABCDE"}, {6, "X"}}),
         {"ABCDE", 0, "X", "", "", "", "", 0, 0.0}},
        {"layout B: trimmed name, Data3 the code text, Data2 to the end",
         DisenoClientes::B,
         LineaFija({{1, "0042"}, {5, "  Ana  "}, {95, "D1"}, {125, "D2 and more, up to the end"}}),
         {"0042", 42, "Ana", "D1" + std::string(28, ' '), "D2 and more, up to the end", "0042", "",
          0, 0.0}},
    };
    // SCOPED_TRACE tags every failure with the case's name, since all cases run inside one test.
    for (const CasoCorte& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        const Cliente c = CortarCliente(caso.linea, caso.diseno);
        const Cliente& e = caso.esperado;
        EXPECT_EQ(c.textoCodigo, e.textoCodigo);
        EXPECT_EQ(c.codigo, e.codigo);
        EXPECT_EQ(c.nombre, e.nombre);
        EXPECT_EQ(c.data1, e.data1);
        EXPECT_EQ(c.data2, e.data2);
        EXPECT_EQ(c.data3, e.data3);
        EXPECT_EQ(c.data4, e.data4);
        EXPECT_EQ(c.factura, e.factura);
        EXPECT_DOUBLE_EQ(c.descuento, e.descuento);
    }
}

// A numeric field beyond its type must throw ConversionError with kOverflow; a cut that returns
// counts as a failure.
TEST(CortarCliente, ValuesBeyondTheirRangeAreOverflows) {
    const std::string lineas[] = {
        LineaFija({{1, "9e99"}}),                // code beyond 32 bits
        LineaFija({{1, "1"}, {281, "01e999"}}),  // discount beyond a double
    };
    for (const std::string& linea : lineas) {
        // The first five characters, layout A's code field, name the case in the trace.
        SCOPED_TRACE(linea.substr(0, 5));
        try {
            CortarCliente(linea, DisenoClientes::A);
            ADD_FAILURE() << "no overflow";
        } catch (const platform::ConversionError& error) {
            EXPECT_EQ(error.number(), platform::ConversionError::kOverflow);
        }
    }
}

TEST(CortarCliente, LogLineKeepsEveryFieldAsHeld) {
    const Cliente b =
        CortarCliente(LineaFija({{1, "0042"}, {5, "Ana"}, {95, "D1"}}), DisenoClientes::B);
    // Six fields are joined by single blanks: code text "0042", trimmed name "Ana", Data1 "D1"
    // (cut short because the line ends at column 96), empty Data2, Data3 "0042" and empty Data4.
    // The invoice digit and discount are left out.
    EXPECT_EQ(control::LineaLogCliente(b), "0042 Ana D1  0042 ");
}

// In these cases, an optionally signed whole number with surrounding blanks or tabs passes. Empty,
// blank, decimal, exponent, embedded-space or word text throws dao::Error with SyntaxError.
TEST(CodigoDeBusqueda, OnlyWholeNumbersReachTheSearch) {
    struct Caso {
        const char* texto;
        std::optional<int> valor;  // nothing: rejected as the engine rejects the criterion
    };
    const Caso casos[] = {
        {"0042", 42}, {" 42 ", 42}, {"\t7", 7},   {"-7", -7}, {"+7", 7},
        {"00000", 0}, {"ABCD", {}}, {"    ", {}}, {"", {}},   {"1.5", {}},
        {"4 2", {}},  {"1e3", {}},  {"0 or", {}}, {"-", {}},  {"Data1", {}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.texto);
        if (caso.valor) {
            EXPECT_EQ(control::CodigoDeBusqueda(caso.texto), *caso.valor);
            continue;
        }
        try {
            control::CodigoDeBusqueda(caso.texto);
            ADD_FAILURE() << "accepted";
        } catch (const dao::Error& error) {
            EXPECT_EQ(error.number(), dao::err::SyntaxError);
        }
    }
}

}  // namespace

namespace {

using pruebas_s::Alta;

// The order in which cliente's columns are inserted and dumped, and in which each expected
// "a|b|..." row lists them.
constexpr const char* kColumnas =
    "cod_cli,nom_cli,Data1,Data2,Data3,Data4,factura,discount,tran_cli";
// The help label text that the import leaves on the window in every case, whether it succeeds or
// fails.
constexpr const char* kEspera =
    "Importando el Fichero. Puede tardar varios minutos. Por favor, espere";

class ClientesPrueba : public pruebas_control::ImportadorPrueba {
  protected:
    void Importar() { control::CmdClientes_Click(*ventanaImportar); }
    // Dumps cliente ordered by code, then name, one '|'-joined string per row.
    std::vector<std::string> Clientes() { return Volcar("cliente", kColumnas, "cod_cli, nom_cli"); }
    bool Habilitado(const char* control) const { return ventanaImportar->Control(control).enabled; }
};

// A stored customer: code, name (Null when nullptr), Data1 to Data4, invoice
// digit, discount and transmission mark.
Alta Guardado(std::int32_t codigo, const char* nombre, const char* data1 = "",
              const char* data3 = "", std::int16_t factura = 0, double descuento = 0.0,
              const char* tran = "X") {
    // The transmission mark defaults to "X", so a test can see when the import clears it.
    return {"cliente",
            "cod_cli,nom_cli,Data1,Data2,Data3,Data4,factura,discount,tran_cli",
            {codigo, nombre != nullptr ? dao::Value(nombre) : dao::Value(), data1, "", data3, "",
             factura, descuento, tran}};
}

// conClientes and conClientesx decide whether each file is written at all, so an empty vector with
// its flag set gives an empty file.
struct CasoImportacion {
    const char* nombre;
    std::vector<Alta> guardados;
    std::vector<std::string> clientes;   // clientes.dat; nothing: no such file
    std::vector<std::string> clientesx;  // clientesx.dat
    bool conClientes;
    bool conClientesx;
    std::int16_t estado;
    std::vector<std::string> filas;  // cliente as stored afterwards, by code
    std::vector<std::string> log;    // the process log's texts
};

TEST_F(ClientesPrueba, ImportsEitherLayoutIntoTheCustomerTable) {
    const std::string a42 = LineaFija({{1, "00042"}, {6, "Ana"}});
    // Status 11 means neither file exists, and 12 means a line failed; rows written before the
    // failure stay. Blank lines add to the count but write nothing. A letter code is only rejected
    // when the table already has rows. With an empty table it is added as 0. A repeated code
    // overwrites the row written earlier in the same run, so Eva replaces Ana.
    const std::vector<CasoImportacion> casos = {
        {"neither file: 11 and nothing else", {}, {}, {}, false, false, 11, {}, {}},
        {"an empty file logs Registros:0", {}, {}, {}, true, false, 0, {}, {"Registros:0"}},
        {"layout A is read when both files exist",
         {},
         {a42},
         {"0007Luis"},
         true,
         true,
         0,
         {"42|Ana|||||0|0|"},
         {"Registros:1", "00042 Ana    "}},
        {"layout B: the code text in Data3, the name trimmed",
         {},
         {},
         {"0042   Ana   "},
         false,
         true,
         0,
         {"42|Ana|||0042||0|0|"},
         {"Registros:1", "0042 Ana   0042 "}},
        {"blank lines count but write nothing",
         {},
         {"", a42, "     "},
         {},
         true,
         false,
         0,
         {"42|Ana|||||0|0|"},
         {"Registros:3", "00042 Ana    "}},
        {"0042 finds customer 42 and overwrites it",
         {Guardado(42, "Old", "", "", 1, 2.5)},
         {},
         {"0042Ana"},
         false,
         true,
         0,
         {"42|Ana|||0042||0|0|"},
         {"Registros:1", "0042 Ana   0042 "}},
        {"with rows at the start, a second line of the same code finds the first one's row",
         {Guardado(1, "Uno")},
         {},
         {"0042Ana", "0042Eva"},
         false,
         true,
         0,
         {"1|Uno|||||0|0|X", "42|Eva|||0042||0|0|"},
         {"Registros:2", "0042 Ana   0042 ", "0042 Eva   0042 "}},
        {"on a table empty at the start, a second line of the same code finds the first one's row",
         {},
         {},
         {"0042Ana", "0043Pia", "0042Eva"},
         false,
         true,
         0,
         {"42|Eva|||0042||0|0|", "43|Pia|||0043||0|0|"},
         {"Registros:3", "0042 Ana   0042 ", "0043 Pia   0043 ", "0042 Eva   0042 "}},
        {"a code of letters on an empty table is not searched: it is added as 0",
         {},
         {},
         {"ABCDAna"},
         false,
         true,
         0,
         {"0|Ana|||ABCD||0|0|"},
         {"Registros:1", "ABCD Ana   ABCD "}},
        {"a code of letters on a table with rows ends with 12; earlier rows stay saved",
         {Guardado(1, "Uno")},
         {},
         {"0042Ana", "ABCDEva", "0043Pia"},
         false,
         true,
         12,
         {"1|Uno|||||0|0|X", "42|Ana|||0042||0|0|"},
         {"Registros:3", "0042 Ana   0042 ", "ABCD Eva   ABCD "}},
        {"a column name as the code never reaches the search: customer 7 stays as it was",
         {Guardado(7, "Siete", "7")},
         {LineaFija({{1, "Data1"}, {6, "Intruso"}})},
         {},
         true,
         false,
         12,
         {"7|Siete|7||||0|0|X"},
         {"Registros:1", "Data1 Intruso    "}},
        {"a value too long for its column ends with 12",
         {},
         {},
         {"0001Ana", LineaFija({{1, "0002"}, {5, "Eva"}, {125, std::string(101, 'x')}})},
         false,
         true,
         12,
         {"1|Ana|||0001||0|0|"},
         {"Registros:2", "0001 Ana   0001 ",
          "0002 Eva " + std::string(30, ' ') + " " + std::string(101, 'x') + " 0002 "}},
    };
    for (const CasoImportacion& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // Each case starts from an empty table, no process log, an empty input folder, no pending
        // dialogs and a fresh window.
        Ejecutar({"delete from cliente"});
        std::filesystem::remove(engine::RutaLogProceso());
        std::filesystem::remove_all(carpetaEntrada());
        std::filesystem::create_directories(carpetaEntrada());
        ui::ThreadHeadlessDialogs().Clear();
        ventanaImportar = control::CrearFormularioImportar();
        Agregar(caso.guardados);
        if (caso.conClientes) {
            FicheroEntrada("clientes.dat", caso.clientes);
        }
        if (caso.conClientesx) {
            FicheroEntrada("CLIENTESX.DAT", caso.clientesx);
        }
        // Message boxes are turned on, so the failure message is recorded and Mensajes() can check
        // it.
        estado.MuestraMensajes = true;
        Importar();
        EXPECT_EQ(estado.EstadoImportacion, caso.estado);
        EXPECT_EQ(Clientes(), caso.filas);
        EXPECT_EQ(TextosLog(), caso.log);
        // Only status 12 shows the read-failure message, and it names CLIENTES.dat even when
        // layout B's file was the one read.
        EXPECT_EQ(Mensajes(), caso.estado == 12
                                  ? std::vector<std::string>{"Fallo en la lectura del archivo "
                                                             "CLIENTES.dat"}
                                  : std::vector<std::string>{});
        // kCmdVend ends enabled only after status 0, and the file box stays disabled either way.
        EXPECT_EQ(Habilitado(control::kCmdVend), caso.estado == 0);
        EXPECT_FALSE(Habilitado(control::kTxtFichero));
        EXPECT_EQ(ventanaImportar->Control(control::kLblAyuda).text, kEspera);
    }
}

// A stored customer keeps tran_cli "X" only when every imported field equals the stored one. Any
// difference, even case or trailing blanks, clears the mark to empty. A stored Null name counts as
// equal.
TEST_F(ClientesPrueba, OnlyANewOrChangedCustomerIsMarkedForTransmission) {
    // The file's customer: 42, "Ana", Data1 "D1" and 28 blanks, Data2 "D2", Data3 "0042".
    const std::string linea = LineaFija({{1, "0042"}, {5, "Ana"}, {95, "D1"}, {125, "D2"}});
    // Layout B's Data1 spans columns 95 to 124, 30 wide, so "D1" arrives padded with 28 blanks.
    const std::string d1 = "D1" + std::string(28, ' ');
    struct Caso {
        const char* nombre;
        std::vector<dao::Value> guardado;  // the eight columns as stored
        const char* tran;                  // tran_cli afterwards
    };
    const std::vector<Caso> casos = {
        {"all equal: saved again, mark kept", {42, "Ana", d1, "D2", "0042", "", 0, 0.0}, "X"},
        {"a stored Null never differs", {42, dao::Value(), d1, "D2", "0042", "", 0, 0.0}, "X"},
        {"name in another case", {42, "ANA", d1, "D2", "0042", "", 0, 0.0}, ""},
        {"Data1 without its trailing blanks", {42, "Ana", "D1", "D2", "0042", "", 0, 0.0}, ""},
        {"Data2", {42, "Ana", d1, "D3", "0042", "", 0, 0.0}, ""},
        {"Data3", {42, "Ana", d1, "D2", "42", "", 0, 0.0}, ""},
        {"Data4", {42, "Ana", d1, "D2", "0042", " ", 0, 0.0}, ""},
        {"discount", {42, "Ana", d1, "D2", "0042", "", 0, 0.5}, ""},
        {"invoice digit", {42, "Ana", d1, "D2", "0042", "", 1, 0.0}, ""},
    };
    // One input file serves every case, and only the stored row changes between cases.
    FicheroEntrada("clientesx.dat", {linea});
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        Ejecutar({"delete from cliente"});
        std::vector<dao::Value> valores = caso.guardado;
        // "X" is appended as the ninth column, tran_cli, so a cleared mark shows that the import
        // flagged the row.
        valores.push_back("X");
        Agregar({{"cliente", kColumnas, valores}});
        Importar();
        ASSERT_EQ(estado.EstadoImportacion, 0);
        // Every field takes the file's value whatever was stored; only the mark depends on the
        // case.
        EXPECT_EQ(Clientes(),
                  std::vector<std::string>{"42|Ana|" + d1 + "|D2|0042||0|0|" + caso.tran});
    }
}

// A zero-interval repeating timer fires each time the import yields to the message loop. Four
// lines, the blank one included, give four yields. At each yield the bar reads (line - 1) × 100 /
// 4: 0, 25, 50, 75.
TEST_F(ClientesPrueba, ShowsEachLineInTheProgressLabelAndYieldsOncePerLine) {
    FicheroEntrada("clientesx.dat", {"0001Ana", "", "0003Eva", "0004Pia"});
    std::vector<float> barras;
    int cedidas = 0;
    const int temporizador = ui::MessageLoop::Current().StartTimer(0, true, [&] {
        ++cedidas;
        barras.push_back(ventanaImportar->Control(control::kBarraProgreso).value);
    });
    Importar();
    ui::MessageLoop::Current().StopTimer(temporizador);
    EXPECT_EQ(estado.EstadoImportacion, 0);
    EXPECT_EQ(estado.TextoProgreso, "Linea : 4");
    EXPECT_EQ(ventanaImportar->Control(control::kLblProgreso).text, "Linea : 4");
    EXPECT_TRUE(ventanaImportar->Control(control::kLblProgreso).visible);
    EXPECT_EQ(cedidas, 4);
    EXPECT_EQ(barras, (std::vector<float>{0.0F, 25.0F, 50.0F, 75.0F}));
}

}  // namespace
