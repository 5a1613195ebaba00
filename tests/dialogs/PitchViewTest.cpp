// The pitch editor's view: markers by zoom, range marking, freehand, drag tools, clipboard edits, labels.
#include <gtest/gtest.h>

#include <vector>

#include "PitchView.h"

namespace {

// Every test starts from the same one-second list at the default zoom; tests that loop call SetUp
// again to get this state back.
class PitchViewTest : public testing::Test {
protected:
    void SetUp() override {
        view.List.Open(120, "", {44100, 1, 88200, 2}, 0, {0, 0, 0, 1000, 0, 0, 0});
        view.ResetView();
    }
    void Set(const std::vector<float>& values) {
        for (size_t i = 0; i < values.size(); ++i) view.List.PitchPoints[qint32(i)] = values[i];
    }
    void Expect(const std::vector<double>& values) {
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR(view.List.PitchPoints[qint32(i)], values[i], 0.005) << "point " << i;
    }
    // The x of the middle of point i's marker.
    double MarkerX(qint32 i) const { return view.MarkerLeft(i) + view.MarkerSize() / 2; }
    // Press, move and release at one height: a sweep that marks the points it crosses.
    void Mark(double from, double to) {
        view.MouseDown(from, 500);
        view.MouseMove(to, 500);
        view.MouseUp(to);
    }

