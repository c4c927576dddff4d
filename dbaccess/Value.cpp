#include "dbaccess/Storage.h"

namespace dao {

namespace {

// A value read into a variable converts as a write into a column of that
// type would, except that Null has no such variable.
Value As(const Value& v, FieldType type) {
    if (v.isNull()) {
        throw Error::Of(err::InvalidUseOfNull);
    }
    Column c;
    c.type = type;
    c.typed = true;
    return ConvertForColumn(v, c);
}

}  // namespace

bool Value::asBool() const {
    return std::get<bool>(As(*this, FieldType::Boolean).storage());
}

std::int16_t Value::asInt16() const {
    return std::get<std::int16_t>(As(*this, FieldType::Integer).storage());
}

std::int32_t Value::asInt32() const {
    return std::get<std::int32_t>(As(*this, FieldType::Long).storage());
}

double Value::asDouble() const {
    return std::get<double>(As(*this, FieldType::Double).storage());
}

platform::DateTime Value::asDate() const {
    return std::get<platform::DateTime>(As(*this, FieldType::Date).storage());
}

std::string Value::asText() const {
    if (isNull()) {
        return {};
    }
    return std::get<std::string>(As(*this, FieldType::Memo).storage());
}

}  // namespace dao
