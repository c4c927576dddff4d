/*
 * Builds the exceptions this layer throws, each carrying a number, a finished message and an
 * optional field name. A fixed table pairs numbers with message templates. Error::Of finds the
 * template for a number and fills its "%s" slot with the caller's detail, or appends the field
 * when the template has no slot. It passes the text to the constructor, which keeps it both as the
 * runtime_error message and as the description.
 */
#include <algorithm>
#include <iterator>

#include "dbaccess/dao.h"

namespace dao {

namespace {

// One table entry; Of fills only the first "%s" of the text, so any later "%s" would stay as
// written.
struct Description {
    int number;
    std::string_view text;  // "%s" takes the detail
};

// The description of each number this layer raises: the text the process
// log, the result files and the run log show after the number.
constexpr Description kDescriptions[] = {
    {err::InvalidUseOfNull, "Invalid use of Null"},
    {err::EngineError, "Reserved error; the database engine failed: %s"},
    {err::InvalidArgument, "Invalid argument: %s"},
    {err::TableExists, "Table '%s' already exists."},
    {err::UpdateWithoutEdit, "Update or CancelUpdate without AddNew or Edit."},
    {err::NoCurrentRecord, "No current record."},
    {err::FileNotFound, "Could not find file '%s'."},
    {err::DiskFull, "Not enough space on disk."},
    {err::NotUpdatable, "Cannot update. Database or object is read-only."},
    {err::DuplicateKey,
     "The changes you requested to the table were not successful because they would create "
     "duplicate values in the index, primary key, or relationship."},
    {err::NoTransaction,
     "You tried to commit or rollback a transaction without first beginning a transaction."},
    {err::InvalidPath, "'%s' is not a valid path."},
    {err::CannotOpen,
     "The database engine cannot open the file '%s'. It is already opened "
     "exclusively by another user, or you need permission to view its data."},
    {err::TooFewParameters, "Too few parameters. Expected %s."},
    {err::SyntaxError, "Syntax error in query expression '%s'."},
    {err::TableNotFound, "The database engine cannot find the input table or query '%s'."},
    {err::UndefinedFunction, "Undefined function '%s' in expression."},
    {err::FieldTooSmall,
     "The field is too small to accept the amount of data you attempted to add. Try inserting or "
     "pasting less data."},
    {err::RowDeleted, "Record is deleted."},
    {err::FieldExists, "Cannot define field more than once."},
    {err::DataChanged,
     "The database engine stopped the process because you and another user are attempting to "
     "change the same data at the same time."},
    {err::DatabaseExists, "Database already exists."},
    {err::NotSupported, "Operation is not supported for this type of object."},
    {err::RowLocked, "Could not update; currently locked by another session."},
    {err::ItemNotFound, "Item not found in this collection. (%s)"},
    {err::NullInRequired,
     "The field '%s' cannot contain a Null value because the Required property for this field "
     "is set to True."},
    {err::ZeroLengthString, "Field '%s' cannot be a zero-length string."},
    {err::UnrecognizedFormat, "Unrecognized database format '%s'."},
    {err::NumericOverflow, "Numeric field overflow."},
    {err::ObjectClosed, "Object invalid or no longer set."},
    {err::DataTypeConversion, "Data type conversion error."},
};

}  // namespace

// The base is built from description before the member initializers move from it, because a base
// class is always initialized before the members; what() and the stored description therefore hold
// the same text.
Error::Error(int number, std::string description, std::string field)
    : std::runtime_error(description),
      number_(number),
      description_(std::move(description)),
      field_(std::move(field)) {}

Error Error::Of(int number, std::string_view detail, std::string field) {
    // A linear search; a number missing from the table falls back to the template "Error %s", so a
    // number with no entry and detail "x" gives "Error x".
    const auto* d = std::find_if(std::begin(kDescriptions), std::end(kDescriptions),
                                 [&](const Description& x) { return x.number == number; });
    std::string text = d != std::end(kDescriptions) ? std::string(d->text) : "Error %s";
    // The detail is inserted verbatim and the search is not repeated, so a "%s" inside the detail
    // stays literal; TableExists with detail "Orders" gives "Table 'Orders' already exists.".
    const std::size_t slot = text.find("%s");
    if (slot != std::string::npos) {
        text.replace(slot, 2, detail);
    } else if (!field.empty()) {
        // The field is named only for templates without a slot: DataTypeConversion with field
        // "Price" gives "Data type conversion error. (field 'Price')", while a slotted template
        // leaves the field out of its text.
        text += " (field '" + field + "')";
    }
    return Error(number, std::move(text), std::move(field));
}

}  // namespace dao
