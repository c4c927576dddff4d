/*
 * Translates the SQL dialect this layer accepts into SQLite's. Text is split into tokens (words,
 * bracketed or backticked names, numbers, quoted strings, #date# literals, "?" parameters and
 * operators). An Emitter then writes a range of them back out: keywords upper-cased, names SQLite
 * reserves quoted, True and False as -1 and 0, IsNull(x) as an IS NULL test, and each "?" paired
 * with the caller's next parameter. TranslateSelect cuts a select at its top-level FROM, WHERE and
 * ORDER BY and marks a plain single-table select so a caller can build its own statement from the
 * parts. TranslateExpression and TranslateStatement translate a whole text, and ParseAlterColumn
 * reads one ALTER COLUMN form.
 */
#include "dbaccess/JetSql.h"
#include "platform/Utf8.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>

#include "dbaccess/Storage.h"

namespace dao::jet {

namespace {

// Word covers keywords, plain names and function names alike; they are told apart only when
// emitted.
enum class Kind { Word, Name, Number, String, Date, Param, Op };

struct Token {
    Kind kind;
    std::string text;  // as written; a String's or Name's inside
    // Set only for Date tokens, from the text between the '#' signs.
    platform::DateTime date{};
};

// Words kept as SQL keywords; every other word is a name (quoted when
// SQLite reserves it) or, before "(", a function.
constexpr std::string_view kKeywords[] = {
    "SELECT", "DISTINCT", "FROM", "WHERE", "AND",   "OR",      "NOT",    "ORDER",  "BY",
    "ASC",    "DESC",     "IS",   "NULL",  "IN",    "BETWEEN", "DELETE", "INSERT", "INTO",
    "VALUES", "UPDATE",   "SET",  "AS",    "GROUP", "HAVING",  "ALL",
};

// Functions of the dialect that SQLite has under the same name.
constexpr std::string_view kFunctions[] = {"max", "min", "count", "sum", "avg"};

// Operators that mean the same in both dialects. "+" is not among them: on
// two texts the dialect concatenates (as "&" does), where SQLite adds the
// texts' numeric values; without the operands' types at hand neither has a
// faithful translation, and the system writes neither.
constexpr std::string_view kOperators[] = {"<>", "<=", ">=", "=", "<", ">", "(",
                                           ")",  ",",  "*",  "-", "/", ".", ";"};

// Compares exactly, so callers pass the upper-cased word.
bool IsKeyword(const std::string& upper) {
    return std::find(std::begin(kKeywords), std::end(kKeywords), upper) != std::end(kKeywords);
}

// Any byte from 0x80 up counts, so names written in UTF-8 read as one word.
bool IsWordStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// Digits and '$' may follow the first character but not start a word.
bool IsWordChar(char c) {
    return IsWordStart(c) || (c >= '0' && c <= '9') || c == '$';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The detail is the whole statement, not the offending token.
[[noreturn]] void SyntaxError(std::string_view text) {
    throw Error::Of(err::SyntaxError, text);
}

// Text up to the closing `close`; a doubled `close` stands for itself.
std::size_t ReadQuoted(std::string_view text, std::size_t pos, char close, bool doubling,
                       std::string& out) {
    // pos is at the opening character and the result is the index after the closing one; with
    // doubling, 'it''s' reads as it's. Unterminated text raises SyntaxError. Names and dates take
    // no doubling, so a name cannot contain its closing character.
    for (++pos; pos < text.size(); ++pos) {
        if (text[pos] == close) {
            if (doubling && pos + 1 < text.size() && text[pos + 1] == close) {
                out += close;
                ++pos;
                continue;
            }
            return pos + 1;
        }
        out += text[pos];
    }
    SyntaxError(text);
}

// A fraction is optional; an exponent is taken only when digits follow it, so in "1e" reading
// stops before the "e" and Tokenize then rejects the letter, while "1.5e+3" is read whole.
std::size_t ReadNumber(std::string_view text, std::size_t pos) {
    while (pos < text.size() && IsDigit(text[pos])) {
        ++pos;
    }
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        while (pos < text.size() && IsDigit(text[pos])) {
            ++pos;
        }
    }
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        std::size_t p = pos + 1;
        if (p < text.size() && (text[p] == '+' || text[p] == '-')) {
            ++p;
        }
        if (p < text.size() && IsDigit(text[p])) {
            while (p < text.size() && IsDigit(text[p])) {
                ++p;
            }
            pos = p;
        }
    }
    return pos;
}

std::vector<Token> Tokenize(std::string_view text) {
    std::vector<Token> tokens;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char c = text[pos];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++pos;
            continue;
        }
        // Defaults for a one-character operator; each branch below sets its own kind, text and
        // end.
        Token t{Kind::Op, {}};
        std::size_t end = pos + 1;
        if (IsWordStart(c)) {
            while (end < text.size() && IsWordChar(text[end])) {
                ++end;
            }
            t = {Kind::Word, std::string(text.substr(pos, end - pos))};
        } else if (IsDigit(c) || (c == '.' && pos + 1 < text.size() && IsDigit(text[pos + 1]))) {
            // Reached for a digit, or for a '.' with a digit after it as in ".5"; a lone '.' falls
            // through to the operator, as in a qualified name.
            end = ReadNumber(text, pos);
            if (end < text.size() && IsWordStart(text[end])) {
                SyntaxError(text);  // "12a"
            }
            t = {Kind::Number, std::string(text.substr(pos, end - pos))};
        } else if (c == '\'' || c == '"') {
            // Double quotes also delimit strings, and a doubled quote of the same kind stands for
            // itself.
            t.kind = Kind::String;
            end = ReadQuoted(text, pos, c, true, t.text);
        } else if (c == '[' || c == '`') {
            t.kind = Kind::Name;
            end = ReadQuoted(text, pos, c == '[' ? ']' : '`', false, t.text);
        } else if (c == '#') {
            t.kind = Kind::Date;
            end = ReadQuoted(text, pos, '#', false, t.text);
            const auto date = ParseDateLiteral(t.text);
            if (!date) {
                throw Error::Of(err::SyntaxError, text);
            }
            t.date = *date;
        } else if (c == '?') {
            t = {Kind::Param, "?"};
        } else {
            // The first match wins, so the two-character operators precede "<", ">" and "=": "<="
            // is one token, not "<" then "=".
            const auto* op =
                std::find_if(std::begin(kOperators), std::end(kOperators),
                             [&](std::string_view o) { return text.substr(pos, o.size()) == o; });
            if (op == std::end(kOperators)) {
                SyntaxError(text);
            }
            t = {Kind::Op, std::string(*op)};
            end = pos + op->size();
        }
        tokens.push_back(std::move(t));
        pos = end;
    }
    // Only one final ";" is dropped; any other stays and EmitOne rejects it.
    if (!tokens.empty() && tokens.back().kind == Kind::Op && tokens.back().text == ";") {
        tokens.pop_back();
    }
    return tokens;
}