    PitchView view;
};

// From horizontal zoom 6 up, no marker is drawn but the lines still are. A press with the freehand
// tool then changes no value, unlike at the default zoom.
TEST_F(PitchViewTest, MarkersHideFromZoomSixButMarkingStillSelects) {
    EXPECT_TRUE(view.MarkerVisible(0));
    while (view.HZoom < 6) view.ZoomOut();
    for (qint32 i = 0; i <= view.List.LastPoint; ++i) ASSERT_FALSE(view.MarkerVisible(i));
    EXPECT_TRUE(view.LineVisible(0));
    // A point counts up to 75 twips right of its place, more than the spacing at this zoom.
    Mark(view.MarkerLeft(2), view.MarkerLeft(4));
    EXPECT_EQ(view.SelFirst, 1);
    EXPECT_EQ(view.SelLast, 4);
    view.CurrentTool = 6;
    view.MouseDown(view.MarkerLeft(3) + 10, view.ZeroY - 450);
    Expect({0, 0, 0, 0, 0});
}

// The loops end because each zoom call returns false once it reaches its limit: horizontal 1..12,
// vertical 15..150.
TEST_F(PitchViewTest, ZoomStopsAtItsLimits) {
    while (view.ZoomIn()) {
    }
    EXPECT_EQ(view.HZoom, 1);
    while (view.ZoomOut()) {
    }
    EXPECT_EQ(view.HZoom, 12);
    while (view.VZoomIn()) {
    }
    EXPECT_EQ(view.VZoom, 150);
    while (view.VZoomOut()) {
    }
    EXPECT_EQ(view.VZoom, 15);
    EXPECT_EQ(view.MarkerSize(), 45);
    EXPECT_EQ(view.MarkerOffset(), 15);
}

// Releasing over markers selects them; releasing in a gap clears the selection and puts the
// insertion point at the next point.
TEST_F(PitchViewTest, MarkingSelectsWhatItCoversAndLeavesAnInsertionMark) {
    Mark(MarkerX(1), MarkerX(3));
    EXPECT_EQ(view.SelFirst, 1);
    EXPECT_EQ(view.SelLast, 3);
    EXPECT_TRUE(view.IsSelected(2));
    EXPECT_FALSE(view.IsSelected(4));
    EXPECT_FALSE(view.InsertionMarkShown());
    // Between two markers: nothing selected, the next point is where a paste goes.
    const double gap = view.MarkerLeft(3) - 10;
    Mark(gap, gap);
    EXPECT_EQ(view.SelFirst, -1);
    EXPECT_FALSE(view.IsSelected(2));
    EXPECT_EQ(view.InsertPoint, 3);
    EXPECT_TRUE(view.InsertionMarkShown());
}

// At the default vertical zoom a point moves one unit per 45 twips: 450 above ZeroY gives 10, and
// 90 below gives -2.
TEST_F(PitchViewTest, FreehandSetsThePointsUnderThePointer) {
    view.CurrentTool = 6;
    view.MouseDown(MarkerX(1), view.ZeroY - 450);
    view.MouseMove(MarkerX(2), view.ZeroY + 90);
    Expect({0, 10, -2, 0});
}

// The values after the selection move left and zeros fill the end. The selection is cleared, so a
// second delete does nothing.
TEST_F(PitchViewTest, DeleteClosesTheGap) {
    Set({0, 1, 2, 3, 4, 5});
    view.SelFirst = 2;
    view.SelLast = 3;
    view.DeleteSelection();
    Expect({0, 1, 4, 5, 0, 0});
    EXPECT_EQ(view.SelFirst, -1);
    view.DeleteSelection();
    Expect({0, 1, 4, 5, 0, 0});
}

// With no selection, a paste inserts at InsertPoint and shifts later values right. The value in
// the last element falls off, and the pasted values become the selection.
TEST_F(PitchViewTest, PasteAtTheInsertionMarkShiftsLaterValuesRight) {
    const qint32 last = view.List.LastElement();
    Set({0, 1, 2, 3});
    view.List.PitchPoints[last] = 9;
    view.SelFirst = view.SelLast = -1;
    view.InsertPoint = 2;
    view.Paste("7.5 8 ");
    Expect({0, 1, 7.5, 8, 2, 3});
    EXPECT_EQ(view.SelFirst, 2);
    EXPECT_EQ(view.SelLast, 3);
    EXPECT_EQ(view.List.LastElement(), last);  // the last value was pushed out
    EXPECT_EQ(view.List.PitchPoints[last], 0);
}

// Three selected points replaced by one value close the gap. A non-numeric item pastes as 0, and
// an empty paste changes nothing.
TEST_F(PitchViewTest, PasteOverFewerPointsOrMoreClosesOrOpensTheGap) {
    Set({0, 1, 2, 3, 4, 5});
    view.SelFirst = 1;
    view.SelLast = 3;
    view.Paste("9");
    Expect({0, 9, 4, 5});
    view.Paste("x");
    Expect({0, 0, 4, 5});
    view.Paste("");
    Expect({0, 0, 4, 5});
}

// Copying rounds to two decimals with a trailing space. With no selection every point is copied,
// so splitting gives one item more than there are points.
TEST_F(PitchViewTest, CopyThenPasteOverTheSameSelectionKeepsTheValues) {
    Set({0, 1.234f, -2.5f, 3.006f, 4});
    view.SelFirst = 1;
    view.SelLast = 3;
    const QString text = view.CopyText();
    EXPECT_EQ(text, "1.23 -2.50 3.01 ");
    view.Paste(text);
    Expect({0, 1.23, -2.5, 3.01, 4});
    view.SelFirst = view.SelLast = -1;
    EXPECT_EQ(view.CopyText().split(' ').size(), view.List.PitchPoints.size() + 1);
    view.SelectAll();
    EXPECT_EQ(view.SelLast, view.List.LastElement());
}

// The marker is grabbed 20 twips below its top and moved 450 up. The result is just under 10, and
// releasing clears DragPoint to -1.
TEST_F(PitchViewTest, DraggingAMarkerSetsItsValue) {
    view.SelFirst = view.SelLast = 0;
    view.MarkerDown(5, view.MarkerTop(5) + 20);
    view.MarkerMove(view.MarkerTop(5) + 20 - 450);
    EXPECT_NEAR(view.List.PitchPoints[5], 10 - 0.5 / 45, 1e-4);
    view.MarkerUp();
    EXPECT_EQ(view.DragPoint, -1);
}

struct ToolCase {
    qint16 tool;
    std::vector<double> values;
};

class DragToolTest : public PitchViewTest, public testing::WithParamInterface<ToolCase> {};

// Point 4 is dragged to ZeroY − MarkerOffset − 20·VZoom, which is +20. Tool 0 and tool 6 move only
// that point, tool 1 sets all of 0..8, tool 2 falls off linearly to the ends, and tool 4 falls off
// along an S-curve.
TEST_P(DragToolTest, ShapesTheSelectionFromTheDraggedPoint) {
    view.CurrentTool = GetParam().tool;
    view.SelFirst = 0;
    view.SelLast = 8;
    // Point 4 dragged to +20.0.
    view.MarkerDown(4, view.MarkerTop(4));
    view.MarkerMove(view.ZeroY - view.MarkerOffset() - 20 * view.VZoom);
    Expect(GetParam().values);
}

INSTANTIATE_TEST_SUITE_P(Tools, DragToolTest,
                         testing::Values(ToolCase{0, {0, 0, 0, 0, 20, 0, 0, 0, 0}},
                                         ToolCase{1, {20, 20, 20, 20, 20, 20, 20, 20, 20, 0}},
                                         ToolCase{2, {0, 5, 10, 15, 20, 15, 10, 5, 0}},
                                         ToolCase{4, {0, 2.93, 10, 17.07, 20, 17.07, 10, 2.93, 0}},
                                         ToolCase{6, {0, 0, 0, 0, 20, 0, 0, 0, 0}}));

// Dragging a marker moves it with its value, except a selected one under the freehand tool "F": its
// value follows the pointer while it and its lines stay in place until the release.
TEST_F(PitchViewTest, ASelectedMarkerDraggedWithTheFreehandToolStaysInPlace) {
    // The marker stays in place only with tool 6 and point 4 inside the selection. Two moves check
    // that the value follows the latest pointer position, and after the release the marker sits at
    // that value.
    const struct {
        qint16 tool;
        qint32 selFirst, selLast;
        bool stays;
    } cases[] = {{6, 0, 8, true}, {6, 4, 4, true}, {6, 0, 3, false}, {0, 0, 8, false}, {2, 0, 8, false}};
    for (const auto& c : cases) {
        SetUp();
        view.CurrentTool = c.tool;
        view.SelFirst = c.selFirst;
        view.SelLast = c.selLast;
        const double top = view.MarkerTop(4);
        const QPointF line = view.LineStart(4);
        view.MarkerDown(4, top);
        view.MarkerMove(view.ZeroY - view.MarkerOffset() - 20 * view.VZoom);
        view.MarkerMove(view.ZeroY - view.MarkerOffset() - 10 * view.VZoom);
        EXPECT_NEAR(view.List.PitchPoints[4], 10, 0.01) << "tool " << c.tool;
        EXPECT_EQ(view.MarkerTop(4) == top, c.stays) << "tool " << c.tool;
        EXPECT_EQ(view.LineStart(4) == line, c.stays) << "tool " << c.tool;
        view.MarkerUp();
        EXPECT_NEAR(view.MarkerTop(4), view.ZeroY - view.MarkerOffset() - 10 * view.VZoom, 1) << c.tool;
    }
}

// A marker outside the selection moves alone, even with a tool that shapes the selection.
TEST_F(PitchViewTest, AMarkerOutsideTheSelectionMovesAlone) {
    view.CurrentTool = 2;
    view.SelFirst = 0;
    view.SelLast = 3;
    view.MarkerDown(6, view.MarkerTop(6));
    view.MarkerMove(view.ZeroY - view.MarkerOffset() - 20 * view.VZoom);
    Expect({0, 0, 0, 0, 0, 0, 20, 0});
}

// One tenth of a second is 4410 samples, or 4410/256 points of 300 twips each, divided by HZoom.
// The first label sits 75 twips left of the note start.
TEST_F(PitchViewTest, TimeLabelsCountTenthsFromTheNoteStart) {
    const QList<PitchTimeLabel> labels = view.TimeLabels();
    ASSERT_GT(labels.size(), 2);
    EXPECT_EQ(labels[0].text, "0.0");
    EXPECT_EQ(labels[1].text, "0.1");
    EXPECT_DOUBLE_EQ(labels[0].x, view.X(view.List.OffsetX + view.List.PreX) - 75);
    EXPECT_NEAR(labels[1].x - labels[0].x, 44100 * 30.0 / 256 / view.HZoom, 1e-6);
}

// 4000 flat samples thin to fewer than 1000 vertices. From the third vertex on, each lies at least
// 12 twips right of the one before.
TEST_F(PitchViewTest, WaveformIsThinnedToOneVertexPerCell) {
    QList<qint16> flat(4000, 0);
    const QList<QPointF> vertices = view.WaveVertices(flat, 0);
    // One vertex per 15-twip column at most: 4 samples are about 2.3 twips at zoom 2.
    EXPECT_LT(vertices.size(), 4000 / 4);
    for (qsizetype k = 2; k < vertices.size(); ++k) EXPECT_GE(vertices[k].x() - vertices[k - 1].x(), 12);
}

}  // namespace
