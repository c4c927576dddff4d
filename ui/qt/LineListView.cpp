/*
 * Draws a model's top-level rows as single lines of text, one font height plus margins tall, and
 * scrolls by whole rows: the vertical scroll bar's value is the number of the first row in sight,
 * and verticalOffset turns it into pixels. rowAt and rowsRect convert between pixel heights and
 * row numbers for hit testing, selection, scrolling and painting. Inserted rows widen the scroll
 * range and repaint only the part of the viewport they cover; scrolling shifts the pixels already
 * drawn, and Qt repaints only the strip that comes into sight.
 */
#include "ui/qt/LineListView.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include <algorithm>

namespace ui::qt {
namespace {

// The room above and below a row's text, and before and after it.
constexpr int kRowMargin = 1;
constexpr int kTextMargin = 3;

}  // namespace

// There is no horizontal scrolling: horizontalOffset is always 0, and a text wider than the row is
// cut at the margin.
LineListView::LineListView(QWidget* parent) : QAbstractItemView(parent) {
    setSelectionMode(SingleSelection);
    setSelectionBehavior(SelectRows);
    setEditTriggers(NoEditTriggers);
    setVerticalScrollMode(ScrollPerItem);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

// A font 15 pixels high gives rows of 17.
int LineListView::rowHeight() const {
    return fontMetrics().height() + 2 * kRowMargin;
}

int LineListView::rows() const {
    return model() != nullptr ? model()->rowCount(rootIndex()) : 0;
}

// Counts only whole rows, and never fewer than 1, so the page step and the scroll range always
// have a row to work with: a viewport 100 high with rows of 17 gives 5.
int LineListView::rowsInSight() const {
    return std::max(1, viewport()->height() / rowHeight());
}

// Works in the list's own height, scroll included: with the bar at 3, rows of 17 and y 20, (20 +
// 51) / 17 gives row 4.
int LineListView::rowAt(int y) const {
    return (y + verticalOffset()) / rowHeight();
}

// Gives viewport coordinates at full width: rows 2 to 4 with rows of 17 and no scroll give y 34
// and height 51.
QRect LineListView::rowsRect(int first, int last) const {
    const int height = rowHeight();
    return {0, first * height - verticalOffset(), viewport()->width(), (last - first + 1) * height};
}

QRect LineListView::visualRect(const QModelIndex& index) const {
    if (!index.isValid() || index.parent() != rootIndex()) {
        return {};
    }
    return rowsRect(index.row(), index.row());
}

// The scroll bar counts rows: the first row in sight.
void LineListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid()) {
        return;
    }
    const int row = index.row();
    const int shown = rowsInSight();
    QScrollBar* bar = verticalScrollBar();
    int value = bar->value();
    switch (hint) {
        case PositionAtTop:
            value = row;
            break;
        case PositionAtBottom:
            value = row - shown + 1;
            break;
        case PositionAtCenter:
            value = row - (shown - 1) / 2;
            break;
        case EnsureVisible:
            if (row < value) {
                value = row;
            } else if (row >= value + shown) {
                value = row - shown + 1;
            }
            break;
    }
    bar->setValue(value);
}

QModelIndex LineListView::indexAt(const QPoint& point) const {
    const int row = rowAt(point.y());
    // A negative y is refused here because integer division would otherwise round it up to row 0.
    if (point.y() < 0 || row >= rows()) {
        return {};
    }
    return model()->index(row, 0, rootIndex());
}

QModelIndex LineListView::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
    const int count = rows();
    if (count == 0) {
        return {};
    }
    const int page = rowsInSight();
    // With no current row, Down or Next gives row 0, and Up, Left or Right is clamped up to 0 as
    // well.
    const int row = currentIndex().isValid() ? currentIndex().row() : -1;
    int wanted = row;
    switch (action) {
        case MoveUp:
        case MovePrevious:
            wanted = row - 1;
            break;
        case MoveDown:
        case MoveNext:
            wanted = row + 1;
            break;
        case MovePageUp:
            wanted = row - page;
            break;
        case MovePageDown:
            wanted = row + page;
            break;
        case MoveHome:
            wanted = 0;
            break;
        case MoveEnd:
            wanted = count - 1;
            break;
        case MoveLeft:
        case MoveRight:
            break;
    }
    return model()->index(std::clamp(wanted, 0, count - 1), 0, rootIndex());
}

