/*
 * Converts values between the layer's Value variant and what SQLite stores, column type by column
 * type. On the way in, ConvertForColumn coerces a value to the column's field type and fails with
 * the layer's error numbers, and ToStorage turns the result into an integer, a double or text,
 * with dates written as "YYYY-MM-DD HH:MM:SS". On the way out, ReadColumn builds a Value from the
 * storage class SQLite reports and the column's type, and it spots the stored date form with a
 * word-wise test before trying the general date parser. Declared column types map to field types
 * both ways: ColumnFromDeclaredType reads the first word, the NOTEMPTY marker and a size, and
 * ColumnDeclaration writes them back. Names are compared, hashed and quoted with ASCII case
 * folded.
 */
#include "dbaccess/Storage.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>

#include "platform/Conversion.h"
#include "platform/Format.h"
#include "platform/Utf8.h"

namespace dao {

namespace {

// Matched against the first word of the upper-cased declared type only; a first word that is not
// in the table leaves the column untyped.
struct TypeWord {
    std::string_view word;
    FieldType type;
};

// First word of a declared type to the field type it stands for.
constexpr TypeWord kTypeWords[] = {
    {"BIT", FieldType::Boolean},    {"BOOLEAN", FieldType::Boolean},
    {"YESNO", FieldType::Boolean},  {"SMALLINT", FieldType::Integer},
    {"SHORT", FieldType::Integer},  {"INTEGER", FieldType::Long},
    {"INT", FieldType::Long},       {"LONG", FieldType::Long},
    {"COUNTER", FieldType::Long},   {"DOUBLE", FieldType::Double},
    {"FLOAT", FieldType::Double},   {"REAL", FieldType::Double},
    {"NUMERIC", FieldType::Double}, {"CURRENCY", FieldType::Double},
    {"DATETIME", FieldType::Date},  {"DATE", FieldType::Date},
    {"TEXT", FieldType::Text},      {"VARCHAR", FieldType::Text},
    {"CHAR", FieldType::Text},      {"LONGTEXT", FieldType::Memo},
    {"MEMO", FieldType::Memo},
};

struct TypeName {
    FieldType type;
    std::string_view declared;
};

// The word ColumnDeclaration writes for each field type. Each of these words maps back to the same
// field type in kTypeWords, so a column declared here reads back with the type it was given.
constexpr TypeName kTypeNames[] = {
    {FieldType::Boolean, "BIT"},   {FieldType::Integer, "SMALLINT"}, {FieldType::Long, "INTEGER"},
    {FieldType::Double, "DOUBLE"}, {FieldType::Date, "DATETIME"},    {FieldType::Text, "TEXT"},
    {FieldType::Memo, "LONGTEXT"},
};

// Searched for anywhere in the upper-cased declaration. ColumnDeclaration writes it as "TEXT
// NOTEMPTY(50)", and the reader still finds both the first word TEXT and the size 50.
constexpr std::string_view kNotEmpty = "NOTEMPTY";

// All the conversion failures below pass through here, so each error carries the name of the
// column it concerns.
[[noreturn]] void Fail(int number, const Column& c) {
    throw Error::Of(number, c.name, c.name);
}

// True becomes -1, the layer's true, and a date becomes its serial number. Callers reject null
// before this, so the last step takes the value to be text; text that does not parse as a number
// gives nothing.
std::optional<double> NumberOf(const Value& v) {
    const auto& s = v.storage();
    if (const auto* b = std::get_if<bool>(&s)) {
        return *b ? -1.0 : 0.0;
    }
    if (const auto* i = std::get_if<std::int16_t>(&s)) {
        return *i;
    }
    if (const auto* i = std::get_if<std::int32_t>(&s)) {
        return *i;
    }
    if (const auto* d = std::get_if<double>(&s)) {
        return *d;
    }
    if (const auto* dt = std::get_if<platform::DateTime>(&s)) {
        return dt->toSerial();
    }
    return platform::ParseNumber(std::get<std::string>(s));
}

// "12.5" gives 12.5, while "abc" fails with the data type conversion error.
double NumberFor(const Value& v, const Column& c) {
    const auto n = NumberOf(v);
    if (!n) {
        Fail(err::DataTypeConversion, c);
    }
    return *n;
}

// A value already of the exact width is returned untouched. Anything else goes through a double
// and the platform rounding to 16 or 32 bits, and a ConversionError from that rounding becomes the
// numeric overflow error. For example, true gives -1.0 and then -1.
template <typename Int>
Int RoundedFor(const Value& v, const Column& c) {
    if (const auto* i = std::get_if<Int>(&v.storage())) {
        return *i;
    }
    const double d = NumberFor(v, c);
    try {
        if constexpr (sizeof(Int) == 2) {
            return platform::RoundInt(d);
        } else {
            return platform::RoundLng(d);
        }
    } catch (const platform::ConversionError&) {
        Fail(err::NumericOverflow, c);
    }
}

// "true" and "false" are accepted in any case and with spaces around them. Any other value counts
// as a number, so "0" gives false and "-1" gives true.
bool BooleanFor(const Value& v, const Column& c) {
    if (const auto* text = std::get_if<std::string>(&v.storage())) {
        const std::string word = platform::UpperCase(platform::Trim(*text));
        if (word == "TRUE") {
            return true;
        }
        if (word == "FALSE") {
            return false;
        }
    }
    return NumberFor(v, c) != 0.0;
}

// The serial numbers a date column takes: the days of the years 100 to
// 9999; a number beyond them is an overflow (3349).
constexpr double kMinSerial = -657434.0;
// The fraction is 86399/86400 of a day, so the last allowed moment is 23:59:59 of the last day.
constexpr double kMaxSerial = 2958465.999988426;

// Dates pass through unchanged, and text must satisfy the general parser. Numbers, booleans
// included, are treated as serials. The negated range test also sends NaN to the overflow error.
platform::DateTime DateFor(const Value& v, const Column& c) {
    const auto& s = v.storage();
    if (const auto* dt = std::get_if<platform::DateTime>(&s)) {
        return *dt;
    }
    if (const auto* text = std::get_if<std::string>(&s)) {
        const auto parsed = platform::ParseGeneralDate(*text);
        if (!parsed) {
            Fail(err::DataTypeConversion, c);
        }
        return *parsed;
    }
    const double serial = NumberFor(v, c);
    if (!(serial >= kMinSerial && serial <= kMaxSerial)) {
        Fail(err::NumericOverflow, c);
    }
    return platform::DateTime::fromSerial(serial);
}

// Booleans become "True" and "False", and dates take the general date form rather than the stored
// form. Callers reject null before this, so the last step takes the value to be text.
std::string TextOf(const Value& v) {
    const auto& s = v.storage();
    if (const auto* b = std::get_if<bool>(&s)) {
        return *b ? "True" : "False";
    }
    if (const auto* i = std::get_if<std::int16_t>(&s)) {
        return std::to_string(*i);
    }
    if (const auto* i = std::get_if<std::int32_t>(&s)) {
        return std::to_string(*i);
    }
    if (const auto* d = std::get_if<double>(&s)) {
        return platform::NumberText(*d);
    }
    if (const auto* dt = std::get_if<platform::DateTime>(&s)) {
        return platform::FormatGeneralDate(*dt);
    }
    return std::get<std::string>(s);
}

// 3315 for empty text where the column refuses it, 3163 for text longer
// than the column's size.
void CheckText(const std::string& text, const Column& c) {
    // Null values never reach here, so this test only ever sees real empty text.
    if (text.empty() && !c.allowEmpty) {
        Fail(err::ZeroLengthString, c);
    }
    // A text has no more characters than bytes: only a longer one is counted.
    const auto size = static_cast<std::size_t>(c.size);
    // Memo columns have no size limit. Take a Text(10) column and 10 two-byte characters: that is
    // 20 bytes, which is more than 10, but CharLength gives 10, which is not, so the text passes.
    if (c.type == FieldType::Text && text.size() > size && platform::CharLength(text) > size) {
        Fail(err::FieldTooSmall, c);
    }
}

// The size check runs on the converted text, so the number 123 written to a Text(2) column fails
// as too long.
std::string TextFor(const Value& v, const Column& c) {
    std::string text = TextOf(v);
    CheckText(text, c);
    return text;
}

// The text is fetched before its byte count, and the length comes from that count, so embedded NUL
// bytes are kept. A null pointer from SQLite gives empty text.
std::string ColumnText(sqlite3_stmt* stmt, int i) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
    return p != nullptr ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt, i)))
                        : std::string();
}

