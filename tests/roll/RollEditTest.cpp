// The piano roll's mouse rules: hit tests, insertion points, the vibrato handle table and point limits.
#include <gtest/gtest.h>

#include "RollEdit.h"
#include "RuntimeError.h"

namespace {

using namespace RollEdit;

// Three notes of 960 ticks at zoom 2 from x 1560, each box 495 wide (drawn length + 15).
std::vector<NoteRectRecord> ThreeNotes() {
    return {{1560, 1000, 495, 225}, {2040, 1210, 495, 225}, {2520, 1000, 495, 225}};
}

TEST(RollEditTest, InsertIndexAndPoint) {
    const auto rects = ThreeNotes();
    struct Case {
        double x;
        qint32 index;
        double point;
    };
    const Case cases[] = {
        {100, 0, 1560},  {1560, 0, 1560}, {2039, 0, 1560}, {2040, 1, 2040},
        {2400, 1, 2040}, {3000, 3, 3015}, {5000, 3, 3015},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(InsertIndexAtX(rects, 3, c.x), c.index) << c.x;
        EXPECT_EQ(InsertPointX(rects, 3, c.x), c.point) << c.x;
    }
    EXPECT_EQ(InsertIndexAtX({NoteRectRecord{}}, 0, 4000), 0);
    EXPECT_EQ(InsertPointX({NoteRectRecord{}}, 0, 4000), 1560);
}

TEST(RollEditTest, HitTests) {
    const auto rects = ThreeNotes();
    EXPECT_EQ(HitTestNote(rects, 1560, 1000), 0);   // left and top edges hit
    EXPECT_EQ(HitTestNote(rects, 2055, 1100), -1);  // right edge of note 0 misses, note 1 lies lower
    EXPECT_EQ(HitTestNote(rects, 1600, 1225), -1);  // bottom edge misses
    // The single zero record is no point; a real curve's points are.
    EXPECT_EQ(HitTestPoint({HandleBox{}}, 10, 10), -1);
    EXPECT_EQ(HitTestPoint({{0, 0, 0, 0}, {100, 100, 0, 0}}, 10, 10), 0);
    EXPECT_EQ(HitTestPoint({{0, 0, 0, 0}, {100, 100, 0, 0}}, 129, 70), 1);
}

TEST(RollEditTest, VibratoHandleTable) {
    const QStringList seven = QString("65 100 35 20 20 0 0").split(' ');
    // Handle 0 moved right by 10 % of the box width lowers the length by 10.
    EXPECT_EQ(DragVibratoHandle(seven, 0, 96, 0, 960, 1.92, 210)[0], QStringLiteral("55.0"));
    EXPECT_EQ(DragVibratoHandle(seven, 0, 960, 0, 960, 1.92, 210)[0], QStringLiteral("20.0"));
    // Two ms of cycle to the right: eight items, the others keep their text.
    const QStringList cycle = DragVibratoHandle(seven, 1, 2 * 1.92, 0, 960, 1.92, 210);
    EXPECT_EQ(cycle, QString("65 102.0 35 20 20 0 0 ").split(' '));
    EXPECT_EQ(DragVibratoHandle(seven, 2, 0, -210, 960, 1.92, 210)[2], QStringLiteral("135.0"));
    EXPECT_EQ(DragVibratoHandle(seven, 3, 0, 2100, 960, 1.92, 210)[2], QStringLiteral("200.0"));
    try {
        DragVibratoHandle(seven, 0, 10, 0, 0, 1.92, 210);
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), ErrDivZero);
    }
}

TEST(RollEditTest, PointLimits) {
    PointLimits l;
    l.points = {{2000, 1105, 0, 0}, {2200, 1105, 0, 0}, {2400, 1105, 0, 0}};
    l.boxX = 2010;
    l.boxWidth = 495;
    l.base = 1105;
    l.first = true;
    // Middle point: between its neighbours, within 20 rows.
    l.index = 1;
    double nx = 2600, ny = 1105 - 30 * 210.0;
    LimitPoint(l, nx, ny);
    EXPECT_EQ(nx, 2400);
    EXPECT_EQ(ny, 1105 - 20 * 210.0);
    // Last point: sideways only, never past the note's end.
    l.index = 2;
    nx = 9000, ny = 0;
    LimitPoint(l, nx, ny);
    EXPECT_EQ(nx, 2505);
    EXPECT_EQ(ny, 1105);
    // First point of note 0: at most half a beat (480 twips at zoom 2) before the note.
    l.index = 0;
    nx = 0, ny = 0;
    LimitPoint(l, nx, ny);
    EXPECT_EQ(nx, 2010 - 480);
    EXPECT_EQ(ny, 1105);
}

}  // namespace