bool IsOp(const std::vector<Token>& t, std::size_t i, std::string_view op) {
    return i < t.size() && t[i].kind == Kind::Op && t[i].text == op;
}

bool IsWord(const std::vector<Token>& t, std::size_t i, std::string_view upper) {
    return i < t.size() && t[i].kind == Kind::Word && platform::UpperCase(t[i].text) == upper;
}

// open must index a "("; depth counts nesting so the ")" returned is the one closing it.
// Unbalanced parentheses raise SyntaxError.
std::size_t MatchingParen(const std::vector<Token>& t, std::size_t open, std::string_view text) {
    int depth = 0;
    for (std::size_t i = open; i < t.size(); ++i) {
        if (IsOp(t, i, "(")) {
            ++depth;
        } else if (IsOp(t, i, ")") && --depth == 0) {
            return i;
        }
    }
    SyntaxError(text);
}

// Integer text within 32-bit range stays an int32; anything with a point or exponent, or too
// large, becomes a double, so "3000000000" reads as 3e9.
Value NumberValue(const std::string& text) {
    if (text.find_first_of(".eE") == std::string::npos) {
        const long long n = std::strtoll(text.c_str(), nullptr, 10);
        if (n >= INT32_MIN && n <= INT32_MAX) {
            return static_cast<std::int32_t>(n);
        }
    }
    return std::strtod(text.c_str(), nullptr);
}

// A stored integer is written bare; a stored text is single-quoted with each quote doubled, so
// O'Neil becomes 'O''Neil'.
std::string LiteralText(const Value& v) {
    const StoredValue s = ToStorage(v);
    if (const auto* i = std::get_if<std::int64_t>(&s)) {
        return std::to_string(*i);
    }
    std::string out = "'";
    for (char c : std::get<std::string>(s)) {
        out += c;
        if (c == '\'') {
            out += '\'';
        }
    }
    return out + "'";
}

// Writes a range of tokens in SQLite's dialect.
class Emitter {
  public:
    // Keeps references to the tokens, text and parameters, so these must outlive it. nextParam_
    // carries across Range calls, so the pieces of one statement consume the caller's parameters
    // in the order they are emitted.
    Emitter(const std::vector<Token>& tokens, std::string_view text,
            const std::vector<Value>& params)
        : t_(tokens), text_(text), params_(params) {}

