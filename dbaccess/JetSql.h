#pragma once

// Translation of the Jet SQL dialect the system writes into SQLite's:
// date literals #mm/dd/yyyy#, true/false (-1/0), isnull(x), "text"
// literals, [bracketed] names, keywords of SQLite used as column names
// (index). A construct without a translation is an error (3075 or 3085),
// never a different query: text concatenation ("&", and "+", which the
// dialect also uses on texts) among them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dbaccess/dao.h"

namespace dao::jet {

// A translated text and the values its "?" stand for, in order.
struct Translation {
    std::string sql;
    std::vector<Value> params;
};

// A select, with its parts when it reads plain columns of one table.
struct Select {
    Translation whole;
    bool singleTable = false;
    std::string table;
    std::vector<std::string> columns;  // empty: every column
    std::string where;                 // translated; empty when none
    std::string orderBy;               // translated; empty when none
};

// The caller's parameters go into the "?" of the text in order; with
// `literalsAsParameters` the literals of the text become parameters too, so
// that texts that differ only in their constants share one prepared
// statement.
Select TranslateSelect(std::string_view text, const std::vector<Value>& params);
Translation TranslateExpression(std::string_view text, const std::vector<Value>& params,
                                bool literalsAsParameters);
Translation TranslateStatement(std::string_view text, const std::vector<Value>& params);

// ALTER TABLE t ALTER COLUMN c TYPE(n)
struct AlterColumn {
    std::string table;
    FieldDef field;
};
std::optional<AlterColumn> ParseAlterColumn(std::string_view text);

// Reads a Jet date literal's inside ("03/05/2024", "3/5/2024 10:30:00").
std::optional<platform::DateTime> ParseDateLiteral(std::string_view text);

}  // namespace dao::jet