// A stored whole number as the narrowest of the given widths it fits.
Value WholeNumber(std::int64_t n, bool allow16) {
    // With allow16 set, 300 becomes an int16 and 40000 an int32. A value beyond 32 bits becomes a
    // double, which is exact only up to 2^53.
    if (allow16 && n >= INT16_MIN && n <= INT16_MAX) {
        return static_cast<std::int16_t>(n);
    }
    if (n >= INT32_MIN && n <= INT32_MAX) {
        return static_cast<std::int32_t>(n);
    }
    return static_cast<double>(n);
}

// The stored date form "YYYY-MM-DD HH:MM:SS" seen as three words of eight
// characters, at 0, 8 and 11 (the last two overlap): which characters are
// digits, and which separators stand where.
struct DateWord {
    std::size_t at;
    std::uint64_t digits;      // 0xFF at each digit
    std::uint64_t separators;  // the separators, 0 at each digit
};

// For "dddd-dd-" the digit places are bytes 0 to 3, 5 and 6, which gives digits
// 0x00FFFF00FFFFFFFF. The two '-' characters (0x2D) sit at bytes 4 and 7, which gives separators
// 0x2D00002D00000000.
constexpr DateWord WordOf(std::size_t at, std::string_view shape) {
    DateWord word{at, 0, 0};
    for (std::size_t i = 0; i < shape.size(); ++i) {
        if (shape[i] == 'd') {
            word.digits |= std::uint64_t{0xFF} << (8 * i);
        } else {
            word.separators |= std::uint64_t{static_cast<unsigned char>(shape[i])} << (8 * i);
        }
    }
    return word;
}

