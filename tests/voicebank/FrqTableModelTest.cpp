// The frequency table editor's table without a window: edits, the key box rule and the graph.
#include <gtest/gtest.h>

#include "FrqTableModel.h"

namespace {

// Data holds two numbers per frame, the frequency and then 1000.0 as its second value. Both the
// header average and Key start at 220.
FrqTableModel Table(const QList<double>& frequencies) {
    FrqTableModel t;
    for (double f : frequencies) t.Data << f << 1000.0;
    t.Header.frameCount = int(frequencies.size());
    t.Header.averageFreq = 220;
    t.Key = 220;
    return t;
}

TEST(FrqTableModel, EditsOnTheSelectedFrames) {
    const struct {
        FrqTableModel::Edit edit;
        double before, after;
        QString text;
    } table[] = {
        {FrqTableModel::Edit::Half, 55.0, 27.5, "27.50000000"},
        {FrqTableModel::Edit::Times2, 100, 200, "200.00000000"},
        {FrqTableModel::Edit::Times3, 100, 300, "300.00000000"},
        {FrqTableModel::Edit::Third, 100, 100.0 / 3, "33.33333333"},
        {FrqTableModel::Edit::NoPitch, 100, 55.0, ""},
    };
    // Each edit is applied to frame 0 only. Its returned text is the new frequency with eight
    // decimals, for example 100 / 3 gives "33.33333333". NoPitch stores 55 and returns an empty
    // text. Frame 1 must keep 400.
    for (const auto& c : table) {
        FrqTableModel t = Table({c.before, 400});
        EXPECT_EQ(t.Apply(c.edit, {0}), c.text);
        EXPECT_DOUBLE_EQ(t.Frequency(0), c.after);
        EXPECT_DOUBLE_EQ(t.Frequency(1), 400);
        EXPECT_TRUE(t.Changed);
    }
    // 1e308 * 3 overflows to infinity, so the edit leaves the frame at 1e308.
    FrqTableModel huge = Table({1e308});
    huge.Apply(FrqTableModel::Edit::Times3, {0});
    EXPECT_DOUBLE_EQ(huge.Frequency(0), 1e308);  // an infinite frame is refused
    FrqTableModel none = Table({100});
    none.Apply(FrqTableModel::Edit::Times2, {});
    EXPECT_TRUE(none.Changed);  // even with nothing selected
}

// StraightLine needs at least two frames between its ends, so (0, 1) and (2, 2) are refused and
// leave Changed false. For (0, 3), frames 1 and 2 are interpolated from 100 to 400, giving 200 and
// 300. Frame 4 stays 7.
TEST(FrqTableModel, StraightLineNeedsTwoFramesBetween) {
    FrqTableModel t = Table({100, 1, 1, 400, 7});
    EXPECT_FALSE(t.StraightLine(0, 1));
    EXPECT_FALSE(t.StraightLine(2, 2));
    EXPECT_FALSE(t.Changed);
    EXPECT_TRUE(t.StraightLine(0, 3));
    EXPECT_EQ(t.Lines(), (QStringList{"100.00000000", "200.00000000", "300.00000000", "400.00000000", "7.00000000"}));
}

// A valid key is rounded to eight decimals: 220.123456789 becomes 220.12345679. Text that is not a
// number, is negative, is zero or is empty is refused; the box gets the current Key's text back
// and Key does not change.
TEST(FrqTableModel, KeyBoxRule) {
    FrqTableModel t = Table({100});
    EXPECT_EQ(t.KeyBoxText("220.123456789"), "220.12345679");
    EXPECT_DOUBLE_EQ(t.Key, 220.12345679);
    EXPECT_TRUE(t.Changed);
    for (const char* bad : {"abc", "-5", "0", ""}) {
        EXPECT_EQ(t.KeyBoxText(bad), "220.12345679") << bad;
        EXPECT_DOUBLE_EQ(t.Key, 220.12345679);
    }
    // TakeKeyForWrite("0") keeps the header average of 220 and returns its formatted text. A
    // positive value is stored in the header and its text is returned unchanged.
    EXPECT_EQ(t.KeyBoxText("220.12345679"), "220.12345679");
    // "書き込む" with 0 in the box keeps the header's average and restores its text.
    EXPECT_EQ(t.TakeKeyForWrite("0"), "220.00000000");
    EXPECT_DOUBLE_EQ(t.Header.averageFreq, 220);
    EXPECT_EQ(t.TakeKeyForWrite("230.5"), "230.5");
    EXPECT_DOUBLE_EQ(t.Header.averageFreq, 230.5);
}

// Frames at 55 count as having no pitch, so the mean of frames 0..2 is (100 + 300) / 2 = 200.
// Selecting only frame 1 leaves nothing to average, which gives no value.
TEST(FrqTableModel, KeyMeanSkipsFramesWithoutPitch) {
    FrqTableModel t = Table({100, 55, 300});
    EXPECT_DOUBLE_EQ(*t.KeyMean({0, 1, 2}, t.Lines()), 200);
    EXPECT_FALSE(t.KeyMean({1}, t.Lines()));
    EXPECT_FALSE(t.SetFrame(0, "-5"));
    EXPECT_FALSE(t.SetFrame(0, "x"));
    EXPECT_TRUE(t.SetFrame(0, "55"));
    EXPECT_DOUBLE_EQ(t.Frequency(0), 55.0);
}

TEST(FrqTableModel, GraphBreaksAtFramesWithoutPitchAndStaysBlankWhenNarrow) {
    FrqTableModel t = Table({220, 220, 55, 220, 220});
    EXPECT_TRUE(t.DrawFrqGraph(4800, 4695, 0, {}).isEmpty());
    const QList<DrawOp> ops = t.DrawFrqGraph(7665, 4695, 0, {false, false, false, true, false});
    int boxes = 0;
    QList<double> links;
    for (const DrawOp& op : ops) {
        if (op.kind == DrawOp::Kind::Box) ++boxes;
        // Frame links run from (c + 4800) to (c + 4860).
        if (op.kind == DrawOp::Kind::Line && op.x2 - op.x1 == 60 && (op.color == 255 || op.color == 0xFF0000))
            links << (op.x1 - 4800) / 60;
    }
    EXPECT_EQ(boxes, 4);
    EXPECT_EQ(links, (QList<double>{1, 4}));  // none into or out of frame 2
    // Five frames fit in the 45.75-frame view, so there is nothing to scroll. With 400 frames the
    // maximum is 399 - 46 = 353.
    EXPECT_EQ(t.ScrollMax(7665), 0);
    FrqTableModel longer = Table(QList<double>(400, 220));
    EXPECT_EQ(longer.ScrollMax(7665), 399 - 46);  // (7665 - 4920) / 60 = 45.75 frames in view
}

}  // namespace
