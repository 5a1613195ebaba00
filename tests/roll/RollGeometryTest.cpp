// The piano roll's coordinate rules: note boxes, beat lines, scroll ranges and font sizes.
#include <gtest/gtest.h>

#include "RollGeometry.h"

namespace {

// Only the width and height are set, so every expected number below also rests on RollView's other
// defaults for scroll, zoom and row height.
RollView DefaultView() {
    RollView v;
    v.Width = 12000;
    v.Height = 6000;
    return v;
}

TEST(RollGeometryTest, NoteBoxesSnapAndHideByTheirPlace) {
    struct Case {
        const char* what;
        int hScroll;
        qint64 ticksBefore;
        qint32 length;
        qint32 noteNumber;
        bool laidOut;
        NoteRectRecord expected;  // X, Y, Width, Height
    };
    // Tempo 90 marks the old box: the check at the loop's end expects it kept by every case whose
    // expected height is not 225, and replaced by the 135 given to PlaceNote otherwise.
    const NoteRectRecord old{100, 200, 300, 400, 90};
    const Case cases[] = {
        {"a beat at the start", 0, 0, 960, 36, true, {1560, 10080, 495, 225}},
        {"too short for its own width", 0, 0, 10, 36, true, {1560, 10080, 20, 225}},
        {"cut by the left edge", 1, 1440, 960, 36, true, {1320, 10080, 495, 225}},
        {"ending before x = 1", 2, 0, 480, 36, false, {-360, 200, 300, 400}},
        {"under the ruler keeps its old box", 0, 0, 960, 83, true, {-300, 200, 300, 400}},
        {"1920 past the right edge", 0, 24710, 960, 36, true, {13920, 10080, 495, 225}},
        {"further right", 0, 24712, 960, 36, false, {-360, 200, 300, 400}},
    };
    for (const Case& c : cases) {
        RollView v = DefaultView();
        v.HScroll = c.hScroll;
        const RollGeometry::NoteSpan span = RollGeometry::LayoutNote(v, c.ticksBefore, c.length);
        EXPECT_EQ(span.laidOut, c.laidOut) << c.what;
        NoteRectRecord rect = old;
        // A span that LayoutNote leaves out is never placed, only hidden, which moves X to -360
        // and keeps the rest of the old box.
        if (span.laidOut) {
            RollGeometry::PlaceNote(rect, v, span, RollGeometry::RowTop(v, c.noteNumber), 135);
        } else {
            RollGeometry::HideNote(rect);
        }
        EXPECT_EQ(rect.X, c.expected.X) << c.what;
        EXPECT_EQ(rect.Y, c.expected.Y) << c.what;
        EXPECT_EQ(rect.Width, c.expected.Width) << c.what;
        EXPECT_EQ(rect.Height, c.expected.Height) << c.what;
        EXPECT_EQ(rect.Tempo, c.expected.Height == 225 ? 135 : 90) << c.what;
    }
}

TEST(RollGeometryTest, BeatLinesRowsAndFonts) {
    // The expected spacings equal 1920 divided by the zoom (1920 / 7 = 274.28, truncated to 274),
    // and the last beat line is 12 times the zoom.
    for (const auto& [zoom, spacing, last] : {std::tuple{0.5f, 3840, 6}, {2.0f, 960, 24}, {7.0f, 274, 84}}) {
        EXPECT_EQ(RollGeometry::BeatSpacing(zoom), spacing) << zoom;
        EXPECT_EQ(RollGeometry::LastBeatLine(zoom), last) << zoom;
    }
    for (const auto& [row, font, ruler] :
         {std::tuple{150, 7.0, 255.0f}, {210, 9.0, 375.0f}, {360, 14.0, 675.0f}}) {
        EXPECT_EQ(RollGeometry::FontSize(qint16(row)), font);
        EXPECT_EQ(RollGeometry::RulerHeightFor(qint16(row)), ruler);
    }
    // A negative vertical scroll moves the rows down: row 83 then starts at 420, and its centre
    // lies 105 below that, half of a 210 row.
    RollView v = DefaultView();
    v.VScroll = -1;
    EXPECT_EQ(RollGeometry::RowTop(v, 83), 420);
    EXPECT_EQ(RollGeometry::RowCentre(v, 83), 525);
    EXPECT_EQ(RollGeometry::RowNoteNumber(v, 420), 83);
    EXPECT_EQ(RollGeometry::TickX(v, 960), 2045);
    // XTick must turn the x that TickX gave back into the same tick.
    EXPECT_EQ(RollGeometry::XTick(v, 2045), 960);
}

TEST(RollGeometryTest, ScrollRanges) {
    EXPECT_EQ(RollGeometry::VScrollMax(210, 7500), 51);
    EXPECT_EQ(RollGeometry::VScrollMax(150, 20000), 0);
    // A song shorter than the view still scrolls 32 beats; a longer one by its overhang, rounded.
    EXPECT_EQ(RollGeometry::HScrollMax(1920, 12000, 2), 32);
    // One more 1920 ticks raises the maximum from 42 to 44, so each 960-tick beat past the view
    // adds one step at zoom 2.
    EXPECT_EQ(RollGeometry::HScrollMax(27120 + 1920 * 10 + 960, 12000, 2), 42);
    EXPECT_EQ(RollGeometry::HScrollMax(27120 + 1920 * 11 + 960, 12000, 2), 44);
}

}  // namespace
