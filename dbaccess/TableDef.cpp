/*
 * Fields made by CreateField are kept as shared objects in `created_`, which the field collection
 * points at so that Append can store that very object rather than a copy. Copying a TableDef
 * copies those pointers, so both copies share the same field objects, and re-points the collection
 * at the copy's own list. Field lookups and duplicate checks match names without regard to case.
 */
#include <algorithm>

#include "dbaccess/Storage.h"
#include "dbaccess/dao.h"

namespace dao {

FieldDef& TableDef::CreateField(std::string name, FieldType type, int size) {
    auto f = std::make_shared<FieldDef>();
    f->Name = std::move(name);
    f->Type = type;
    f->Size = size;
    created_.push_back(f);
    // Until the first CreateField this stays null, and Append then copies every field.
    Fields.created_ = &created_;
    return *f;
}

TableDef::TableDef(const TableDef& other)
    : Name(other.Name), Fields(other.Fields), Indexes(other.Indexes), created_(other.created_) {
    // The copied collection would otherwise still point at the other table's list.
    Fields.created_ = &created_;
}

TableDef& TableDef::operator=(const TableDef& other) {
    if (this != &other) {
        Name = other.Name;
        Fields = other.Fields;
        Indexes = other.Indexes;
        created_ = other.created_;
        Fields.created_ = &created_;
    }
    return *this;
}

void TableDef::FieldCollection::Append(FieldDef& f) {
    // "Codigo" after "codigo" counts as taken and raises 3191 before anything is stored.
    const bool taken = std::any_of(items_.begin(), items_.end(),
                                   [&](const auto& x) { return SameName(x->Name, f.Name); });
    if (taken) {
        throw Error::Of(err::FieldExists);
    }
    // A field made by CreateField is appended as itself; any other as a copy.
    std::shared_ptr<FieldDef> shared;
    if (created_ != nullptr) {
        // Matched by address, so only a field this table handed out is shared.
        const auto it = std::find_if(created_->begin(), created_->end(),
                                     [&](const auto& x) { return x.get() == &f; });
        if (it != created_->end()) {
            shared = *it;
        }
    }
    items_.push_back(shared ? shared : std::make_shared<FieldDef>(f));
}

FieldDef& TableDef::FieldCollection::operator()(std::string_view name) {
    const auto it = std::find_if(items_.begin(), items_.end(),
                                 [&](const auto& x) { return SameName(x->Name, name); });
    if (it == items_.end()) {
        throw Error::Of(err::ItemNotFound, name);
    }
    return **it;
}

}  // namespace dao
