#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "dbaccess/dao.h"
#include "tests/support/TempDir.h"

namespace dao {
// Failed checks show values as text rather than as bytes.
inline void PrintTo(const Value& v, std::ostream* os) {
    *os << (v.isNull() ? std::string("Null") : "'" + v.asText() + "'");
}
}  // namespace dao

namespace dbtest {

inline constexpr const char* kGeneralLocale = ";LANGID=0x0409;CP=1252;COUNTRY=0";

// The error number an action raises, 0 when it raises none.
inline int ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const dao::Error& e) {
        return e.number();
    }
    return 0;
}

struct Field {
    std::string name;
    dao::FieldType type;
    int size = 0;
    bool allowEmpty = true;
    bool required = false;
};

// A fresh database file in a temporary folder.
class DbTest : public ::testing::Test {
  protected:
    void SetUp() override { db = engine.CreateDatabase(path(), kGeneralLocale, 64); }

    std::string path() const { return (dir / "test.mdb").string(); }

    void CreateTable(const std::string& name, const std::vector<Field>& fields) {
        dao::TableDef def = db.CreateTableDef(name);
        for (const auto& f : fields) {
            dao::FieldDef& field = def.CreateField(f.name, f.type, f.size);
            field.AllowZeroLength = f.allowEmpty;
            field.Required = f.required;
            def.Fields.Append(field);
        }
        db.TableDefs().Append(def);
    }

    // Adds one row through a recordset over the table.
    void AddRow(const std::string& table,
                const std::vector<std::pair<std::string, dao::Value>>& values) {
        dao::Recordset rs = db.OpenRecordset("select * from " + table);
        rs.AddNew();
        for (const auto& [name, value] : values) {
            rs.Fields(name) = value;
        }
        rs.Update();
    }

    testsupport::TempDir dir;
    dao::DBEngine engine;
    dao::Database db;
};

}  // namespace dbtest