    // out_ points at the local result only while Emit runs.
    Translation Range(std::size_t begin, std::size_t end, bool literalsAsParameters) {
        Translation out;
        literalsAsParameters_ = literalsAsParameters;
        out_ = &out;
        Emit(begin, end);
        out_ = nullptr;
        return out;
    }

    void CheckAllParametersUsed() const {
        if (nextParam_ != params_.size()) {
            throw Error::Of(err::InvalidArgument,
                            "more parameters than \"?\" in '" + std::string(text_) + "'");
        }
    }

  private:
    // Tokens are joined by single spaces, e.g. "max ( a )", which SQLite reads the same.
    void Put(std::string_view s) {
        if (!out_->sql.empty()) {
            out_->sql += ' ';
        }
        out_->sql += s;
    }

    // When inline, a number keeps its written spelling; strings and dates are written through
    // LiteralText.
    void Literal(const Value& v, const std::string& asWritten) {
        if (literalsAsParameters_) {
            Put("?");
            out_->params.push_back(v);
        } else {
            Put(asWritten.empty() ? LiteralText(v) : asWritten);
        }
    }

    // EmitOne returns the last index it consumed, so the loop's increment moves past everything it
    // wrote.
    void Emit(std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            i = EmitOne(i, end);
        }
    }

    // Emits token i (and what belongs to it); returns the last index used.
    std::size_t EmitOne(std::size_t i, std::size_t end) {
        const Token& tok = t_[i];
        switch (tok.kind) {
            case Kind::Word:
                return EmitWord(i, end);
            case Kind::Name:
                Put(QuoteName(tok.text));
                return i;
            case Kind::Number:
                Literal(NumberValue(tok.text), tok.text);
                return i;
            case Kind::String:
                Literal(Value(tok.text), {});
                return i;
            case Kind::Date:
                Literal(Value(tok.date), {});
                return i;
            case Kind::Param:
                // With one parameter and two "?" the second raises TooFewParameters with detail
                // "2".
                if (nextParam_ >= params_.size()) {
                    throw Error::Of(err::TooFewParameters, std::to_string(nextParam_ + 1));
                }
                Put("?");
                out_->params.push_back(params_[nextParam_++]);
                return i;
            case Kind::Op:
                // A ";" here is not at the end of the text, so a second statement is refused.
                if (tok.text == ";") {
                    SyntaxError(text_);
                }
                Put(tok.text);
                return i;
        }
        return i;
    }

    std::size_t EmitWord(std::size_t i, std::size_t end) {
        const std::string upper = platform::UpperCase(t_[i].text);
        // True is -1 and False 0, emitted as int32 literals.
        if (upper == "TRUE" || upper == "FALSE") {
            Literal(Value(std::int32_t{upper == "TRUE" ? -1 : 0}), upper == "TRUE" ? "-1" : "0");
            return i;
        }
        if (IsKeyword(upper)) {
            Put(upper);
            return i;
        }
        // "insert into t (a, b)": the table's name, not a call.
        const bool tableOfInsert = i > 0 && IsWord(t_, i - 1, "INTO");
        // A word followed by "(" within the range is a function call unless it names the insert's
        // table.
        if (!tableOfInsert && i + 1 < end && IsOp(t_, i + 1, "(")) {
            return EmitFunction(i, end);
        }
        const std::string& name = t_[i].text;
        // A name SQLite treats as a keyword, such as a column named Index, is quoted; others pass
        // as written.
        Put(sqlite3_keyword_check(name.data(), static_cast<int>(name.size())) ? QuoteName(name)
                                                                              : name);
        return i;
    }

    std::size_t EmitFunction(std::size_t i, std::size_t end) {
        const std::string lower = platform::LowerCase(t_[i].text);
        // The closing parenthesis is found first, so an unbalanced call, or one running past the
        // range, fails before the function name is checked.
        const std::size_t close = MatchingParen(t_, i + 1, text_);
        if (close >= end) {
            SyntaxError(text_);
        }
        // IsNull(x) becomes "( x IS NULL )"; returning close consumes the arguments and the ")".
        if (lower == "isnull") {
            Put("(");
            Emit(i + 2, close);
            Put("IS NULL )");
            return close;
        }
        if (std::find(std::begin(kFunctions), std::end(kFunctions), lower) ==
            std::end(kFunctions)) {
            throw Error::Of(err::UndefinedFunction, t_[i].text);
        }
        // Only the name is written and i returned, so the "(" and arguments follow as ordinary
        // tokens, nested calls included.
        Put(lower);
        return i;
    }

    const std::vector<Token>& t_;
    std::string_view text_;
    const std::vector<Value>& params_;
    std::size_t nextParam_ = 0;
    bool literalsAsParameters_ = false;
    Translation* out_ = nullptr;
};

