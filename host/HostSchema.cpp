/*
 * Builds the host database's table definitions from the compact text specs in kTables, and creates
 * a new database that holds them. HostTables splits each table's column string on blanks and
 * passes each column to AddColumns. AddColumns picks the field type by the type's first letter
 * from kTypeCodes and expands any {a-b} range through ExpandName. HostTables then builds one index
 * for each blank-separated entry through IndexOf. CreateHostDatabase appends every definition
 * inside one transaction and commits it before closing.
 */
#include "host/HostSchema.h"

#include <cstdlib>
#include <sstream>

namespace host {

namespace {

// One table per entry. Columns are "name:type", blank-separated, where the
// type is B (Boolean), I (16-bit), L (32-bit), D (double), T (date and time),
// S<n> (text of n characters) or M (long text). Numbers default to 0 and
// Booleans to False; a "?" after the type leaves the column without a
// default (Null in a new row). "name{a-b}" stands for the names with the
// numbers a to b. Text columns accept the empty string.
struct TableSpec {
    // The table's name, which is also the prefix of its index names.
    const char* name;
    // Read with operator>>, so any run of whitespace separates two columns.
    const char* columns;
    const char* indexes;  // look-up indexes: a column, or columns joined by "+"
};

// Tables are defined and appended in the order of these entries.
constexpr TableSpec kTables[] = {
    {"articulo",
     "codigo:L plu:L codi_ident:L secc_maqui:I codi_sub:L codi_Fam:L borrado:B balenv:B onkey:B "
     "PRC3:D tipo_iva:I pref:L etq:L grupo_conserv:L fcb:I ning:I tip_letx:I prc100g:B "
     "imagen:S255 posicion:L art_cb:S50 precio:D Euros:D Caducidad:L tara:L tara_envasado:L "
     "codi_pes:S1 des_plu{0-9}:S50 des_plux:S50 des_plu{11-20}:S50 tip_let{0-9}:L lmix:B poid:I "
     "usatramos:B tar{1-10}:D tran_en:S10 tran_el:S10 tran_ep:S60 tran_plu:S10 tran_pluKT70:S10 "
     "tran_textoel:S10 tran_texto:S10 tran_textokt70:S10 tran_tx1:S10 tran_tx1KT70:S10 "
     "tran_cb:S10 tran_cbkt70:S10",
     "codigo plu codi_ident secc_maqui"},
    {"seccion",
     "codi_ident:I secc_maqui:I borrado:B multiple:I enviardatos:S10 tran_sec:S10 tran_secKT70:S10",
     "codi_ident secc_maqui"},
    {"tramos",
     "codigo:L borrado:B tramo1:D tramo2:D euros1:D precio1:D euros2:D precio2:D tran_tramo:S10",
     "codigo"},
    {"teclas",
     "codi_tec:I codi_ident:I? Tabla:I numero_eqp:I? secc_maqui:I codigo:L plu:L desc_plu:S50 "
     "secc_eqp:I tran_tec:S10 tran_tecKT70:S10 borrado:B prog_tec:S10",
     "codigo codi_tec codi_ident numero_eqp"},
    {"linTxt2040", "codigo:L plu:L mostrador:L txt_{21-80}:S100 tran_txt2:S10", "codigo"},
    {"fam_code", "codi_Fam:L codi_ident:I secc_maqui:I txt_fam:S50 posicion:L imagen:S255 Index:I",
     "codi_Fam codi_ident+codi_Fam"},
    {"familias", "codi_Fam:L codi_ident:I secc_maqui:I txt_fam:S50 tran_fam:S10 Index:I borrado:B",
     "codi_Fam secc_maqui"},
    {"log",
     "Texto:S255 codi_ident:L codi_sub:L codigo:L plu:L precio:D codi_Fam:L Caducidad:L tara:L "
     "des_plu1:S50 fecha:T? tipo_ven:S1 comentario:S100",
     "codigo fecha"},
    {"rechazos",
     "codi_ident:L codi_sub:L codigo:L plu:L precio:D tipo_ven:B codi_Fam:L Caducidad:L tara:L "
     "des_plu1:S50 comentario:S100",
     "codigo"},
    {"cliente",
     "cod_cli:L nom_cli:S100 Data1:S30 Data2:S100 Data3:S25 Data4:S25 factura:I discount:D "
     "tran_cli:S10",
     "cod_cli"},
    {"tipotara", "tipo:L valor:L tran_el:S10", "tipo"},
    {"fichavacuno",
     "codigo:S10 Identificador:S20 codNacimiento:L codCrianza:L codSacrificio:L codDespiece:L "
     "codProduccion:L RSIsacrificio:S20 RSIdespiece:S20 Categoria:L Raza:L Lote:S20 Texto:S25 "
     "Edad:I Sexo:S1 Peso:D Fecha_Sac:T? Fecha_Nac:T? Fecha_Des:T? tranficha:S10",
     "codigo"},
    {"vendedor",
     "tienda:I tec_vend:I codi_ident:I secc_maqui:I ident_vend:I codi_vend:I nombre:S30 "
     "prog_vend:S10 tran_vend:S10 borrado:B fecha:T? imagen:S255",
     "ident_vend codi_ident"},
    // Sales and totals, which the archiver moves into the monthly archives.
    {"cabecera",
     "NUME:S255 SECCION:S255 BALANZA:I VENDED:S255 NUMLIN:S255 LINCAN:S255 IMPORTE:D HORA:S255 "
     "ONOFF:S255 STPETIC:S255 CODCLI:S255 FECHA:S255 TYPTIC:S255 CODBAR:S255 RESERV1:S255 "
     "RESERV2:S255 RESERV3:S255 d_fecha:T? d_hora:T? TIPOPAGO:I cantidadEntre:D cambio:D "
     "importe_bruto:D Cobrado:B numlote:S255 abonado:B ticketabono:L ticketorigen:L abono:B "
     "descuento:D base{0-4}:D por{0-4}:D imp{0-4}:D factura:S25",
     "d_fecha"},
    {"tickets",
     "DATE:S255 HOUR:S255 NUMBAL:I VENDOR:S255 NUME:S255 NUMLIN:S255 SECC:S255 PLU:S255 CODE:S255 "
     "ITEM:S255 VAR:S255 PRICE:D AMOUNT:D WEIGHT:D UNITS:D STPETIC:S255 CODI_PES:S255 LINCAN:S255 "
     "IVA:I TYPTIC:S255 RESERV1:S255 RESERV2:S255 RESERV3:S255 TIPOPAGO:I d_fecha:T? d_hora:T? "
     "numlote:S255 cliente:D DPT:S4 importe_bruto:D factura:S25 porcentaje:D clienteT:S15",
     "d_fecha"},
    {"gthora",
     "FECHA:T? HORA:S255 SECCION:L EQUIPO:L VENDEDOR:L TIQUET:L OPERACIONES:L OPERACIONES_CAN:L "
     "OPERACIONES_NEG:L IMPORTE:D IMPORTE_CAN:D IMPORTE_NEG:D PESO:D PESO_CAN:D PESO_NEG:D "
     "UNIDADES:L UNIDADES_CAN:L UNIDADES_NEG:L",
     "FECHA"},
    {"gtsecs",
     "Modo:I fecha:T? codi_ident:I codi_sub:I codi_fam:I tiquets:I operacion:D peso:D unidades:D "
     "pesetas:D secc_maqui:I txt_fam:S30 txt_sub:S30",
     "fecha"},
    {"gtvend",
     "Modo:I fecha:T? codi_ident:I ident_vend:I nombre:S255 supertot:D totcance:D total:D "
     "tiquets:D "
     "operacion:D peso:D cancela:D tiempo:D unidad:D pesetas:D desembolso:D reembolso:D "
     "impor_neg:D "
     "credito:D secc_maqui:I",
     "fecha ident_vend"},
    {"gtarti",
     "Modo:I fecha:T? plu:I des_plu1:S255 codi_ident:I codi_sub:I codi_fam:I codigo:D precio:D "
     "unidades:D peso:D pesetas:D tara:I caducidad:I operacion:D tipo_iva:D modificado:B "
     "secc_maqui:I txt_fam:S30 txt_sub:S30",
     "fecha codigo"},
    {"gtInfVen",
     "ident_vend:L codi_ident:L secc_maqui:L imporCod:D operCod:D imporDir:D operDir:D imporCan:D "
     "operCan:D imporNeg:D operNeg:D modo:L fecha:T?",
     "fecha ident_vend"},
    {"GTVacuno",
     "Ficha:D LNumOperaciones:D LNumUnidades:D LImporte:D LPeso:D VNumOperaciones:D VNumUnidades:D "
     "VImporte:D VPeso:D Bloqueo:B Total:B Fecha:T?",
     "Fecha"},
};

// One type letter: the DAO field type it makes, and the default given to its columns unless they
// are marked "?".
struct TypeCode {
    char code;
    dao::FieldType type;
    dao::Value defaultValue;
};

const TypeCode kTypeCodes[] = {
    {'B', dao::FieldType::Boolean, dao::Value(false)},
    {'I', dao::FieldType::Integer, dao::Value(std::int16_t{0})},
    {'L', dao::FieldType::Long, dao::Value(std::int32_t{0})},
    {'D', dao::FieldType::Double, dao::Value(0.0)},
    {'T', dao::FieldType::Date, dao::Value()},
    {'S', dao::FieldType::Text, dao::Value()},
    {'M', dao::FieldType::Memo, dao::Value()},
};

// "txt_{21-80}" gives txt_21 to txt_80; a name without braces gives itself.
std::vector<std::string> ExpandName(const std::string& name) {
    // Only the first brace pair in the name is expanded.
    const std::size_t open = name.find('{');
    if (open == std::string::npos) {
        return {name};
    }
    const std::size_t dash = name.find('-', open);
    const std::size_t close = name.find('}', open);
    // atoi stops at the first non-digit, so "{21-80}" gives 21 from after the brace and 80 from
    // after the dash. The range is inclusive, so it makes 60 names.
    const int first = std::atoi(name.c_str() + open + 1);
    const int last = std::atoi(name.c_str() + dash + 1);
    std::vector<std::string> names;
    // A range whose first number is above its last yields no names, so that column adds no field.
    for (int n = first; n <= last; ++n) {
        // Any text after the closing brace is kept as a suffix on every name.
        names.push_back(name.substr(0, open) + std::to_string(n) + name.substr(close + 1));
    }
    return names;
}

void AddColumns(dao::TableDef& def, const std::string& column) {
    // The column splits at the first colon: "des_plu{0-9}:S50" gives the name "des_plu{0-9}" and
    // the type "S50".
    const std::size_t colon = column.find(':');
    const std::string type = column.substr(colon + 1);
    for (const TypeCode& t : kTypeCodes) {
        // Only the type's first character picks the row, so "S50" matches 'S'.
        if (t.code != type.front()) {
            continue;
        }
        for (const std::string& name : ExpandName(column.substr(0, colon))) {
            dao::FieldDef& f = def.CreateField(
                name, t.type, t.type == dao::FieldType::Text ? std::atoi(type.c_str() + 1) : 0);
            // This is set on every field, whatever its type.
            f.AllowZeroLength = true;
            // The "?" is tested as the last character, so "T?" leaves a date field without a
            // default.
            if (type.back() != '?') {
                f.DefaultValue = t.defaultValue;
            }
            // Each expanded name becomes its own field, with the same type and default.
            def.Fields.Append(f);
        }
        // Returning after the first matching row means that reaching the throw below means no type
        // letter matched.
        return;
    }
    throw dao::Error::Of(dao::err::InvalidArgument, "column type of " + column);
}

// "a+b" is one index over the columns a and b, named after the table and them.
dao::IndexDef IndexOf(dao::TableDef& def, const std::string& table, const std::string& index) {
    std::vector<std::string> columns;
    // "codi_ident+codi_Fam" on fam_code gives the index fam_code_codi_ident_codi_Fam over both
    // columns, in that order.
    std::string name = table;
    std::istringstream parts(index);
    for (std::string column; std::getline(parts, column, '+');) {
        columns.push_back(column);
        name += "_" + column;
    }
    return def.CreateIndex(name, columns);
}

}  // namespace

std::vector<dao::TableDef> HostTables(dao::Database& db) {
    std::vector<dao::TableDef> defs;
    for (const TableSpec& table : kTables) {
        dao::TableDef def = db.CreateTableDef(table.name);
        std::istringstream columns(table.columns);
        for (std::string column; columns >> column;) {
            AddColumns(def, column);
        }
        std::istringstream indexes(table.indexes);
        // Indexes are built only after all of the table's columns are in place.
        for (std::string index; indexes >> index;) {
            def.Indexes.Append(IndexOf(def, table.name, index));
        }
        defs.push_back(def);
    }
    return defs;
}

void CreateHostDatabase(const std::string& path) {
    dao::DBEngine engine;
    // The connect string sets LANGID 0x0409 (US English) and code page 1252 for the new file.
    dao::Database db = engine.CreateDatabase(path, ";LANGID=0x0409;CP=1252;COUNTRY=0", 64);
    // All table definitions are appended within one transaction, which is committed before the
    // database is closed.
    db.BeginTrans();
    for (const dao::TableDef& def : HostTables(db)) {
        db.TableDefs().Append(def);
    }
    db.CommitTrans();
    db.Close();
}

}  // namespace host
