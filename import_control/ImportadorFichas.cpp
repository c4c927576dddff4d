/*
 * Imports fichas.dat into the fichavacuno table. LeerFichas reads and logs the whole file first.
 * ImportarFichas then opens the host database and passes each non-blank line to Ficha, which cuts
 * and converts the fixed-width fields listed in Campos. GrabarFicha writes those values in the
 * pairs listed in Escritura. Ficha stores values by their position in Campos and looks them up by
 * column name, so Campos, the three Campo* indexes and Escritura must be kept consistent with each
 * other.
 */
#include "import_control/ImportadorFichas.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dbaccess/dao.h"
#include "import_control/MarcoImportador.h"
#include "import_engine/VarPublics.h"
#include "import_engine/fio.h"
#include "platform/Conversion.h"
#include "platform/DateTime.h"
#include "platform/Format.h"
#include "platform/TextFile.h"
#include "platform/Utf8.h"

namespace control {

namespace {

// Built once, on the first call, and reused by every later run of this importer.
const EleccionesImportador& Elecciones() {
    static const EleccionesImportador elecciones = [] {
        EleccionesImportador e;
        e.deshabilitar = JuegoControles::Corto;
        e.espera = TextoEspera::Largo;
        e.carpetaPorDefecto = true;
        e.entradas = {{CarpetaEntrada::PathFile, "\\fichas.dat"}};
        e.progreso = TextoLinea::Linea;
        e.cesion = Cesion::MensajesCadaLinea;
        e.mensaje = "ERROR : FICHAS.DAT";
        e.mensajeSinIdioma = "Fallo en la lectura del archivo fichas.dat";
        return e;
    }();
    return elecciones;
}

// How the characters of a field become the value of its column.
enum class Conversion {
    Clave,     // the record code's number as plain decimal text
    Texto,     // the characters as cut, blanks included
    Entero32,  // a whole number of 32 bits
    Entero16,  // a whole number of 16 bits
    Numero,    // a decimal number
    Fecha,     // DDMMYY
};

// inicio and ancho go straight to platform::Mid, so Identificador {4, 20} cuts columns 4 to 23,
// and Fecha_Des {156, 6} ends at column 161.
struct CampoFicha {
    std::size_t inicio;  // first column, from 1
    std::size_t ancho;
    Conversion conversion;
    std::string_view columna;  // column of fichavacuno
};

// The fields of a record line in column order.
constexpr std::array<CampoFicha, 19> Campos{{
    {1, 3, Conversion::Clave, "codigo"},
    {4, 20, Conversion::Texto, "Identificador"},
    {24, 3, Conversion::Entero32, "codNacimiento"},
    {27, 3, Conversion::Entero32, "codCrianza"},
    {30, 3, Conversion::Entero32, "codSacrificio"},
    {33, 3, Conversion::Entero32, "codDespiece"},
    {36, 3, Conversion::Entero32, "codProduccion"},
    {39, 20, Conversion::Texto, "RSIsacrificio"},
    {59, 20, Conversion::Texto, "RSIdespiece"},
    {79, 5, Conversion::Entero32, "Categoria"},
    {84, 5, Conversion::Entero32, "Raza"},
    {89, 20, Conversion::Texto, "Lote"},
    {109, 25, Conversion::Texto, "Texto"},
    {134, 3, Conversion::Entero16, "Edad"},
    {137, 1, Conversion::Texto, "Sexo"},
    {138, 6, Conversion::Numero, "Peso"},
    {144, 6, Conversion::Fecha, "Fecha_Sac"},
    {150, 6, Conversion::Fecha, "Fecha_Nac"},
    {156, 6, Conversion::Fecha, "Fecha_Des"},
}};

// These are positions in Campos, not columns: Texto is entry 12 and Fecha_Des entry 18, so any
// reordering of Campos must move these too.
constexpr std::size_t CampoCodigo = 0;
constexpr std::size_t CampoTexto = 12;
constexpr std::size_t CampoFechaDes = 18;

// The transmission mark, written after the fields.
constexpr std::string_view ColumnaMarca = "tranficha";

// The columns are written two at a time, each pair followed by its log line.
struct PasoEscritura {
    std::string_view primera;
    std::string_view segunda;
    std::string_view registro;
};

// The ten pairs cover the 19 fields of Campos plus ColumnaMarca; a field missing here would still
// be cut and logged but never stored.
constexpr std::array<PasoEscritura, 10> Escritura{{
    {"codigo", "Identificador", "1.2"},
    {"codNacimiento", "codCrianza", "1.3"},
    {"codSacrificio", "codDespiece", "1.4"},
    {"codProduccion", "RSIsacrificio", "1.5"},
    {"RSIdespiece", "Categoria", "1.6"},
    {"Raza", "Edad", "1.7"},
    {"Sexo", "Peso", "1.8"},
    {"Texto", "Lote", "1.9"},
    {"Fecha_Nac", "Fecha_Sac", "2.0"},
    {"Fecha_Des", ColumnaMarca, "2.1"},
}};

// DDMMYY through the two-digit-year window; a day or month out of range rolls
// over into the next unit.
platform::DateTime Fecha(const std::string& texto) {
    // Mid counts from 1, so "150324" gives day 15, month 3 and year 24.
    const std::int16_t dia = platform::CInt(platform::Mid(texto, 1, 2));
    const std::int16_t mes = platform::CInt(platform::Mid(texto, 3, 2));
    const std::int16_t anio = platform::CInt(platform::Mid(texto, 5, 2));
    return platform::DateSerial(anio, mes, dia);
}

struct ValorCampo {
    dao::Value valor;
    std::string registro;  // as the process log shows it
};

ValorCampo Convertir(Conversion conversion, const std::string& texto) {
    switch (conversion) {
        case Conversion::Clave:
            // Val then NumberText drops leading zeros, so a cut "007" becomes "7" for the look-up
            // and for codigo, while the log keeps "007".
            return {platform::NumberText(platform::Val(texto)), texto};
        case Conversion::Texto:
            return {texto, texto};
        case Conversion::Entero32: {
            const std::int32_t numero = platform::CLng(texto);
            return {numero, std::to_string(numero)};
        }
        case Conversion::Entero16: {
            const std::int16_t numero = platform::CInt(texto);
            return {numero, std::to_string(numero)};
        }
        case Conversion::Numero: {
            const double numero = platform::CDbl(texto);
            return {numero, platform::NumberText(numero)};
        }
        case Conversion::Fecha:
            return {Fecha(texto), texto};
    }
    return {};
}

// One record line: its fields cut in column order.
class Ficha {
  public:
    // Every field is converted before any row is opened, so a bad number or date anywhere in the
    // line throws here and no row of that line is touched.
    explicit Ficha(const std::string& linea) {
        for (std::size_t i = 0; i < Campos.size(); ++i) {
            cortados_[i] = platform::Mid(linea, Campos[i].inicio, Campos[i].ancho);
            ValorCampo campo = Convertir(Campos[i].conversion, cortados_[i]);
            engine::EscribirLog(campo.registro);
            valores_[i] = std::move(campo.valor);
        }
        // After one log line per converted field, these three repeat the raw cuts of codigo, Texto
        // and Fecha_Des.
        engine::EscribirLog("Código:" + cortados_[CampoCodigo]);
        engine::EscribirLog("Texto:" + cortados_[CampoTexto]);
        engine::EscribirLog("Fecha_Des:" + cortados_[CampoFechaDes]);
    }