// Position of a top-level keyword at or after `from`, or the end.
std::size_t FindTop(const std::vector<Token>& t, std::size_t from, std::string_view upper) {
    // Parenthesized text is skipped by depth, so a keyword inside a subquery is not found.
    int depth = 0;
    for (std::size_t i = from; i < t.size(); ++i) {
        if (IsOp(t, i, "(")) {
            ++depth;
        } else if (IsOp(t, i, ")")) {
            --depth;
        } else if (depth == 0 && IsWord(t, i, upper)) {
            return i;
        }
    }
    return t.size();
}

bool IsNameToken(const std::vector<Token>& t, std::size_t i) {
    return i < t.size() &&
           (t[i].kind == Kind::Name ||
            (t[i].kind == Kind::Word && !IsKeyword(platform::UpperCase(t[i].text))));
}

// The plain column names of a select list, or nothing when it holds more.
std::optional<std::vector<std::string>> PlainColumns(const std::vector<Token>& t, std::size_t begin,
                                                     std::size_t end) {
    // "*" alone gives an empty list, meaning every column; names separated by commas give those
    // names; an expression, alias or qualified name gives nullopt.
    if (end == begin + 1 && IsOp(t, begin, "*")) {
        return std::vector<std::string>{};
    }
    std::vector<std::string> names;
    for (std::size_t i = begin; i < end; i += 2) {
        if (!IsNameToken(t, i) || (i + 1 < end && !IsOp(t, i + 1, ","))) {
            return std::nullopt;
        }
        names.push_back(t[i].text);
    }
    if (names.empty()) {
        return std::nullopt;
    }
    return names;
}

// Joins with spaces and appends the part's parameters after those already held, matching the order
// of the "?" in the text.
void Append(Translation& to, const Translation& part, std::string_view keyword) {
    to.sql += " ";
    to.sql += keyword;
    to.sql += " " + part.sql;
    to.params.insert(to.params.end(), part.params.begin(), part.params.end());
}

}  // namespace

// Accepts month/day/year, optionally with hour:minute and then :second; used records how far the
// last complete group reached.
std::optional<platform::DateTime> ParseDateLiteral(std::string_view text) {
    int month = 0;
    int day = 0;
    int year = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int used = 0;
    const std::string s(text);
    const int n = std::sscanf(s.c_str(), " %d/%d/%d%n %d:%d%n:%d%n", &month, &day, &year, &used,
                              &hour, &minute, &used, &second, &used);
    // sscanf counts only the fields assigned, not %n, so 3, 5 and 6 are the three complete forms;
    // 4 means an hour with no minute.
    if (n != 3 && n != 5 && n != 6) {
        return std::nullopt;
    }
    // Trailing spaces are allowed; any other leftover text rejects the literal.
    while (used < static_cast<int>(s.size()) && s[static_cast<std::size_t>(used)] == ' ') {
        ++used;
    }
    if (used != static_cast<int>(s.size())) {
        return std::nullopt;
    }
    // isValid turns away field values that form no real date or time, such as month 13.
    const platform::DateTime d{year, month, day, hour, minute, second};
    if (!d.isValid()) {
        return std::nullopt;
    }
    return d;
}