// The words start at 0, 8 and 11, so together they cover all 19 characters and never read past the
// last one. Places 11 to 15 are checked twice, and both shapes agree on them.
constexpr std::array kDateWords{WordOf(0, "dddd-dd-"), WordOf(8, "dd dd:dd"),
                                WordOf(11, "dd:dd:dd")};
constexpr std::size_t kStoredDateSize = 19;
// Multiplying a byte by this repeats it in all eight places; for example 0x30 times it gives
// 0x3030303030303030.
constexpr std::uint64_t kEveryByte = 0x0101010101010101;

// Every digit place holds "0" to "9" (high half 3, low half at most 9: adding
// 6 to it leaves its bit 4 clear) and every other place its separator.
bool WordMatches(std::uint64_t word, const DateWord& shape) {
    // Take '7' (0x37): its high half is 3, and 7+6 is 0x0D, so bit 4 stays clear and it passes.
    // Take ':' (0x3A): 0xA+6 is 0x10, which sets bit 4, so it fails. Each byte's sum is at most
    // 0x15, so no carry reaches the next byte.
    const std::uint64_t digits = word & shape.digits;
    return (word & ~shape.digits) == shape.separators &&
           (digits & (shape.digits & (0xF0 * kEveryByte))) ==
               (shape.digits & (0x30 * kEveryByte)) &&
           (((digits & (0x0F * kEveryByte)) + (shape.digits & (0x06 * kEveryByte))) &
            (shape.digits & (0x10 * kEveryByte))) == 0;
}

// True for text in the stored date form. Every date column of every row read
// passes here, so the words of the text are tested at once where the machine
// keeps its words lowest byte first, which is where they were made.
bool LooksStoredDate(std::string_view t) {
    if (t.size() != kStoredDateSize) {
        return false;
    }
    // The memcpy puts text byte i at bits 8i, which is the layout WordOf built, and it also avoids
    // an unaligned load. On other byte orders each character is checked one by one against the
    // same shape.
    if constexpr (std::endian::native == std::endian::little) {
        return std::all_of(kDateWords.begin(), kDateWords.end(), [&](const DateWord& shape) {
            std::uint64_t word = 0;
            std::memcpy(&word, t.data() + shape.at, sizeof word);
            return WordMatches(word, shape);
        });
    } else {
        constexpr std::string_view shape = "dddd-dd-dd dd:dd:dd";
        for (std::size_t i = 0; i < t.size(); ++i) {
            const bool digit = t[i] >= '0' && t[i] <= '9';
            if (shape[i] == 'd' ? !digit : t[i] != shape[i]) {
                return false;
            }
        }
        return true;
    }
}

