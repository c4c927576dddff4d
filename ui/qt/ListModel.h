#pragma once

// The entries of a list box control, as a Qt list view shows them. The
// entries stay in the window model (ui::Form); this model reads the ones a
// view asks for, when it asks, and tells the view how many of them it shows.
// Growing announces only the rows added, so that a view never takes the
// entries it already shows again.

#include <QAbstractListModel>

#include <cstddef>
#include <string>
#include <vector>

namespace ui::qt {

class ListModel final : public QAbstractListModel {
  public:
    // `entries` belong to the window model and must outlive this model, or
    // be let go first with Forget().
    ListModel(const std::vector<std::string>& entries, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // The rows shown: the first Shown() entries.
    std::size_t Shown() const { return shown_; }
    // The entries were replaced: the first `count` of them are shown anew.
    void Reset(std::size_t count);
    // The entries grew: the rows up to `count` are added to those shown.
    void Grow(std::size_t count);
    // The entries go away: nothing is shown any more, nothing is read.
    void Forget();

  private:
    const std::vector<std::string>* entries_;
    std::size_t shown_ = 0;
};

}  // namespace ui::qt
