#pragma once

// The view of a list box: a list of one-line entries that may grow long and
// fast, as the result list of an import does. Every row is one line of the
// view's font high, so a row's place is its number times that height and
// nothing is ever laid out: rows added to the model only lengthen the scroll
// range, and are drawn once they come into sight; scrolling goes by whole
// rows, moves what the screen shows and draws only the rows that come into
// sight. One row at a
// time is selected, by a click or the arrow keys. Entries wider than the
// view are cut at its right edge.

#include <QAbstractItemView>

namespace ui::qt {

class LineListView final : public QAbstractItemView {
  public:
    // The class name window definitions give a list box's widget.
    static constexpr const char* kClassName = "LineListView";

    explicit LineListView(QWidget* parent = nullptr);

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;

  protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    int rowHeight() const;
    int rows() const;
    // The rows whole in sight (at least one).
    int rowsInSight() const;
    // The row at `y` of the viewport, whether or not the model has it.
    int rowAt(int y) const;
    QRect rowsRect(int first, int last) const;
    void paintRow(QPainter& painter, const QModelIndex& index) const;
};

}  // namespace ui::qt
