#include "archiver/odb.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <system_error>
#include <vector>

#include "archiver/tools.h"
#include "archiver/var.h"
#include "platform/Paths.h"
#include "platform/Utf8.h"

namespace archiver {
namespace {

using T = dao::FieldType;

// Jet 4.0 file format with the general sort order.
constexpr std::string_view kIdiomaGeneral = ";LANGID=0x0409;CP=1252;COUNTRY=0";
constexpr int kFormatoJet4 = 64;

constexpr std::array kCabecera{
    CamposHistorico{"NUME SECCION", T::Text, 0},
    CamposHistorico{"BALANZA", T::Integer, 0},
    CamposHistorico{"VENDED NUMLIN LINCAN", T::Text, 0},
    CamposHistorico{"IMPORTE", T::Double, 15},
    CamposHistorico{"HORA ONOFF STPETIC CODCLI FECHA TYPTIC CODBAR RESERV1 RESERV2 RESERV3",
                    T::Text, 0},
    CamposHistorico{"d_fecha d_hora", T::Date, 0},
    CamposHistorico{"TIPOPAGO", T::Integer, 0},
    CamposHistorico{"cantidadEntre cambio", T::Double, 15},
    CamposHistorico{"importe_bruto", T::Double, 0},
    CamposHistorico{"Cobrado", T::Boolean, 1},
    CamposHistorico{"numlote", T::Text, 0},
    CamposHistorico{"abonado", T::Boolean, 0},
    CamposHistorico{"ticketabono ticketorigen", T::Long, 0},
    CamposHistorico{"abono", T::Boolean, 0},
    CamposHistorico{"descuento base0 por0 imp0 base1 por1 imp1 base2 por2 imp2 base3 por3 imp3 "
                    "base4 por4 imp4",
                    T::Double, 0},
    CamposHistorico{"factura", T::Text, 25},
};

constexpr std::array kTickets{
    CamposHistorico{"DATE HOUR", T::Text, 0},
    CamposHistorico{"NUMBAL", T::Integer, 0},
    CamposHistorico{"VENDOR NUME NUMLIN SECC PLU CODE ITEM VAR", T::Text, 0},
    CamposHistorico{"PRICE AMOUNT WEIGHT UNITS", T::Double, 0},
    CamposHistorico{"STPETIC CODI_PES LINCAN", T::Text, 0},
    CamposHistorico{"IVA", T::Integer, 0},
    CamposHistorico{"TYPTIC RESERV1 RESERV2 RESERV3", T::Text, 0},
    CamposHistorico{"TIPOPAGO", T::Integer, 0},
    CamposHistorico{"d_fecha d_hora", T::Date, 0},
    CamposHistorico{"numlote", T::Text, 0},
    CamposHistorico{"cliente", T::Double, 15},
    CamposHistorico{"DPT", T::Text, 4},
    CamposHistorico{"importe_bruto", T::Double, 0},
    CamposHistorico{"factura", T::Text, 25},
    CamposHistorico{"porcentaje", T::Double, 0},
    CamposHistorico{"clienteT", T::Text, 15},
};

constexpr std::array kGthora{
    CamposHistorico{"FECHA", T::Date, 0},
    CamposHistorico{"HORA", T::Text, 0},
    CamposHistorico{"SECCION EQUIPO VENDEDOR TIQUET OPERACIONES OPERACIONES_CAN OPERACIONES_NEG",
                    T::Long, 0},
    CamposHistorico{"IMPORTE IMPORTE_CAN IMPORTE_NEG", T::Double, 9},
    CamposHistorico{"PESO PESO_CAN PESO_NEG", T::Double, 0},
    CamposHistorico{"UNIDADES UNIDADES_CAN UNIDADES_NEG", T::Long, 0},
};

constexpr std::array kGtsecs{
    CamposHistorico{"Modo", T::Integer, 0},
    CamposHistorico{"fecha", T::Date, 0},
    CamposHistorico{"codi_ident codi_sub codi_fam tiquets", T::Integer, 0},
    CamposHistorico{"operacion peso unidades pesetas", T::Double, 0},
    CamposHistorico{"secc_maqui", T::Integer, 0},
    CamposHistorico{"txt_fam txt_sub", T::Text, 30},
};

constexpr std::array kGtvend{
    CamposHistorico{"Modo", T::Integer, 0},
    CamposHistorico{"fecha", T::Date, 0},
    CamposHistorico{"codi_ident ident_vend", T::Integer, 0},
    CamposHistorico{"nombre", T::Text, 0},
    CamposHistorico{"supertot totcance total tiquets operacion peso cancela tiempo unidad pesetas "
                    "desembolso reembolso impor_neg credito",
                    T::Double, 0},
    CamposHistorico{"secc_maqui", T::Integer, 0},
};

constexpr std::array kGtarti{
    CamposHistorico{"Modo", T::Integer, 0},
    CamposHistorico{"fecha", T::Date, 0},
    CamposHistorico{"plu", T::Integer, 0},
    CamposHistorico{"des_plu1", T::Text, 0},
    CamposHistorico{"codi_ident codi_sub codi_fam", T::Integer, 0},
    CamposHistorico{"codigo precio unidades peso pesetas", T::Double, 0},
    CamposHistorico{"tara caducidad", T::Integer, 0},
    CamposHistorico{"operacion tipo_iva", T::Double, 0},
    CamposHistorico{"modificado", T::Boolean, 0},
    CamposHistorico{"secc_maqui", T::Integer, 0},
    CamposHistorico{"txt_fam txt_sub", T::Text, 30},
};

constexpr std::array kGtInfVen{
    CamposHistorico{"ident_vend codi_ident secc_maqui", T::Long, 0},
    CamposHistorico{"imporCod operCod imporDir operDir imporCan operCan imporNeg operNeg",
                    T::Double, 9},
    CamposHistorico{"modo", T::Long, 0},
    CamposHistorico{"fecha", T::Date, 0},
};

constexpr std::array kGTVacuno{
    CamposHistorico{"Ficha LNumOperaciones LNumUnidades LImporte LPeso VNumOperaciones "
                    "VNumUnidades VImporte VPeso",
                    T::Double, 2},
    CamposHistorico{"Bloqueo Total", T::Boolean, 2},
    CamposHistorico{"Fecha", T::Text, 10},
};

constexpr std::array kCliente{
    CamposHistorico{"cod_cli", T::Double, 0},
    CamposHistorico{"nom_cli data1 data2 data3 data4", T::Text, 0},
};

constexpr TablaHistorico kTablaCabecera{"cabecera", true, kCabecera};
constexpr TablaHistorico kTablaTickets{"tickets", true, kTickets};
constexpr TablaHistorico kTablaGthora{"gthora", false, kGthora};
constexpr TablaHistorico kTablaGtsecs{"gtsecs", true, kGtsecs};
constexpr TablaHistorico kTablaGtvend{"gtvend", true, kGtvend};
constexpr TablaHistorico kTablaGtarti{"gtarti", true, kGtarti};
constexpr TablaHistorico kTablaGtInfVen{"gtInfVen", false, kGtInfVen};
constexpr TablaHistorico kTablaGTVacuno{"GTVacuno", true, kGTVacuno};
constexpr TablaHistorico kTablaCliente{"Cliente", true, kCliente};

// Runs one action of a builder that goes on past its failures.
void Omitiendo(const std::function<void()>& accion) {
    try {
        accion();
    } catch (const dao::Error&) {
        // Skipped: the builder goes on with its next action.
    }
}

// Calls `cada` with every field name of the table, in creation order.
template <typename Fn>
void ParaCadaCampo(const TablaHistorico& tabla, Fn&& cada) {
    for (const CamposHistorico& grupo : tabla.campos) {
        std::string_view resto = grupo.nombres;
        while (!resto.empty()) {
            const auto fin = resto.find(' ');
            cada(std::string(resto.substr(0, fin)), grupo);
            resto = fin == std::string_view::npos ? std::string_view{} : resto.substr(fin + 1);
        }
    }
}

void AgregarCampos(dao::TableDef& td, const TablaHistorico& tabla, bool omitirFallos) {
    ParaCadaCampo(tabla, [&](const std::string& nombre, const CamposHistorico& grupo) {
        auto agregar = [&] { td.Fields.Append(td.CreateField(nombre, grupo.tipo, grupo.tamano)); };
        omitirFallos ? Omitiendo(agregar) : agregar();
    });
}

void TerminarTabla(dao::Database& db, dao::TableDef& td, const TablaHistorico& tabla) {
    if (tabla.admiteVacio) {
        for (std::size_t i = 0; i < td.Fields.Count(); ++i) {
            td.Fields[i].AllowZeroLength = true;
        }
    }
    db.TableDefs().Append(td);
}

void CrearTabla(dao::Database& db, const TablaHistorico& tabla) {
    dao::TableDef td = db.CreateTableDef(std::string(tabla.nombre));
    AgregarCampos(td, tabla, false);
    TerminarTabla(db, td, tabla);
}

// A table whose every action is skipped when it fails.
void CrearTablaOmitiendoFallos(dao::Database& db, const TablaHistorico& tabla) {
    dao::TableDef td = db.CreateTableDef(std::string(tabla.nombre));
    AgregarCampos(td, tabla, true);
    Omitiendo([&] { TerminarTabla(db, td, tabla); });
}

bool EsTablaDeTickets(const std::string& nombreTabla) {
    const std::string nombre = platform::LowerCase(nombreTabla);
    return nombre == "cabecera" || nombre == "tickets";
}

// Archives made before the invoice columns had 25 characters get them widened.
// Errors are ignored: an archive that already has them, or lacks the table,
// is left as it is.
void AmpliarColumnasFactura(const std::string& ruta) {
    for (const char* sentencia : {"alter table cabecera alter column factura TEXT(25)",
                                  "alter table tickets alter column factura TEXT(25)"}) {
        try {
            dao::Database db = AbrirBaseHistorico(ruta);
            db.Execute(sentencia);
            db.Close();
        } catch (const dao::Error&) {
            // Ignored, see above.
        }
    }
}

// Rows of the archive table.
std::int64_t ContarFilas(dao::Database& archivo, const std::string& nombreTabla) {
    dao::Recordset cuenta = archivo.OpenRecordset("SELECT COUNT(*) FROM " + nombreTabla);
    const std::int64_t filas = cuenta.Get(0).asInt32();
    cuenta.Close();
    return filas;
}

// The errors of a value that the archive's column cannot take: they refuse
// the row alone, and the copy can go on with the next one.
constexpr std::array kRechazosDeValor{dao::err::DataTypeConversion, dao::err::NumericOverflow,
                                      dao::err::FieldTooSmall, dao::err::ZeroLengthString,
                                      dao::err::NullInRequired};

bool EsRechazoDeValor(const dao::Error& error) {
    return std::find(kRechazosDeValor.begin(), kRechazosDeValor.end(), error.number()) !=
           kRechazosDeValor.end();
}

// Called while `error` is handled: a refused row at `posicion` is left out
// of the copy, any other error is thrown again.
void Omitir(const dao::Error& error, std::int32_t posicion, TestigoDeCopia* testigo) {
    if (!EsRechazoDeValor(error)) {
        throw;
    }
    if (testigo != nullptr) {
        testigo->Omitida(posicion, error);
    }
}

// The archive key of the table's last row, 0 for an empty table.
std::int64_t UltimaClave(dao::Recordset& destino) {
    if (destino.IsEOF() && destino.IsBOF()) {
        return 0;
    }
    destino.MoveLast();
    return destino.RowKey();
}

// What the copy of a group added to the archive table: its rows take the
// keys that follow the table's last one, one after another, as the engine
// gives a new row the key after the highest.
struct Agregadas {
    long filas = 0;
    std::int64_t primera = 0;  // the key of the first
};

// Adds the rows of the group to the archive table, field by field by name
// (a field the host lacks fails the copy), counting them in `agregadas`.
// A row the archive refuses is left out and the copy goes on; the group is
// tried in one statement first, and after a refused row the rest of it goes
// row by row. Any other failure throws, the rows before it added. Returns
// the number of rows left out.
long AgregarFilas(dao::Database& archivo, const std::string& nombreTabla, dao::Recordset& registros,
                  std::int32_t primero, std::int32_t ultimo, Agregadas& agregadas,
                  TestigoDeCopia* testigo) {
    if (nombreTabla == "cliente") {
        archivo.Execute("delete from cliente");
    }
    dao::Recordset destino = archivo.OpenRecordset("SELECT * FROM " + nombreTabla);
    agregadas.primera = UltimaClave(destino) + 1;
    registros.MoveFirst();
    registros.Move(primero);
    dao::RowCopy copia(registros, destino);
    const long filas = ultimo - primero + 1;
    long omitidas = 0;
    try {
        copia.CopyRows(filas, agregadas.filas);
    } catch (const dao::Error& error) {
        Omitir(error, primero + static_cast<std::int32_t>(agregadas.filas), testigo);
        ++omitidas;
        registros.MoveNext();
    }
    for (long hechas = agregadas.filas + omitidas; hechas < filas; ++hechas, registros.MoveNext()) {
        Variables().Progreso.Atender();
        try {
            copia.CopyCurrent();
            ++agregadas.filas;
        } catch (const dao::Error& error) {
            Omitir(error, primero + static_cast<std::int32_t>(hechas), testigo);
            ++omitidas;
        }
    }
    destino.Close();
    return omitidas;
}

}  // namespace

dao::Database AbrirBaseHistorico(const std::string& ruta) {
    return Motor().OpenDatabase(ruta, dao::Journal::Rollback);
}

std::string RutaArchivo(const std::string& archivo) {
    return platform::SubPath(Variables().DirBD, "\\S\\" + archivo + ".mdb").string();
}

std::int16_t CopiarRegistros(const std::string& archivo, const std::string& nombreTabla,
                             dao::Recordset& registros, std::int32_t primero, std::int32_t ultimo,
                             TestigoDeCopia* testigo) {
    const std::string ruta = RutaArchivo(archivo);
    if (!platform::FileExists(ruta)) {
        CrearBaseHistorico(ruta);
    } else if (EsTablaDeTickets(nombreTabla)) {
        AmpliarColumnasFactura(ruta);
    }
    dao::Database db = AbrirBaseHistorico(ruta);
    // One transaction for the whole group, for speed. A row the archive
    // refuses is left out; any other failure ends the group, what was added
    // before it still committed. An archive locked by another program ends
    // the group too.
    std::int16_t resultado = 0;
    bool enTransaccion = false;
    std::int64_t antes = 0;
    Agregadas agregadas;
    const auto detenida = [&] {
        resultado = 1;
        if (testigo != nullptr) {
            testigo->Detenida(std::current_exception());
        }
    };
    try {
        db.BeginTrans();
        enTransaccion = true;
        if (testigo != nullptr) {
            antes = ContarFilas(db, nombreTabla);
        }
        if (AgregarFilas(db, nombreTabla, registros, primero, ultimo, agregadas, testigo) > 0) {
            resultado = 1;
        }
    } catch (const std::exception&) {
        detenida();
    }
    if (enTransaccion) {
        if (testigo != nullptr && agregadas.filas > 0) {
            testigo->AntesDeConfirmar(antes, agregadas.primera,
                                      static_cast<std::int32_t>(agregadas.filas));
        }
        bool confirmada = false;
        try {
            db.CommitTrans();
            confirmada = true;
        } catch (const dao::Error&) {
            // Nothing of the group reached the archive: the caller must not
            // delete these rows from the host.
            detenida();
            Omitiendo([&] { db.Rollback(); });
        }
        if (confirmada && testigo != nullptr && agregadas.filas > 0) {
            testigo->Confirmada(static_cast<std::int32_t>(agregadas.filas));
        }
    }
    db.Close();
    return resultado;
}

void CrearBaseHistorico(const std::string& ruta) {
    // The archive is built under a provisional name and takes its own name
    // only once its tables exist and are on the disk, so that a run killed
    // half-way never leaves an archive without tables behind; until then
    // nothing of it needs a journal on the disk.
    const std::string provisional = ruta + ".nueva";
    for (const char* resto : {"", "-wal", "-shm", "-journal"}) {
        // What a killed run left of its provisional archive, journal included:
        // a stale journal must never be replayed into the new file.
        std::error_code ignorado;
        std::filesystem::remove(provisional + resto, ignorado);
    }
    dao::Database db = Motor().CreateDatabase(provisional, kIdiomaGeneral, kFormatoJet4,
                                              dao::Journal::Provisional);
    std::string fallo;
    db.BeginTrans();  // one write of the new file for all its tables
    try {
        CrearTablaCabecera(db);
        CrearTablaTickets(db);
        CrearTablasTotales(db);
        CrearTablaGtInfVen(db);
        CrearTablaGthora(db);
        if (Variables().ConVacuno) {
            CrearTablaGTVacuno(db);
        }
        CrearTablaCliente(db);
    } catch (const dao::Error& error) {
        fallo = error.description();
    }
    db.CommitTrans();  // the tables built before a failure stay
    db.Close();
    Variables().Progreso.AtenderMientras([&] { platform::FlushToDisk(provisional); });
    std::filesystem::rename(provisional, ruta);
    if (!fallo.empty()) {
        MensajeCritico(fallo);
    }
}

void CrearTablaCabecera(dao::Database& db) {
    CrearTabla(db, kTablaCabecera);
}
void CrearTablaTickets(dao::Database& db) {
    CrearTabla(db, kTablaTickets);
}

void CrearTablasTotales(dao::Database& db) {
    // gtsecs gets its fields without any handling; from then on every failing
    // action is skipped.
    dao::TableDef td = db.CreateTableDef(std::string(kTablaGtsecs.nombre));
    AgregarCampos(td, kTablaGtsecs, false);
    Omitiendo([&] { TerminarTabla(db, td, kTablaGtsecs); });
    CrearTablaOmitiendoFallos(db, kTablaGtvend);
    CrearTablaOmitiendoFallos(db, kTablaGtarti);
}

void CrearTablaGtInfVen(dao::Database& db) {
    CrearTabla(db, kTablaGtInfVen);
}
void CrearTablaGthora(dao::Database& db) {
    CrearTabla(db, kTablaGthora);
}
void CrearTablaGTVacuno(dao::Database& db) {
    CrearTabla(db, kTablaGTVacuno);
}
void CrearTablaCliente(dao::Database& db) {
    CrearTabla(db, kTablaCliente);
}

}  // namespace archiver
