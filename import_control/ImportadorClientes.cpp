#include "import_control/ImportadorClientes.h"

#include <array>
#include <cstddef>
#include <utility>

#include "import_control/CamposFijos.h"
#include "import_control/MarcoImportador.h"
#include "import_engine/VarPublics.h"
#include "import_engine/fio.h"
#include "platform/Conversion.h"
#include "platform/TextFile.h"
#include "platform/Utf8.h"

namespace control {

namespace {

// Layout A: the text fields after the code, and the columns past which the
// invoice digit and the discount are read.
struct CampoTexto {
    std::string Cliente::*campo;
    std::size_t desde;
    std::size_t hasta;
};

constexpr std::size_t kFinCodigoA = 5;
constexpr std::array<CampoTexto, 5> kTextosA{{
    {&Cliente::nombre, 6, 105},
    {&Cliente::data1, 106, 130},
    {&Cliente::data2, 131, 230},
    {&Cliente::data3, 231, 255},
    {&Cliente::data4, 256, 280},
}};
constexpr std::size_t kColumnaFactura = 281;
constexpr double kDivisorDescuento = 100.0;

// Layout B: code, trimmed name, Data1, then Data2 to the end of the line.
constexpr std::size_t kFinCodigoB = 4;
constexpr std::size_t kDesdeNombreB = 5;
constexpr std::size_t kHastaNombreB = 94;
constexpr std::size_t kDesdeData1B = 95;
constexpr std::size_t kHastaData1B = 124;
constexpr std::size_t kDesdeData2B = 125;

Cliente CortarA(std::string_view linea) {
    Cliente cliente;
    cliente.textoCodigo = Columnas(linea, 1, kFinCodigoA);
    cliente.codigo = Entero32(cliente.textoCodigo);
    for (const CampoTexto& texto : kTextosA) {
        cliente.*texto.campo = Columnas(linea, texto.desde, texto.hasta);
    }
    if (platform::CharLength(linea) > kColumnaFactura) {
        cliente.factura = Entero16(Columnas(linea, kColumnaFactura, kColumnaFactura));
        cliente.descuento =
            Decimal(ColumnasHastaFin(linea, kColumnaFactura + 1)) / kDivisorDescuento;
    }
    return cliente;
}

Cliente CortarB(std::string_view linea) {
    Cliente cliente;
    cliente.textoCodigo = Columnas(linea, 1, kFinCodigoB);
    cliente.codigo = Entero32(cliente.textoCodigo);
    cliente.nombre = platform::Trim(Columnas(linea, kDesdeNombreB, kHastaNombreB));
    cliente.data1 = Columnas(linea, kDesdeData1B, kHastaData1B);
    cliente.data2 = ColumnasHastaFin(linea, kDesdeData2B);
    cliente.data3 = cliente.textoCodigo;
    return cliente;
}

// The eight columns a customer writes, in the order they are compared and
// written.
std::array<std::pair<const char*, dao::Value>, 8> ColumnasCliente(const Cliente& cliente) {
    return {{
        {"cod_cli", cliente.codigo},
        {"nom_cli", cliente.nombre},
        {"Data1", cliente.data1},
        {"Data2", cliente.data2},
        {"Data3", cliente.data3},
        {"Data4", cliente.data4},
        {"discount", cliente.descuento},
        {"factura", cliente.factura},
    }};
}

bool Difiere(const dao::Value& guardado, const dao::Value& nuevo) {
    if (guardado.isNull()) {
        return false;
    }
    if (const auto* texto = std::get_if<std::string>(&nuevo.storage())) {
        return guardado.asText() != *texto;
    }
    return guardado.asDouble() != nuevo.asDouble();
}

const EleccionesImportador& Elecciones() {
    static const EleccionesImportador elecciones{
        .deshabilitar = JuegoControles::Largo,
        .espera = TextoEspera::Largo,
        .entradas = {{CarpetaEntrada::PathFile, "\\clientes.dat"},
                     {CarpetaEntrada::PathFile, "\\clientesx.dat"}},
        .comprobacion = Comprobacion::Alguno,
        .progreso = TextoLinea::Linea,
        .cesion = Cesion::CadaLinea,
        .habilitarAlFinal = true,
        .mensaje = "ERROR : CLIENTES.DAT",
        .mensajeSinIdioma = "Fallo en la lectura del archivo CLIENTES.dat",
    };
    return elecciones;
}

// Looks the customer up in the row set over the whole table: moved to its
// last row first, then searched from the first one, both only while the row
// set holds rows. True when the search found a row. A row set over a table
// that was empty when it opened stays at its end when rows are added through
// it, so whether to search goes by its rows, not its position: a code met
// twice in one file then finds the row added for the first.
bool Buscar(dao::Recordset& rs, const Cliente& cliente) {
    if (rs.RecordCount() == 0) {
        return false;
    }
    rs.MoveLast();
    rs.FindFirst("cod_cli = ?", {CodigoDeBusqueda(cliente.textoCodigo)});
    return !rs.NoMatch();
}

void Importar(const MarcoImportador& marco, dao::Recordset& rs, const Cliente& cliente) {
    bool cambiado = true;
    if (Buscar(rs, cliente)) {
        marco.EditarReintentandoErrores(rs);
        cambiado = DifiereCliente(rs, cliente);
    } else {
        marco.Anadir(rs);
    }
    EscribirCliente(rs, cliente, cambiado);
    rs.Update();
}

Final Pasos(MarcoImportador& marco) {
    const auto clientes = marco.Entrada(0);
    const DisenoClientes diseno = clientes ? DisenoClientes::A : DisenoClientes::B;
    const std::vector<std::string> lineas =
        platform::ReadAllLines(clientes ? *clientes : marco.Entrada(1).value());
    engine::VarPublics& estado = engine::Estado();
    dao::Database db = estado.Motor().OpenDatabase(estado.PathBase);
    dao::Recordset rs = db.OpenRecordset("select * from cliente");
    engine::EscribirLog("Registros:" + std::to_string(lineas.size()));
    marco.IniciarProgreso();
    const double total = static_cast<double>(lineas.size());
    for (std::size_t i = 0; i < lineas.size(); ++i) {
        marco.FijarBarra(static_cast<float>(100.0 * static_cast<double>(i) / total));
        marco.MostrarLinea(static_cast<std::int64_t>(i + 1));
        marco.Ceder();
        if (platform::Trim(lineas[i]).empty()) {
            continue;
        }
        const Cliente cliente = CortarCliente(lineas[i], diseno);
        engine::EscribirLog(LineaLogCliente(cliente));
        Importar(marco, rs, cliente);
    }
    return Final::Terminado;
}

bool EsBlanco(char c) {
    return c == ' ' || c == '\t';
}

bool EsCifra(char c) {
    return c >= '0' && c <= '9';
}

// Blanks, an optional sign, one digit at least, blanks.
bool EsEntero(std::string_view texto) {
    std::size_t pos = 0;
    while (pos < texto.size() && EsBlanco(texto[pos])) {
        ++pos;
    }
    if (pos < texto.size() && (texto[pos] == '+' || texto[pos] == '-')) {
        ++pos;
    }
    const std::size_t primeraCifra = pos;
    while (pos < texto.size() && EsCifra(texto[pos])) {
        ++pos;
    }
    const bool hayCifras = pos > primeraCifra;
    while (pos < texto.size() && EsBlanco(texto[pos])) {
        ++pos;
    }
    return hayCifras && pos == texto.size();
}

}  // namespace

Cliente CortarCliente(std::string_view linea, DisenoClientes diseno) {
    return diseno == DisenoClientes::A ? CortarA(linea) : CortarB(linea);
}

std::string LineaLogCliente(const Cliente& cliente) {
    return cliente.textoCodigo + " " + cliente.nombre + " " + cliente.data1 + " " + cliente.data2 +
           " " + cliente.data3 + " " + cliente.data4;
}

std::int32_t CodigoDeBusqueda(std::string_view textoCodigo) {
    if (!EsEntero(textoCodigo)) {
        throw dao::Error::Of(dao::err::SyntaxError, "cod_cli = " + std::string(textoCodigo));
    }
    return platform::CLng(textoCodigo);
}

void EscribirCliente(dao::Recordset& rs, const Cliente& cliente, bool cambiado) {
    for (auto& [columna, valor] : ColumnasCliente(cliente)) {
        rs.Fields(columna) = std::move(valor);
    }
    if (cambiado) {
        rs.Fields("tran_cli") = "";
    }
}

bool DifiereCliente(const dao::Recordset& rs, const Cliente& cliente) {
    for (const auto& [columna, valor] : ColumnasCliente(cliente)) {
        if (Difiere(rs.Get(columna), valor)) {
            return true;
        }
    }
    return false;
}

void CmdClientes_Click(ui::Form& ventana) {
    EjecutarImportador(ventana, Elecciones(), Pasos);
}

}  // namespace control