int LineListView::horizontalOffset() const {
    return 0;
}

int LineListView::verticalOffset() const {
    return verticalScrollBar()->value() * rowHeight();
}

bool LineListView::isIndexHidden(const QModelIndex&) const {
    return false;
}

void LineListView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
    // The rectangle is clipped to rows that exist. An empty selection is still passed on, so that
    // a command that clears takes effect.
    const int last = std::min(rowAt(rect.bottom()), rows() - 1);
    const int first = std::max(rowAt(std::max(rect.top(), 0)), 0);
    QItemSelection selection;
    if (first <= last) {
        selection.select(model()->index(first, 0, rootIndex()),
                         model()->index(last, 0, rootIndex()));
    }
    selectionModel()->select(selection, command);
}

QRegion LineListView::visualRegionForSelection(const QItemSelection& selection) const {
    QRegion region;
    for (const QItemSelectionRange& range : selection) {
        if (range.parent() == rootIndex()) {
            region += rowsRect(range.top(), range.bottom());
        }
    }
    return region;
}

void LineListView::rowsInserted(const QModelIndex& parent, int start, int end) {
    // The base class runs first; then the scroll range grows, and only the new rows that are in
    // sight are repainted.
    QAbstractItemView::rowsInserted(parent, start, end);
    if (parent != rootIndex()) {
        return;
    }
    updateGeometries();
    const QRect added = rowsRect(start, end) & viewport()->rect();
    if (!added.isEmpty()) {
        viewport()->update(added);
    }
}

// The list scrolls by whole rows, so that its top row always lines up with
// its top edge; at the end of the list its last row is whole in sight, with
// what is left of the height below it.
void LineListView::updateGeometries() {
    QScrollBar* bar = verticalScrollBar();
    bar->setSingleStep(1);
    bar->setPageStep(rowsInSight());
    // With 20 rows and 5 in sight the range is 0 to 15; at 15 the bar shows rows 15 to 19.
    bar->setRange(0, std::max(0, rows() - rowsInSight()));
    QAbstractItemView::updateGeometries();
}

// dy arrives in scroll-bar steps, which are rows, and is converted to pixels here.
void LineListView::scrollContentsBy(int dx, int dy) {
    // The rows in sight move on the screen; only those that come into sight
    // are drawn.
    viewport()->scroll(dx, dy * rowHeight());
}

void LineListView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QRect area = event->rect();
    // Only the rows that cross the area to be painted are drawn; space below the last row keeps
    // the viewport's background.
    const int last = std::min(rowAt(area.bottom()), rows() - 1);
    for (int row = std::max(rowAt(area.top()), 0); row <= last; ++row) {
        paintRow(painter, model()->index(row, 0, rootIndex()));
    }
}

void LineListView::paintRow(QPainter& painter, const QModelIndex& index) const {
    const QRect rect = visualRect(index);
    // Disabled takes precedence over active, so a disabled list in the active window still paints
    // its rows as disabled.
    const QPalette::ColorGroup group = !isEnabled()       ? QPalette::Disabled
                                       : isActiveWindow() ? QPalette::Active
                                                          : QPalette::Inactive;
    const bool selected = selectionModel() != nullptr && selectionModel()->isSelected(index);
    if (selected) {
        painter.fillRect(rect, palette().brush(group, QPalette::Highlight));
    }
    painter.setPen(palette().color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    painter.drawText(rect.adjusted(kTextMargin, 0, -kTextMargin, 0),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     index.data().toString());
    // Only the current row, and only while the list has the focus, gets the style's focus frame.
    if (index == currentIndex() && hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect;
        focus.backgroundColor =
            palette().color(group, selected ? QPalette::Highlight : QPalette::Base);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

}  // namespace ui::qt
