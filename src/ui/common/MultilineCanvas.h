#pragma once

#include <QPointer>
#include <QWidget>
#include <map>
#include <utility>
#include <vector>

namespace quil {

// One column or row of the grid: a preferred size (-1 for the default) and whether it takes
// a share of the room left over.
struct GridTrack {
    int preferred = -1;
    bool stretch = false;
};

struct TrackPlacement {
    int position = 0;
    int size = 0;
};

// Sizes and positions of the tracks along one side of the grid. Every track gets its
// preferred size; the room left over goes to the stretching tracks (always including the
// last one) in proportion to their sizes, rounded down.
std::vector<TrackPlacement> PlaceTracks(const std::vector<GridTrack>& tracks, int available,
                                        int defaultSize);

// A child window that arranges controls in a grid of fixed and stretching columns and rows,
// one control per cell. The canvas owns the controls placed on it.
class MultilineCanvas : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDefaultColumnWidth = 5;
    static constexpr int kDefaultRowHeight = 5;

    explicit MultilineCanvas(QWidget* parent = nullptr);

    // Places the control in the cell, growing the grid as needed. A cell that already holds
    // a control is a failure, and the control stays where it was.
    void Add(int row, int column, QWidget* child);
    void SetColumn(int index, int preferredWidth, bool stretch);
    void SetRow(int index, int preferredHeight, bool stretch);
    // Sets the number of tracks; tracks that hold a control cannot be dropped.
    void ResizeGrid(int columns, int rows);

    int ColumnCount() const { return int(columns_.size()); }
    int RowCount() const { return int(rows_.size()); }
    QWidget* ChildAt(int row, int column) const;

    // The room the preferred sizes ask for.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Grow(int columns, int rows);
    void Layout();

    std::vector<GridTrack> columns_;
    std::vector<GridTrack> rows_;
    std::map<std::pair<int, int>, QPointer<QWidget>> cells_;
};

} // namespace quil
