// The translator of the database dialect on any text: a translation or an
// error of the engine, and a translation is one statement that SQLite reads
// whole (nothing of the text can add a statement of its own).

#include <sqlite3.h>

#include <cstdlib>
#include <string>

#include "dbaccess/JetSql.h"
#include "fuzz/FuzzSupport.h"

namespace {

sqlite3* BaseVacia() {
    static sqlite3* db = [] {
        sqlite3* abierta = nullptr;
        sqlite3_open(":memory:", &abierta);
        sqlite3_exec(abierta, "CREATE TABLE t (a, b, c, [index])", nullptr, nullptr, nullptr);
        return abierta;
    }();
    return db;
}

// A translation SQLite can read must be one statement with nothing after it.
void ComprobarSentencia(const std::string& sql) {
    sqlite3_stmt* sentencia = nullptr;
    const char* resto = nullptr;
    if (sqlite3_prepare_v2(BaseVacia(), sql.c_str(), -1, &sentencia, &resto) == SQLITE_OK &&
        resto != nullptr) {
        for (; *resto != '\0'; ++resto) {
            if (*resto != ' ' && *resto != ';') {
                std::abort();
            }
        }
    }
    sqlite3_finalize(sentencia);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view texto = fuzz::Texto(data, size);
    const std::vector<dao::Value> parametros{dao::Value(std::int32_t{1}), dao::Value("x")};
    try {
        ComprobarSentencia(dao::jet::TranslateSelect(texto, {}).whole.sql);
    } catch (const dao::Error&) {
    }
    try {
        ComprobarSentencia(dao::jet::TranslateStatement(texto, parametros).sql);
    } catch (const dao::Error&) {
    }
    try {
        ComprobarSentencia("SELECT 1 FROM t WHERE (" +
                           dao::jet::TranslateExpression(texto, {}, true).sql + ")");
    } catch (const dao::Error&) {
    }
    try {
        dao::jet::ParseAlterColumn(texto);
    } catch (const dao::Error&) {
    }
    dao::jet::ParseDateLiteral(texto);
    return 0;
}
