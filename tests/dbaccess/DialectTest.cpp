// The Jet dialect the system writes runs on SQLite with its meaning; what
// cannot be translated is an error, never another query.

#include "tests/dbaccess/DbFixture.h"

namespace {

using dao::FieldType;
using dao::Value;
using platform::DateTime;

// Builds Familias with four rows chosen to split each construct under test: false and true flags,
// two dates on 5 March (midnight and 10:30), Null and non-Null numero_eqp, and the text "dos"
// twice. Tables and fields are created in one letter case and filled in another, so setup already
// relies on names matching case aside.
class DialectTest : public dbtest::DbTest {
  protected:
    void SetUp() override {
        DbTest::SetUp();
        CreateTable("Familias", {{"codi_Fam", FieldType::Long},
                                 {"txt_fam", FieldType::Text, 20},
                                 {"borrado", FieldType::Boolean},
                                 {"FECHA", FieldType::Date},
                                 {"Index", FieldType::Integer},
                                 {"numero_eqp", FieldType::Integer}});
        // equipment is a Value rather than an int so rows 1 and 3 can hold Null.
        struct Row {
            int code;
            const char* text;
            bool deleted;
            DateTime date;
            int index;
            Value equipment;
        };
        // Worked example: row 2 at 10:30 on 5 March lies after #03/05/2024#, which is midnight, so
        // a bound of <= #03/05/2024# keeps rows 1 and 4 only; index 9 of row 4 is the largest
        // among the rows not marked borrado.
        const Row rows[] = {
            {1, "uno", false, {2024, 3, 5, 0, 0, 0}, 1, Value()},
            {2, "dos", true, {2024, 3, 5, 10, 30, 0}, 2, Value(std::int16_t{7})},
            {3, "tres", false, {2024, 3, 6, 0, 0, 0}, 3, Value()},
            {4, "dos", false, {1999, 12, 31, 0, 0, 0}, 9, Value(std::int16_t{0})},
        };
        for (const Row& r : rows) {
            AddRow("familias", {{"codi_fam", r.code},
                                {"txt_fam", r.text},
                                {"borrado", r.deleted},
                                {"fecha", r.date},
                                {"index", std::int16_t(r.index)},
                                {"numero_eqp", r.equipment}});
        }
    }