Select TranslateSelect(std::string_view text, const std::vector<Value>& params) {
    std::vector<Token> t = Tokenize(text);
    // A text that is only a name, as "Orders" or "[Order Details]", becomes SELECT * FROM that
    // name.
    if (t.size() == 1 && IsNameToken(t, 0)) {
        // A bare table name opens the whole table.
        Token name = t[0];
        t = Tokenize("SELECT * FROM");
        t.push_back(name);
    }
    if (!IsWord(t, 0, "SELECT")) {
        SyntaxError(text);
    }
    const std::size_t from = FindTop(t, 1, "FROM");
    const std::size_t where = FindTop(t, from, "WHERE");
    const std::size_t order = FindTop(t, from, "ORDER");
    // A FROM is required, ORDER must be followed by BY, and WHERE may not come after ORDER.
    if (from == t.size() || (order < t.size() && !IsWord(t, order + 1, "BY")) ||
        (where < t.size() && order < where)) {
        SyntaxError(text);
    }
    Emitter emit(t, text, params);
    Select s;
    // For "SELECT a FROM t WHERE x = 1 ORDER BY a" from is 2, where 4 and order 8, so the head is
    // tokens 0 to 3, the condition 5 to 7 and the order from 10.
    const std::size_t whereEnd = std::min(order, t.size());
    const std::size_t fromEnd = std::min(where, order);
    // Only the condition turns literals into parameters: x = 1 becomes x = ? with 1 appended, so
    // the condition can be reused with its bindings.
    s.whole = emit.Range(0, fromEnd, false);
    Translation wherePart;
    if (where < t.size()) {
        wherePart = emit.Range(where + 1, whereEnd, true);
        Append(s.whole, wherePart, "WHERE");
    }
    Translation orderPart;
    if (order < t.size()) {
        orderPart = emit.Range(order + 2, t.size(), false);
        Append(s.whole, orderPart, "ORDER BY");
    }
    // Each "?" was matched during emission; here a surplus parameter is refused.
    emit.CheckAllParametersUsed();

    // A plain single-table select has named columns or "*", exactly one name after FROM, no GROUP
    // or HAVING, and no "?" before WHERE, since otherwise the parameter counts differ.
    const auto columns = PlainColumns(t, 1, from);
    const bool oneName = fromEnd == from + 2 && IsNameToken(t, from + 1);
    const bool grouped =
        FindTop(t, from, "GROUP") < t.size() || FindTop(t, from, "HAVING") < t.size();
    if (columns && oneName && !grouped &&
        wherePart.params.size() + orderPart.params.size() == s.whole.params.size()) {
        s.singleTable = true;
        s.table = t[from + 1].text;
        s.columns = *columns;
        s.where = wherePart.sql;
        s.orderBy = orderPart.sql;
        // Parameters are narrowed to those of the condition and order, as a caller rebuilding the
        // statement from table, columns, where and orderBy needs.
        s.whole.params = wherePart.params;
        s.whole.params.insert(s.whole.params.end(), orderPart.params.begin(),
                              orderPart.params.end());
    }
    return s;
}

// literalsAsParameters decides whether literals become "?" with bound values or stay inline.
Translation TranslateExpression(std::string_view text, const std::vector<Value>& params,
                                bool literalsAsParameters) {
    const std::vector<Token> t = Tokenize(text);
    if (t.empty()) {
        SyntaxError(text);
    }
    Emitter emit(t, text, params);
    Translation out = emit.Range(0, t.size(), literalsAsParameters);
    emit.CheckAllParametersUsed();
    return out;
}

Translation TranslateStatement(std::string_view text, const std::vector<Value>& params) {
    std::vector<Token> t = Tokenize(text);
    if (t.empty()) {
        SyntaxError(text);
    }
    // DELETE * FROM t is written as DELETE FROM t.
    if (IsWord(t, 0, "DELETE") && IsOp(t, 1, "*")) {
        t.erase(t.begin() + 1);  // DELETE * FROM t
    }
    Emitter emit(t, text, params);
    Translation out = emit.Range(0, t.size(), false);
    emit.CheckAllParametersUsed();
    return out;
}

// nullopt when the text is not of the form ALTER TABLE t ALTER COLUMN c type, so the caller may
// treat it otherwise; a text of that form with tokens after the type or with an unknown type
// raises SyntaxError.
std::optional<AlterColumn> ParseAlterColumn(std::string_view text) {
    const std::vector<Token> t = Tokenize(text);
    if (!(IsWord(t, 0, "ALTER") && IsWord(t, 1, "TABLE") && IsNameToken(t, 2) &&
          IsWord(t, 3, "ALTER") && IsWord(t, 4, "COLUMN") && IsNameToken(t, 5) && t.size() > 6 &&
          t[6].kind == Kind::Word)) {
        return std::nullopt;
    }
    std::string declared = t[6].text;
    std::size_t next = 7;
    // A size in parentheses joins the type, so TEXT(50) is declared as "TEXT(50)".
    if (IsOp(t, 7, "(") && t.size() > 8 && t[8].kind == Kind::Number && IsOp(t, 9, ")")) {
        declared += "(" + t[8].text + ")";
        next = 10;
    }
    if (next != t.size()) {
        SyntaxError(text);
    }
    const Column c = ColumnFromDeclaredType(t[5].text, declared, false);
    if (!c.typed) {
        SyntaxError(text);
    }
    AlterColumn a;
    a.table = t[2].text;
    a.field.Name = t[5].text;
    a.field.Type = c.type;
    a.field.Size = c.size;
    // The altered field always allows zero-length strings, whatever the table held before.
    a.field.AllowZeroLength = true;
    return a;
}

}  // namespace dao::jet