// The date of a text in the stored form, read without the general parser;
// nothing for other text or an impossible date.
std::optional<platform::DateTime> StoredDate(std::string_view t) {
    // The year is built from the first four digits, two at a time. isValid then judges whether the
    // fields make a real date.
    if (!LooksStoredDate(t)) {
        return std::nullopt;
    }
    const auto two = [&](std::size_t at) { return (t[at] - '0') * 10 + (t[at + 1] - '0'); };
    const platform::DateTime d{two(0) * 100 + two(2), two(5), two(8), two(11), two(14), two(17)};
    if (!d.isValid()) {
        return std::nullopt;
    }
    return d;
}

// A date in the stored form "YYYY-MM-DD HH:MM:SS" read without the general
// parser; other text, or an impossible date, goes through the general parser.
std::optional<platform::DateTime> StoredOrGeneralDate(const std::string& t) {
    // Its only caller tests LooksStoredDate first. So text in the stored shape but with an
    // impossible date falls back to the general parser, and it stays text if that parser fails
    // too.
    if (const auto d = StoredDate(t)) {
        return d;
    }
    return platform::ParseGeneralDate(t);
}

// A value of no declared type (an expression such as max(col)): what is
// stored, a date when it has the stored date form.
Value ReadUntyped(sqlite3_stmt* stmt, int i) {
    // Integers are never narrowed to 16 bits here. Blobs fall into the default branch and come
    // back as text.
    switch (sqlite3_column_type(stmt, i)) {
        case SQLITE_NULL:
            return {};
        case SQLITE_INTEGER:
            return WholeNumber(sqlite3_column_int64(stmt, i), false);
        case SQLITE_FLOAT:
            return sqlite3_column_double(stmt, i);
        default: {
            std::string text = ColumnText(stmt, i);
            if (LooksStoredDate(text)) {
                if (const auto d = StoredOrGeneralDate(text)) {
                    return *d;
                }
            }
            return text;
        }
    }
}

// An integer stored in a Double column comes back as a double, in an Integer column as the
// narrowest fitting width, and in a Long column as an int32 or a double. Text stored in a numeric
// column is read untyped, so it may come back as a date.
Value ReadNumber(sqlite3_stmt* stmt, int i, int storage, FieldType type) {
    if (storage == SQLITE_INTEGER) {
        const std::int64_t n = sqlite3_column_int64(stmt, i);
        if (type == FieldType::Double) {
            return static_cast<double>(n);
        }
        return WholeNumber(n, type == FieldType::Integer);
    }
    if (storage == SQLITE_FLOAT) {
        return sqlite3_column_double(stmt, i);
    }
    return ReadUntyped(stmt, i);
}

}  // namespace

// Only ASCII letters are folded; other bytes, including the parts of UTF-8 characters, must match
// exactly. This is the same folding NameHash uses, so names equal here also hash equal.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z') {
            x = static_cast<char>(x - 'A' + 'a');
        }
        if (y >= 'A' && y <= 'Z') {
            y = static_cast<char>(y - 'A' + 'a');
        }
        if (x != y) {
            return false;
        }
    }
    return true;
}

// Inner double quotes are doubled, so a"b becomes "a""b".
std::string QuoteName(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        out += c;
        if (c == '"') {
            out += '"';
        }
    }
    return out + "\"";
}

// FNV-1a over the name with ASCII upper case folded to lower case, so names that differ only in
// case land in the same bucket.
std::size_t NameHash::operator()(std::string_view name) const {
    std::size_t h = 14695981039346656037ULL;
    for (char c : name) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    }
    return h;
}