    // Runs sql with params bound and collects column 0 of every row as an int, in the recordset's
    // order; for select * that column is codi_Fam, the first field created.
    std::vector<int> Codes(const std::string& sql, const std::vector<Value>& params = {}) {
        dao::Recordset rs = db.OpenRecordset(sql, params);
        std::vector<int> codes;
        for (; !rs.IsEOF(); rs.MoveNext()) {
            codes.push_back(rs.Get(0).asInt32());
        }
        return codes;
    }
};

// Date literals read month first: #03/05/2024# is 5 March at midnight, so the first range excludes
// row 2 at 10:30 and the second, ending 6 March, includes it. -1 selects the same row as true,
// double quotes delimit text, text compares case aside, 0003 equals 3, a trailing semicolon is
// accepted and a bare table name opens every row.
TEST_F(DialectTest, JetTextsSelectWhatTheyMean) {
    struct Case {
        const char* sql;
        std::vector<int> codes;
    };
    const Case cases[] = {
        {"select * from familias where borrado=false", {1, 3, 4}},
        {"select * from familias where borrado=true", {2}},
        {"select * from familias where borrado=-1", {2}},
        {"SELECT * FROM familias WHERE FECHA >= #01/01/2000# AND FECHA <= #03/05/2024# ORDER BY "
         "FECHA",
         {1}},
        {"SELECT * FROM familias WHERE FECHA>= #03/05/2024# AND FECHA<= #03/06/2024# ORDER BY "
         "FECHA",
         {1, 2, 3}},
        {"select * from familias where fecha > #3/5/2024 10:00:00#", {2, 3}},
        {"select * from familias where isnull(numero_eqp)", {1, 3}},
        {"select * from familias where not isnull(numero_eqp) and borrado=false", {4}},
        {"select codi_fam from familias where index = 2", {2}},
        {"select codi_fam from familias where [Index] > 2 order by index desc", {4, 3}},
        {"select * from FAMILIAS where TXT_FAM <> 'dos'", {1, 3}},
        {"select * from familias where txt_fam = \"DOS\" order by codi_fam", {2, 4}},
        {"select * from familias where codi_fam=0003", {3}},
        {"select codi_fam from familias where codi_fam in (1, 4);", {1, 4}},
        {"familias", {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        // Labels any failure with its SQL text, since one test runs every case.
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(Codes(c.sql), c.codes);
    }
}

// max(index) over rows 1, 3 and 4 gives 9; over no rows it gives Null rather than 0.
TEST_F(DialectTest, AggregatesAndDistinct) {
    EXPECT_EQ(db.OpenRecordset("select max(index) from familias where borrado=false").Get(0),
              Value(9));
    EXPECT_TRUE(
        db.OpenRecordset("select max(index) from familias where codi_fam=99").Get(0).isNull());
    dao::Recordset d =
        db.OpenRecordset("select distinct(txt_fam),borrado from familias order by txt_fam");
    // MoveLast visits every row before RecordCount is read; DISTINCT applies to the whole select
    // list, not only the parenthesised column.
    d.MoveLast();
    EXPECT_EQ(d.RecordCount(), 4);  // ("dos", true) and ("dos", false) differ
    // Rows 1 and 4 qualify; row 2 is later on the same day.
    EXPECT_EQ(db.OpenRecordset("select count(*) from familias where fecha <= #03/05/2024#").Get(0),
              Value(2));
    EXPECT_EQ(db.OpenRecordset("select max(fecha) from familias").Get(0),
              Value(DateTime{2024, 3, 6}));
}

// A ? value is compared as one value, so the quotes inside the second text form no condition and
// it matches nothing; the first pair selects row 4 only, and the date bound in the delete removes
// only the 1999 row.
TEST_F(DialectTest, ParametersAreBoundNeverPasted) {
    EXPECT_EQ(Codes("select * from familias where txt_fam = ? and borrado = ?",
                    {Value("dos"), Value(false)}),
              (std::vector<int>{4}));
    EXPECT_EQ(Codes("select * from familias where txt_fam = ?", {Value("x' or 1=1 or txt_fam='")}),
              (std::vector<int>{}));
    db.Execute("delete from familias where fecha < ?", {Value(DateTime{2000, 1, 1})});
    EXPECT_EQ(Codes("select * from familias"), (std::vector<int>{1, 2, 3}));
}

// Each case names the error its text raises, 0 when it runs: + or & on values, iif, like with *,
// top and a second statement are refused rather than rewritten, an invalid date literal is a
// syntax error, and an unknown column is reported as TooFewParameters, as a ? with no value is.
TEST_F(DialectTest, UntranslatableTextsAreErrors) {
    struct Case {
        const char* sql;
        int error;
    };
    const Case cases[] = {
        {"select * from familias where iif(borrado, 1, 0) = 1", dao::err::UndefinedFunction},
        {"select * from familias where fecha = #13/45/2024#", dao::err::SyntaxError},
        {"select * from familias where txt_fam = 'open", dao::err::SyntaxError},
        {"select * from familias where txt_fam & 'x' = 'y'", dao::err::SyntaxError},
        {"select * from familias where txt_fam + 'x' = 'unox'", dao::err::SyntaxError},
        {"select * from familias where 'dos' = 'd' + 'os'", dao::err::SyntaxError},
        {"select * from familias where codi_fam + 1 = 2", dao::err::SyntaxError},
        {"delete from familias where txt_fam = 'uno' + ''", dao::err::SyntaxError},
        {"select * from familias where codi_fam = 1e+0", 0},
        {"select * from familias where codi_fam = 12a", dao::err::SyntaxError},
        {"select * from familias where txt_fam like 'd*'", dao::err::SyntaxError},
        {"select top 1 * from familias", dao::err::SyntaxError},
        {"select * from familias; delete from familias", dao::err::SyntaxError},
        {"select * from nosuch", dao::err::TableNotFound},
        {"select nosuch from familias", dao::err::TooFewParameters},
        {"select * from familias where codi_fam = ?", dao::err::TooFewParameters},
        {"delete from familias where codi_fam = 1", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        // Texts that begin with delete go through Execute, the rest through OpenRecordset; rfind
        // from position 0 is a prefix test.
        const bool statement = std::string(c.sql).rfind("delete", 0) == 0;
        EXPECT_EQ(dbtest::ErrorOf([&] {
                      if (statement) {
                          db.Execute(c.sql);
                      } else {
                          db.OpenRecordset(c.sql);
                      }
                  }),
                  c.error);
    }
    // Only the last case deleted anything: the failed delete with + '' removed no row, so just row
    // 1 is gone.
    EXPECT_EQ(Codes("select * from familias"), (std::vector<int>{2, 3, 4}));
    dao::Recordset rs = db.OpenRecordset("familias");
    // FindFirst criteria pass through the same translation, so + on text is refused there too.
    EXPECT_EQ(dbtest::ErrorOf([&] { rs.FindFirst("txt_fam + 'x' = 'dosx'"); }),
              dao::err::SyntaxError);
}

}  // namespace
