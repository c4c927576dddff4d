// Writing a value converts it to the column's type, or fails naming the
// column; reading gives the column's type back.

#include <cstdint>
#include <optional>

#include "tests/dbaccess/DbFixture.h"

namespace {

using dao::FieldType;
using dao::Value;
using platform::DateTime;

// One assignment to a conv column: either it succeeds and a later read returns read, or it throws
// error naming the column; error 0 means success.
struct Case {
    const char* column;
    Value written;
    Value read;     // what a fresh read gives back
    int error = 0;  // or the error the assignment raises
};

// Makes the 16-bit type explicit, so a case given I16 builds its Value from an int16_t rather than
// from an int.
std::int16_t I16(int v) {
    return static_cast<std::int16_t>(v);
}

// Written to text, kMidnight gives only the date and kMorning the date and time, as the s cases
// show.
const DateTime kMidnight{2024, 3, 5, 0, 0, 0};
const DateTime kMorning{2024, 3, 5, 10, 30, 0};

// Doubles and numeric text round half to even into integer columns: 2.5 gives 2, 3.5 gives 4, and
// "12.5" gives 12. true reads as -1 in an integer and as True in text, and 1250.0 prints as 1250.
// Text length counts characters, so twenty ñ fit in s even though they take more bytes. Null is
// kept in nullable columns but refused by r.
const Case kCases[] = {
    // Boolean
    {"b", true, true},
    {"b", I16(0), false},
    {"b", std::int32_t{5}, true},
    {"b", "True", true},
    {"b", "fALSE", false},
    {"b", " 1 ", true},
    {"b", "0", false},
    {"b", "yes", {}, dao::err::DataTypeConversion},
    {"b", Value(), Value()},
    // 16-bit
    {"i", std::int32_t{32767}, I16(32767)},
    {"i", std::int32_t{32768}, {}, dao::err::NumericOverflow},
    {"i", -32768.4, I16(-32768)},
    {"i", 2.5, I16(2)},
    {"i", 3.5, I16(4)},
    {"i", " 12 ", I16(12)},
    {"i", "12.5", I16(12)},
    {"i", "abc", {}, dao::err::DataTypeConversion},
    {"i", "", {}, dao::err::DataTypeConversion},
    {"i", true, I16(-1)},
    // 32-bit
    {"l", 2147483647.0, std::int32_t{2147483647}},
    {"l", 2147483648.0, {}, dao::err::NumericOverflow},
    {"l", "-2147483649", {}, dao::err::NumericOverflow},
    {"l", "1e3", std::int32_t{1000}},
    {"l", I16(-7), std::int32_t{-7}},
    // Double
    {"d", "12.5", 12.5},
    {"d", I16(3), 3.0},
    {"d", false, 0.0},
    {"d", "1,5", {}, dao::err::DataTypeConversion},
    // Date
    {"dt", kMorning, kMorning},
    {"dt", "05/03/2024", kMidnight},
    {"dt", "05/03/2024 10:30:00", kMorning},
    {"dt", "2024-03-05 10:30:00", kMorning},
    {"dt", DateTime{100, 1, 1, 0, 0, 0}, DateTime{100, 1, 1, 0, 0, 0}},
    {"dt", DateTime{9999, 12, 31, 23, 59, 59}, DateTime{9999, 12, 31, 23, 59, 59}},
    {"dt", "31/02/2024", {}, dao::err::DataTypeConversion},
    {"dt", "March 5", {}, dao::err::DataTypeConversion},
    // Text of 20 characters, empty text allowed
    {"s", kMidnight, "05/03/2024"},
    {"s", kMorning, "05/03/2024 10:30:00"},
    {"s", 12.5, "12.5"},
    {"s", 1250.0, "1250"},
    {"s", std::int32_t{-3}, "-3"},
    {"s", true, "True"},
    {"s", false, "False"},
    {"s", "", ""},
    {"s", "ññññññññññññññññññññ", "ññññññññññññññññññññ"},
    {"s", "123456789012345678901", {}, dao::err::FieldTooSmall},
    // Text of 5 characters refusing the empty text
    {"ne", "abc", "abc"},
    {"ne", "", {}, dao::err::ZeroLengthString},
    {"ne", "abcdef", {}, dao::err::FieldTooSmall},
    {"ne", Value(), Value()},
    // Long text, required 32-bit
    {"m", std::string(300, 'x'), std::string(300, 'x')},
    {"r", Value(), {}, dao::err::NullInRequired},
};

// Each case names one of these columns; per the cases, ne refuses empty text and r refuses Null.
class ConversionTest : public dbtest::DbTest {
  protected:
    void SetUp() override {
        DbTest::SetUp();
        CreateTable("conv", {{"b", FieldType::Boolean},
                             {"i", FieldType::Integer},
                             {"l", FieldType::Long},
                             {"d", FieldType::Double},
                             {"dt", FieldType::Date},
                             {"s", FieldType::Text, 20},
                             {"ne", FieldType::Text, 5, false},
                             {"m", FieldType::Memo},
                             {"r", FieldType::Long, 0, true, true}});
    }
};

// For each case a new row is added, the case's value assigned, and the row saved whether or not
// the assignment threw.
TEST_F(ConversionTest, WritesConvertToTheColumnTypeOrFailAtTheAssignment) {
    // A value assigned from a variable, and one handed over (moved).
    for (const bool moved : {false, true}) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(c.column) + " <- " + Value(c.written).asText() +
                         (moved ? " (moved)" : ""));
            // Emptying the table leaves the row added below as the only one, so the read-back sees
            // just that row.
            db.Execute("delete from conv");
            dao::Recordset rs = db.OpenRecordset("select * from conv");
            rs.AddNew();
            // r refuses Null, so it is filled first to let Update run in every case; in r's own
            // case the failed Null assignment leaves this 1 in place, which is why the catch check
            // allows r to be non-Null.
            rs.Fields("r") = std::int32_t{1};
            try {
                if (moved) {
                    rs.Fields(c.column) = Value(c.written);
                } else {
                    rs.Fields(c.column) = c.written;
                }
                EXPECT_EQ(c.error, 0);
            } catch (const dao::Error& e) {
                EXPECT_EQ(e.number(), c.error);
                EXPECT_EQ(e.field(), c.column);
                // The field keeps its former value and the row can still be saved.
                EXPECT_TRUE(rs.Fields(c.column).value().isNull() || std::string(c.column) == "r");
            }
            rs.Update();
            rs.Close();
            if (c.error == 0) {
                dao::Recordset back = db.OpenRecordset("select * from conv");
                // A new recordset reads the stored row, so the check is on what the column kept,
                // not on what was assigned.
                EXPECT_EQ(back.Get(c.column), c.read);
            }
        }
    }
}

// On read, true gives -1 and 2.5 rounds half to even to 2; Null gives empty text but raises
// InvalidUseOfNull as a number.
TEST_F(ConversionTest, ReadingConvertsIntoVariablesOfAnotherType) {
    EXPECT_EQ(Value(true).asInt16(), -1);
    EXPECT_EQ(Value("12.5").asDouble(), 12.5);
    EXPECT_EQ(Value(2.5).asInt32(), 2);
    EXPECT_EQ(Value(1250.0).asText(), "1250");
    EXPECT_EQ(Value().asText(), "");
    EXPECT_EQ(Value(kMorning).asText(), "05/03/2024 10:30:00");
    EXPECT_EQ(dbtest::ErrorOf([] { (void)Value().asInt32(); }), dao::err::InvalidUseOfNull);
    EXPECT_EQ(dbtest::ErrorOf([] { (void)Value("x").asDouble(); }), dao::err::DataTypeConversion);
}

}  // namespace