    const dao::Value& Clave() const { return valores_[CampoCodigo]; }

    // This is a linear search by name. A name not found in Campos (ColumnaMarca in Escritura) gets
    // the one shared empty-text value, and that is what clears tranficha.
    const dao::Value& Valor(std::string_view columna) const {
        static const dao::Value marca{std::string()};
        for (std::size_t i = 0; i < Campos.size(); ++i) {
            if (Campos[i].columna == columna) {
                return valores_[i];
            }
        }
        return marca;
    }

  private:
    std::array<std::string, Campos.size()> cortados_;
    std::array<dao::Value, Campos.size()> valores_;
};

// The row is looked up by the normalized key and the frame adds or edits it. The marks "1.1" to
// "2.1" in the log show how far a failing write got, and nothing is saved until Update.
void GrabarFicha(const MarcoImportador& marco, dao::Database& db, const Ficha& ficha) {
    dao::Recordset rs =
        db.OpenRecordset("select * from fichavacuno where codigo=?", {ficha.Clave()});
    marco.AnadirOEditar(rs);
    engine::EscribirLog("1.1");
    for (const PasoEscritura& paso : Escritura) {
        rs.Fields(paso.primera) = ficha.Valor(paso.primera);
        rs.Fields(paso.segunda) = ficha.Valor(paso.segunda);
        engine::EscribirLog(std::string(paso.registro));
    }
    rs.Update();
}

// The whole file, every line logged as it is read.
std::vector<std::string> LeerFichas(const MarcoImportador& marco) {
    // Entrada(0) is used when the frame provides it, else RutaEntrada(0); the log names
    // RutaEntrada(0) in both cases.
    platform::TextFileReader entrada(marco.Entrada(0).value_or(marco.RutaEntrada(0)));
    engine::EscribirLog("Fichero:" + marco.RutaEntrada(0).string());
    std::vector<std::string> lineas;
    std::string linea;
    while (entrada.ReadLine(linea)) {
        engine::EscribirLog(linea);
        lineas.push_back(linea);
    }
    return lineas;
}

Final ImportarFichas(MarcoImportador& marco) {
    // The whole file is read before the database is opened, so a read failure ends the run before
    // the host is opened.
    const std::vector<std::string> lineas = LeerFichas(marco);
    engine::VarPublics& estado = engine::Estado();
    dao::Database db = estado.Motor().OpenDatabase(estado.PathBase);
    marco.IniciarProgreso();
    engine::EscribirLog("Registros:" + std::to_string(lineas.size() + 1));
    const auto total = static_cast<double>(lineas.size());
    for (std::size_t i = 0; i < lineas.size(); ++i) {
        // The bar is set before line i is handled, so with 4 lines it reads 0, 25, 50, 75. With no
        // lines the loop never runs, so the zero total is never divided by.
        marco.FijarBarra(static_cast<float>(100.0 / total * static_cast<double>(i)));
        marco.MostrarLinea(static_cast<std::int64_t>(i) + 1);
        marco.Ceder();
        // Blank lines still move the bar and the line counter, but they open no row.
        if (platform::Trim(lineas[i]).empty()) {
            continue;
        }
        GrabarFicha(marco, db, Ficha(lineas[i]));
    }
    return Final::Terminado;
}

}  // namespace

void CmdFichas_Click(ui::Form& ventana) {
    // The shared frame runs ImportarFichas under the choices from Elecciones.
    EjecutarImportador(ventana, Elecciones(), ImportarFichas);
}

}  // namespace control