// In the plain case every field fits its places, and the year can be anywhere from 0 to 9999. Any
// other date goes through snprintf, whose count is clamped to the buffer less its terminator; a
// negative count gives empty text.
std::string_view WriteStoredDate(const platform::DateTime& d, StoredDateBuffer& buffer) {
    const int fields[] = {d.year, d.month, d.day, d.hour, d.minute, d.second};
    const bool plain =
        d.year >= 0 && d.year <= 9999 &&
        std::all_of(fields + 1, std::end(fields), [](int f) { return f >= 0 && f <= 99; });
    if (!plain) {
        const int n = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", d.year,
                                    d.month, d.day, d.hour, d.minute, d.second);
        return {buffer, static_cast<std::size_t>(std::clamp(n, 0, int{sizeof buffer} - 1))};
    }
    // The common case by hand: formatting through printf costs more than the
    // rest of a column's write.
    constexpr std::string_view shape = "0000-00-00 00:00:00";
    std::copy(shape.begin(), shape.end(), buffer);
    // Digits are written from the right end backwards, and zeros already sit in the shape. So a
    // year of 987 fills places 3, 2 and 1 to give "0987", and a value of 0 writes nothing and
    // stays "00".
    auto put = [&](std::size_t end, int value) {
        for (std::size_t i = end; value > 0; value /= 10) {
            buffer[--i] = static_cast<char>('0' + value % 10);
        }
    };
    put(4, d.year);
    put(7, d.month);
    put(10, d.day);
    put(13, d.hour);
    put(16, d.minute);
    put(19, d.second);
    return {buffer, shape.size()};
}

// True only when the text has the stored form and also makes a valid date, which is stricter than
// the shape test alone.
bool IsStoredDateText(std::string_view text) {
    return StoredDate(text).has_value();
}

std::string StoredDateText(const platform::DateTime& d) {
    StoredDateBuffer buffer;
    return std::string(WriteStoredDate(d, buffer));
}

// A boolean is stored as the integer -1 or 0, and ReadColumn reads any nonzero number in a Boolean
// column as true, so the value comes back the same. Dates are stored as stored-form text.
StoredValue ToStorage(const Value& v) {
    const auto& s = v.storage();
    if (std::holds_alternative<std::monostate>(s)) {
        return std::monostate{};
    }
    if (const auto* b = std::get_if<bool>(&s)) {
        return std::int64_t{*b ? -1 : 0};
    }
    if (const auto* i = std::get_if<std::int16_t>(&s)) {
        return std::int64_t{*i};
    }
    if (const auto* i = std::get_if<std::int32_t>(&s)) {
        return std::int64_t{*i};
    }
    if (const auto* d = std::get_if<double>(&s)) {
        return *d;
    }
    if (const auto* dt = std::get_if<platform::DateTime>(&s)) {
        return StoredDateText(*dt);
    }
    return std::get<std::string>(s);
}

// For "VARCHAR(30) NOT NULL" the first word ends at the "(", so the column is Text with size 30
// and is required. A size that is missing, zero or not a number, as in "TEXT(abc)", keeps
// kDefaultTextSize.
Column ColumnFromDeclaredType(std::string name, std::string_view declared, bool notNull) {
    Column c;
    c.name = std::move(name);
    c.required = notNull;
    const std::string upper = platform::UpperCase(declared);
    const std::size_t wordEnd = upper.find_first_of(" (");
    const std::string_view first = std::string_view(upper).substr(0, wordEnd);
    for (const auto& w : kTypeWords) {
        if (w.word == first) {
            c.type = w.type;
            c.typed = true;
            break;
        }
    }
    if (c.type == FieldType::Text || c.type == FieldType::Memo) {
        c.allowEmpty = upper.find(kNotEmpty) == std::string::npos;
    }
    if (c.type == FieldType::Text) {
        c.size = kDefaultTextSize;
        const std::size_t open = upper.find('(');
        if (open != std::string::npos) {
            const int size = std::atoi(upper.c_str() + open + 1);
            if (size > 0) {
                c.size = size;
            }
        }
    }
    return c;
}

