/*
 * Checks how MultilineCanvas lays out child widgets in a grid of tracks. PlaceTracks turns each
 * track's size and stretch flag into a position and size. The canvas applies these placements to
 * the children in its cells and takes them as its own children. It refuses a second child in a
 * taken cell and deletes its children along with itself.
 */
#include "ui/common/MultilineCanvas.h"
#include "base/Check.h"
#include "support/QtPrinters.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <gtest/gtest.h>

namespace quil {
namespace {

// One placement scenario: the name labels any failure, and sizes lists the expected track sizes in
// order.
struct PlacementCase {
    const char* name;
    std::vector<GridTrack> tracks;
    int available;
    std::vector<int> sizes;
};

TEST(PlaceTracksTest, SharesTheRoomLeftOverAmongTheStretchingTracks) {
    // In "shares are rounded down", 10 is left over and is split by size: 10*10/30 = 3 and
    // 10*20/30 = 6, so one pixel is left unplaced.
    const PlacementCase cases[] = {
        {"a stretching last column takes the rest",
         {{80, false}, {-1, false}, {10, true}},
         300,
         {80, 5, 215}},
        {"without stretching, the last column takes the extra",
         {{20, false}, {30, false}, {10, false}},
         100,
         {20, 30, 50}},
        {"shares follow the sizes", {{10, true}, {20, false}, {30, false}}, 100, {20, 20, 60}},
        {"shares are rounded down", {{10, true}, {20, true}}, 40, {13, 26}},
        {"too little room shrinks nothing",
         {{80, false}, {-1, false}, {10, true}},
         50,
         {80, 5, 10}},
        {"stretching tracks of no size get nothing", {{0, true}, {0, false}}, 30, {0, 0}},
    };
    for (const PlacementCase& c : cases) {
        // In the first case the unsized track gets the default 5 passed here, giving 80+5+10 = 95,
        // and the stretching track takes the 205 left over, reaching 215.
        const std::vector<TrackPlacement> placed = PlaceTracks(c.tracks, c.available, 5);
        ASSERT_EQ(placed.size(), c.sizes.size()) << c.name;
        // Tracks are expected to follow each other with no gap, so each one starts at the sum of
        // the sizes before it.
        int position = 0;
        for (std::size_t i = 0; i < placed.size(); ++i) {
            EXPECT_EQ(placed[i].size, c.sizes[i]) << c.name << " track " << i;
            EXPECT_EQ(placed[i].position, position) << c.name << " track " << i;
            position += c.sizes[i];
        }
    }
    EXPECT_TRUE(PlaceTracks({}, 100, 5).empty());
}

TEST(MultilineCanvasTest, PlacesChildrenInTheirCellsAndFollowsTheSize) {
    MultilineCanvas canvas;
    canvas.resize(300, 100);
    canvas.show();
    auto* label = new QLabel("name");
    auto* field = new QLabel("value");
    canvas.Add(1, 0, label);
    canvas.Add(1, 2, field);
    canvas.SetColumn(0, 80, false);
    canvas.SetColumn(2, 10, true);
    canvas.SetRow(1, 20, false);
    EXPECT_EQ(canvas.ColumnCount(), 3);
    EXPECT_EQ(canvas.RowCount(), 2);
    // Row 0 and column 1 are never set and take the default 5, and ResizeGrid adds a third row of
    // 5; that gives the size hint of 80+5+10 by 5+20+5.
    canvas.ResizeGrid(3, 3);
    EXPECT_EQ(label->parentWidget(), &canvas);
    EXPECT_EQ(canvas.ChildAt(1, 2), field);
    EXPECT_EQ(label->geometry(), QRect(0, 5, 80, 20));
    EXPECT_EQ(field->geometry(), QRect(85, 5, 215, 20));
    EXPECT_EQ(canvas.sizeHint(), QSize(95, 30));

    canvas.resize(400, 100);
    EXPECT_EQ(field->geometry(), QRect(85, 5, 315, 20));
    // The last row takes the height left over.
    auto* below = new QLabel("below");
    canvas.Add(2, 2, below);
    EXPECT_EQ(below->geometry(), QRect(85, 25, 315, 75));
}

TEST(MultilineCanvasTest, AnOccupiedCellRefusesASecondChild) {
    MultilineCanvas canvas;
    canvas.Add(0, 0, new QLabel("first"));
    QLabel second("second");
    try {
        // second lives on the stack; the parent check below confirms that the refused Add left it
        // unowned.
        canvas.Add(0, 0, &second);
        ADD_FAILURE() << "the cell took a second child";
    } catch (const check::assertion_failed& failure) {
        EXPECT_STREQ(failure.what(), "MultilineCanvas::Add attempt to add a child control to a "
                                     "position taken by another control.");
    }
    EXPECT_EQ(second.parentWidget(), nullptr);
    EXPECT_EQ(qobject_cast<QLabel*>(canvas.ChildAt(0, 0))->text(), "first");
}

TEST(MultilineCanvasTest, DestroyingTheCanvasDestroysItsChildren) {
    auto* canvas = new MultilineCanvas;
    QPointer<QLabel> child = new QLabel("x");
    canvas->Add(2, 1, child);
    delete canvas;
    // The QPointer clears itself once the label is destroyed through its parent canvas.
    EXPECT_TRUE(child.isNull());
}

} // namespace
} // namespace quil
