// The stored date form told from other text, a dynaset that hands a column's
// values from the reading of its keys, deletion by keys in any order, and the
// engine's calls while a long statement runs.

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "dbaccess/Storage.h"
#include "dbaccess/dao.h"
#include "tests/dbaccess/DbFixture.h"

namespace {

TEST(StoredDate, OnlyTheStoredFormOfAPossibleDate) {
    for (const char* text : {"2024-02-29 23:59:59", "0001-01-01 00:00:00", "9999-12-31 23:59:59",
                             "2000-01-01 00:00:00"}) {
        EXPECT_TRUE(dao::IsStoredDateText(text)) << text;
    }
    for (const char* text : {"2023-02-29 00:00:00", "2024-13-01 00:00:00", "2024-00-10 00:00:00",
                             "2024-01-32 00:00:00", "2024-01-01 24:00:00", "2024-01-01 00:60:00",
                             "2024-01-01 00:00:60", "2024-01-01 00:00:0", "2024-01-01 00:00:000",
                             "2024-01-01T00:00:00", "2024/01/01 00:00:00", "", "31/12/2023"}) {
        EXPECT_FALSE(dao::IsStoredDateText(text)) << text;
    }
    // Each place holding what borders its own characters, or a byte of a
    // longer character.
    const std::string good = "2024-02-29 23:59:59";
    for (std::size_t at = 0; at < good.size(); ++at) {
        for (const char other : {'/', ':', '-', ' ', 'a', '\x80', '\xB0', '\xF0', '\x00'}) {
            if (other == good[at]) {
                continue;
            }
            std::string text = good;
            text[at] = other;
            EXPECT_FALSE(dao::IsStoredDateText(text)) << at << " " << int(other);
        }
    }
}

class ValuesWithTheKeys : public dbtest::DbTest {
  protected:
    void SetUp() override {
        DbTest::SetUp();
        CreateTable("t", {{"name", dao::FieldType::Text, 10}, {"d", dao::FieldType::Date}});
        Add("b", platform::DateTime{2024, 1, 2, 0, 0, 0});
        Add("a", platform::DateTime{2024, 1, 1, 0, 0, 0});
        Add("c", std::nullopt);
    }

    void Add(const char* name, std::optional<platform::DateTime> date) {
        dao::Recordset add = db.OpenRecordset("SELECT * FROM t");
        add.AddNew();
        add.Fields("name") = name;
        if (date) {
            add.Fields("d") = *date;
        }
        add.Update();
    }
};

TEST_F(ValuesWithTheKeys, EachRowsValueInTheRecordsetsOrder) {
    std::vector<std::string> dates;
    dao::Recordset rs = db.OpenRecordset(
        "SELECT * FROM t WHERE name <> 'x' ORDER BY name", {}, "D",
        [&](const dao::Value& v) { dates.push_back(v.isNull() ? "Null" : v.asText()); });
    EXPECT_EQ(dates, (std::vector<std::string>{"01/01/2024", "02/01/2024", "Null"}));
    EXPECT_EQ(rs.RecordCount(), 3);
    EXPECT_EQ(rs.Get("name").asText(), "a");
    const auto each = [](const dao::Value&) {};
    EXPECT_EQ(dbtest::ErrorOf([&] { db.OpenRecordset("SELECT * FROM t", {}, "nada", each); }),
              dao::err::ItemNotFound);
    EXPECT_EQ(
        dbtest::ErrorOf([&] { db.OpenRecordset("SELECT count(*) FROM t", {}, "name", each); }),
        dao::err::NotSupported);
}

// Keys far apart, in any order and repeated, delete the rows they name; the
// keys of every row, one of them gone, empty the table.
TEST_F(ValuesWithTheKeys, DeletionByKeysSpreadWideOrNamingEveryRow) {
    std::vector<std::int64_t> keys;
    for (dao::Recordset rs = db.OpenRecordset("SELECT * FROM t ORDER BY name"); !rs.IsEOF();
         rs.MoveNext()) {
        keys.push_back(rs.RowKey());
    }
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(db.DeleteKeys("t", {std::int64_t{1} << 50, keys[2], keys[0], keys[2],
                                  std::numeric_limits<std::int64_t>::min()}),
              2);
    EXPECT_EQ(db.OpenRecordset("SELECT * FROM t").Get("name").asText(), "b");
    EXPECT_EQ(db.DeleteKeys("t", {keys[1] + 1, keys[1], keys[1] - 1}), 1);
    EXPECT_EQ(db.OpenRecordset("SELECT count(*) FROM t").Get(0).asInt32(), 0);
}

// The calls come while a statement runs, for databases open and opened
// later; one that throws leaves the statement to go on; none once ended.
TEST_F(ValuesWithTheKeys, TheEngineCallsWhileAStatementRuns) {
    const std::string count =
        "SELECT count(*) FROM t AS a, t AS b, t AS c, t AS d, t AS e, t AS f, t AS g, t AS h";
    int calls = 0;
    engine.WhileWorking(
        [&calls] {
            if (++calls % 2 == 0) {
                throw std::runtime_error("dropped");
            }
        },
        100);
    EXPECT_EQ(db.OpenRecordset(count).Get(0).asInt32(), 6561);
    EXPECT_GT(calls, 10);
    dao::Database other = engine.OpenDatabase(path());
    const int before = calls;
    other.OpenRecordset(count);
    EXPECT_GT(calls, before + 10);
    engine.WhileWorking(nullptr);
    const int ended = calls;
    other.OpenRecordset(count);
    db.OpenRecordset(count);
    EXPECT_EQ(calls, ended);
}

}  // namespace