// The loop does not stop at a match, and a field type missing from the table is declared TEXT. A
// required Text(50) field that refuses empty text gives "Name" TEXT NOTEMPTY(50) NOT NULL COLLATE
// NOCASE, so text columns compare without regard to case.
std::string ColumnDeclaration(const FieldDef& f) {
    std::string_view type = "TEXT";
    for (const auto& t : kTypeNames) {
        if (t.type == f.Type) {
            type = t.declared;
        }
    }
    std::string out = QuoteName(f.Name) + " " + std::string(type);
    const bool isText = f.Type == FieldType::Text || f.Type == FieldType::Memo;
    if (isText && !f.AllowZeroLength) {
        out += " " + std::string(kNotEmpty);
    }
    if (f.Type == FieldType::Text) {
        out += "(" + std::to_string(f.Size > 0 ? f.Size : kDefaultTextSize) + ")";
    }
    if (f.Required) {
        out += " NOT NULL";
    }
    if (isText) {
        out += " COLLATE NOCASE";
    }
    return out;
}

// Null is checked before the type, so it fails only on a required column and is otherwise kept as
// null for every type. Untyped columns take the value as it comes.
Value ConvertForColumn(const Value& v, const Column& c) {
    if (v.isNull()) {
        if (c.required) {
            Fail(err::NullInRequired, c);
        }
        return {};
    }
    if (!c.typed) {
        return v;
    }
    switch (c.type) {
        case FieldType::Boolean:
            return BooleanFor(v, c);
        case FieldType::Integer:
            return RoundedFor<std::int16_t>(v, c);
        case FieldType::Long:
            return RoundedFor<std::int32_t>(v, c);
        case FieldType::Double:
            return NumberFor(v, c);
        case FieldType::Date:
            return DateFor(v, c);
        case FieldType::Text:
        case FieldType::Memo:
            return TextFor(v, c);
    }
    return v;
}

// Only text bound for a Text or Memo column takes this path, so its string is moved rather than
// copied. It gets the same size and empty checks as the const overload.
Value ConvertForColumn(Value&& v, const Column& c) {
    auto* text = std::get_if<std::string>(&v.storage());
    if (text == nullptr || !c.typed || (c.type != FieldType::Text && c.type != FieldType::Memo)) {
        return ConvertForColumn(static_cast<const Value&>(v), c);
    }
    CheckText(*text, c);
    return std::move(v);
}

// A null column pointer, as for an expression, reads the value untyped. In a Boolean column any
// nonzero number reads as true, so 0.5 does too.
Value ReadColumn(sqlite3_stmt* stmt, int i, const Column* c) {
    const int storage = sqlite3_column_type(stmt, i);
    if (storage == SQLITE_NULL) {
        return {};
    }
    if (c == nullptr || !c->typed) {
        return ReadUntyped(stmt, i);
    }
    switch (c->type) {
        case FieldType::Boolean:
            if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT) {
                return sqlite3_column_double(stmt, i) != 0.0;
            }
            return ReadUntyped(stmt, i);
        case FieldType::Integer:
        case FieldType::Long:
        case FieldType::Double:
            return ReadNumber(stmt, i, storage, c->type);
        case FieldType::Date:
            if (storage == SQLITE_TEXT) {
                // The stored form is read in place; other text as a copy.
                const std::string_view stored(
                    reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                    static_cast<std::size_t>(sqlite3_column_bytes(stmt, i)));
                if (const auto d = StoredDate(stored)) {
                    return *d;
                }
                std::string text(stored);
                if (const auto d = platform::ParseGeneralDate(text)) {
                    return *d;
                }
                return text;
            }
            // No range check applies here, unlike DateFor on the way in.
            return platform::DateTime::fromSerial(sqlite3_column_double(stmt, i));
        case FieldType::Text:
        case FieldType::Memo:
            // Floats are rendered by NumberText. Integers and blobs are turned into text by SQLite
            // in ColumnText.
            if (storage == SQLITE_FLOAT) {
                return platform::NumberText(sqlite3_column_double(stmt, i));
            }
            return ColumnText(stmt, i);
    }
    return ReadUntyped(stmt, i);
}

}  // namespace dao
