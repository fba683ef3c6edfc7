/*
 * Lays out child controls on a grid whose column widths and row heights come from PlaceTracks:
 * every setter grows the track lists as needed and then recomputes every child's geometry, as
 * resizes also do. The cell map holds guarded pointers, so a deleted child leaves a null entry
 * that layout skips and Add may reuse. The size hint is the sum of the preferred sizes.
 */
#include "MultilineCanvas.h"

#include "base/Check.h"

#include <QResizeEvent>

namespace quil {
namespace {

int PreferredSum(const std::vector<GridTrack>& tracks, int defaultSize) {
    int sum = 0;
    for (const GridTrack& track : tracks)
        sum += track.preferred == -1 ? defaultSize : track.preferred;
    return sum;
}

} // namespace

std::vector<TrackPlacement> PlaceTracks(const std::vector<GridTrack>& tracks, int available,
                                        int defaultSize) {
    std::vector<TrackPlacement> placed(tracks.size());
    // With no tracks, last is -1, every loop is skipped and the result is empty.
    const int last = int(tracks.size()) - 1;
    // 64-bit sums keep extra times size from overflowing int before the division.
    qint64 sum = 0;
    qint64 stretchSum = 0;
    for (int i = 0; i <= last; ++i) {
        placed[i].size = tracks[i].preferred == -1 ? defaultSize : tracks[i].preferred;
        sum += placed[i].size;
        if (tracks[i].stretch || i == last)
            stretchSum += placed[i].size;
    }
    // Example: preferred 10 (stretching) and 20 (the last), 60 available: extra 30 over a
    // stretchSum of 30 gives sizes 20 and 40, at positions 0 and 20.
    const qint64 extra = available - sum;
    // When the room is short, no track shrinks: the tracks keep their preferred sizes and run past
    // the widget's edge.
    if (extra > 0 && stretchSum > 0) {
        for (int i = 0; i <= last; ++i)
            if (tracks[i].stretch || i == last)
                placed[i].size += int(extra * placed[i].size / stretchSum);
    }
    int position = 0;
    for (TrackPlacement& track : placed) {
        track.position = position;
        position += track.size;
    }
    return placed;
}

MultilineCanvas::MultilineCanvas(QWidget* parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("MultilineCanvas"));
    setAutoFillBackground(true);
}

void MultilineCanvas::Grow(int columns, int rows) {
    if (int(columns_.size()) < columns)
        columns_.resize(columns);
    if (int(rows_.size()) < rows)
        rows_.resize(rows);
}

void MultilineCanvas::Add(int row, int column, QWidget* child) {
    check::precondition(row >= 0 && column >= 0 && child, "MultilineCanvas::Add needs a cell");
    // Growing first ensures Layout can index the tracks of this cell.
    Grow(column + 1, row + 1);
    const auto cell = cells_.find({row, column});
    // A cell whose control was deleted holds a null pointer and counts as free.
    check::assertion(cell == cells_.end() || cell->second.isNull(),
                     "MultilineCanvas::Add attempt to add a child control to a position taken by "
                     "another control.");
    child->setParent(this);
    cells_[{row, column}] = child;
    child->show();
    Layout();
    updateGeometry();
}

void MultilineCanvas::SetColumn(int index, int preferredWidth, bool stretch) {
    Grow(index + 1, 0);
    columns_[index] = {preferredWidth, stretch};
    Layout();
    updateGeometry();
}

void MultilineCanvas::SetRow(int index, int preferredHeight, bool stretch) {
    Grow(0, index + 1);
    rows_[index] = {preferredHeight, stretch};
    Layout();
    updateGeometry();
}

void MultilineCanvas::ResizeGrid(int columns, int rows) {
    for (const auto& [cell, child] : cells_)
        check::precondition(child.isNull() || (cell.first < rows && cell.second < columns),
                            "MultilineCanvas::ResizeGrid would drop a placed control");
    columns_.resize(columns);
    rows_.resize(rows);
    Layout();
    updateGeometry();
}

QWidget* MultilineCanvas::ChildAt(int row, int column) const {
    const auto cell = cells_.find({row, column});
    return cell == cells_.end() ? nullptr : cell->second.data();
}

QSize MultilineCanvas::sizeHint() const {
    return {PreferredSum(columns_, kDefaultColumnWidth), PreferredSum(rows_, kDefaultRowHeight)};
}

QSize MultilineCanvas::minimumSizeHint() const {
    // The minimum equals the preferred size, so layouts never squeeze the canvas below its
    // preferred tracks.
    return sizeHint();
}

void MultilineCanvas::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Layout();
}

void MultilineCanvas::Layout() {
    const QRect client = rect();
    // A zero-size widget, as before its first show, has nothing to place into; the next resize
    // event lays the grid out again.
    if (client.isEmpty())
        return;
    const std::vector<TrackPlacement> columns =
        PlaceTracks(columns_, client.width(), kDefaultColumnWidth);
    const std::vector<TrackPlacement> rows = PlaceTracks(rows_, client.height(), kDefaultRowHeight);
    for (const auto& [cell, child] : cells_) {
        if (child.isNull())
            continue;
        const TrackPlacement& row = rows[cell.first];
        const TrackPlacement& column = columns[cell.second];
        child->setGeometry(column.position, row.position, column.size, row.size);
    }
}

} // namespace quil
