/*
 * Serves a window model's entries to a Qt view without copying them. It keeps a pointer to the
 * vector and a count of rows shown, and the view sees only that count. data reads an entry only
 * when asked. Reset and Grow clamp the count to the vector's size, and Forget drops the pointer.
 */
#include "ui/qt/ListModel.h"

#include <algorithm>

namespace ui::qt {

ListModel::ListModel(const std::vector<std::string>& entries, QObject* parent)
    : QAbstractListModel(parent), entries_(&entries) {}

int ListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(shown_);
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    return QString::fromStdString((*entries_)[static_cast<std::size_t>(index.row())]);
}

void ListModel::Reset(std::size_t count) {
    beginResetModel();
    shown_ = entries_ != nullptr ? std::min(count, entries_->size()) : 0;
    endResetModel();
}

void ListModel::Grow(std::size_t count) {
    if (entries_ == nullptr) {
        return;
    }
    count = std::min(count, entries_->size());
    if (count <= shown_) {
        return;
    }
    // Growing from 3 shown to 5 announces rows 3 to 4 only. shown_ changes between begin and end,
    // so the view reads the new count at endInsertRows.
    beginInsertRows({}, static_cast<int>(shown_), static_cast<int>(count) - 1);
    shown_ = count;
    endInsertRows();
}

void ListModel::Forget() {
    beginResetModel();
    entries_ = nullptr;
    shown_ = 0;
    endResetModel();
}

}  // namespace ui::qt
