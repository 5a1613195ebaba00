// The oto editor's view without a window: release clamps, millisecond texts, zoom, scroll and drawing.
#include <gtest/gtest.h>

#include <cmath>

#include "OtoView.h"
#include "SampleFiles.h"
#include "VoicebankTestKit.h"

namespace {

// Samples per second; the positions and lengths below are counted in samples.
constexpr double kSecond = 44100;

// L = 1 s, offset 100 ms, blank 200 ms, consonant 50 ms, at zoom 1 without scroll.
OtoView Entry() {
    // Values are in samples: 4410 offset, 2205 consonant, 8820 blank, then 2646 and 1323 for the
    // remaining two entries.
    OtoView v;
    v.L = kSecond;
    v.Z = 1;
    v.Values = {0.1 * kSecond, 0.05 * kSecond, 0.2 * kSecond, 0.06 * kSecond, 0.03 * kSecond};
    return v;
}

// Each release is clamped by its own rule. Offset has a floor of 0 and no ceiling. Consonant is
// stored relative to the offset: released at 5L it stores 5L - offset. Blank is measured back from
// the end: released at L - 1000 it stores 1000, past the end it stores 0, and near the offset it
// is capped at L - consonant - offset. Pre and Overlap are relative to the offset and capped at L
// - offset - blank.
TEST(OtoViewRelease, HandlesAreClampedAsTheEntryAllows) {
    const double L = kSecond, offset = 0.1 * kSecond, consonant = 0.05 * kSecond, blank = 0.2 * kSecond;
    const struct {
        int handle;
        double p;  // the sample position the handle's centre is released at
        double stored;
    } table[] = {
        {OtoView::Offset, -500, 0},
        {OtoView::Offset, 3 * L, 3 * L},  // no upper limit
        {OtoView::Consonant, offset - 10, 0},
        {OtoView::Consonant, 5 * L, 5 * L - offset},
        {OtoView::Pre, offset - 10, 0},
        {OtoView::Overlap, offset - 10, 0},
        {OtoView::Blank, L + 100, 0},
        {OtoView::Blank, offset + 10, L - consonant - offset},
        {OtoView::Blank, L - 1000, 1000},
        {OtoView::Pre, L - 10, L - offset - blank},
        {OtoView::Overlap, L - 10, L - offset - blank},
        {OtoView::Pre, offset + 300, 300},
    };
    for (const auto& c : table) {
        OtoView v = Entry();
        // The argument inverts the view's mapping: Release adds 60 and S to the handle position
        // and multiplies by Z, so it recovers the sample position p.
        v.Release(c.handle, c.p / v.Z - 60 - v.S);
        EXPECT_DOUBLE_EQ(v.Values[c.handle], c.stored) << c.handle << " at " << c.p;
    }
}

TEST(OtoViewRelease, HandleCentreIsMeasuredWithZoomAndScroll) {
    OtoView v = Entry();
    v.Z = 2;
    v.S = 600;
    // (940 + 60 + 600) · 2 = 3200 samples, so both the scroll and the zoom enter the stored
    // offset.
    v.Release(OtoView::Offset, 1000 - 60);
    EXPECT_DOUBLE_EQ(v.Values[OtoView::Offset], (1000 + 600) * 2);
}

TEST(OtoViewText, WholeMillisecondsRoundHalfUp) {
    const struct {
        double ms;
        QString text;
    } table[] = {{0.6, "1"}, {2.5, "3"}, {0.4, "0"}, {58, "58"}, {-3, "-3"}, {-2.5, "-2"}};
    // Samples are divided by 44.1 to get milliseconds, and halves round up toward positive
    // infinity: 2.5 gives "3" and -2.5 gives "-2".
    for (const auto& c : table) EXPECT_EQ(OtoView::MsText(c.ms * 44.1), c.text) << c.ms;
}

TEST(OtoViewZoom, StepsAndLimits) {
    OtoView v;
    std::vector<double> seen;
    // The first ZoomIn lands on 1, then Z halves down to a floor of 0.25. ZoomOut doubles back up
    // to 1, then steps by 1 up to a ceiling of 8.
    for (int i = 0; i < 4; ++i) {
        v.ZoomIn();
        seen.push_back(v.Z);
    }
    EXPECT_EQ(seen, (std::vector<double>{1, 0.5, 0.25, 0.25}));
    seen.clear();
    for (int i = 0; i < 11; ++i) {
        v.ZoomOut();
        seen.push_back(v.Z);
    }
    EXPECT_EQ(seen, (std::vector<double>{0.5, 1, 2, 3, 4, 5, 6, 7, 8, 8, 8}));
}

TEST(OtoViewScroll, RangeAndFirstValue) {
    OtoView v = Entry();
    v.W = 9000;
    v.Z = 2;
    // (44100 / 2 - 9000) / 60 = 217.5, which lround makes 218.
    EXPECT_EQ(v.ScrollMax(), int(std::lround((kSecond / 2 - 9000) / 60)));
    EXPECT_EQ(v.LargeChange(), 75);
    v.Values[OtoView::Offset] = 0.1 * kSecond;  // 4410 / 2 / 60 - 10 = 26.75
    EXPECT_EQ(v.FirstScrollValue(), 27);
    v.Values[OtoView::Offset] = 100;
    EXPECT_EQ(v.FirstScrollValue(), 0);
    // 600 s at Z 0.25 is over 100 million samples across, far more than fits, so ScrollMax stops
    // at 32767.
    v.L = 600 * kSecond;  // ten minutes at the smallest zoom
    v.Z = 0.25;
    EXPECT_EQ(v.ScrollMax(), 32767);
    // At L = 1000 the whole entry fits in the width, so both ScrollMax and LargeChange are 0.
    v.L = 1000;
    EXPECT_EQ(v.ScrollMax(), 0);
    EXPECT_FALSE(v.LargeChange());
}

// A 220 Hz tone with its table: 240 Hz frames over a 220 Hz average, frames 10 to 12 without pitch.
class OtoViewDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        // Half a second of tone gives 22050 samples and 22050 / 256 + 1 = 87 frames in the table
        // written beside the WAV.
        const int frames = 44100 / 2;
        QByteArray wav = TestFiles::ToneWav(frames);
        bank.WriteBytes("a.wav", wav);
        FrqHeader header;
        std::memcpy(header.magic, "FREQ0003", 8);
        header.samplesPerFrame = 256;
        header.averageFreq = 220;
        header.frameCount = frames / 256 + 1;
        QList<double> data;
        for (int k = 0; k < header.frameCount; ++k) data << (k >= 10 && k <= 12 ? 55.0 : 240.0) << 1000.0;
        ASSERT_TRUE(SampleFiles::WriteFrqTable(header, data, bank.Path("a.wav")));
        view.W = 9000;
        view.H = 3000;
        view.Y0 = 1400;
        view.Z = 1;
        // The millisecond texts 100, 50, 200, 60 and 30 load as 4410, 2205, 8820, 2646 and 1323
        // samples.
        ASSERT_TRUE(view.LoadEntry(bank.Path("a.wav"), {"100", "50", "200", "60", "30"}));
    }
    TempBank bank;
    OtoView view;
};

TEST_F(OtoViewDrawing, BandsLinesRulerAndABrokenPitchCurve) {
    EXPECT_EQ(view.FileName, "a.wav");
    EXPECT_DOUBLE_EQ(view.L, 22050);
    const QList<DrawOp> ops = view.DrawOtoView();
    ASSERT_GE(ops.size(), 6);
    // At zoom 1, x is in samples. The offset band ends at 4410, the consonant band at 4410 + 2205,
    // and the blank band starts 8820 before the end at 22050, at 13230. The last band runs from
    // the end out to the width of 9000.
    const double xo = 4410, xc = 4410 + 2205, e = 22050, xb = e - 8820;
    const struct {
        double x1, y1, x2;
        qint32 color;
    } bands[] = {{0, 0, xo, OtoView::kBandColor},
                 {xo, 0, xc, OtoView::kConsonantColor},
                 {xc, 9, xb, OtoView::kWhite},
                 {xb, 0, e, OtoView::kBandColor},
                 {e, 0, 9000, OtoView::kPastEndColor}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(ops[i].kind, DrawOp::Kind::FilledBox) << i;
        EXPECT_DOUBLE_EQ(ops[i].x1, bands[i].x1) << i;
        EXPECT_DOUBLE_EQ(ops[i].y1, bands[i].y1) << i;
        EXPECT_DOUBLE_EQ(ops[i].x2, bands[i].x2) << i;
        EXPECT_DOUBLE_EQ(ops[i].y2, 3000) << i;
        EXPECT_EQ(ops[i].color, bands[i].color) << i;
    }
    // After the five bands comes the red line, drawn at Y0 = 1400 out to the full width.
    EXPECT_EQ(ops[5].kind, DrawOp::Kind::Line);
    EXPECT_EQ(ops[5].color, OtoView::kRed);
    EXPECT_DOUBLE_EQ(ops[5].y1, 1400);
    EXPECT_DOUBLE_EQ(ops[5].x2, 9000);

    QStringList ruler;
    int waves = 0;
    std::vector<double> pitchEnds;
    for (const DrawOp& op : ops) {
        if (op.kind == DrawOp::Kind::Text) ruler << op.text;
        if (op.kind == DrawOp::Kind::Line && op.color == OtoView::kWaveColor) ++waves;
        if (op.kind == DrawOp::Kind::Line && op.color == OtoView::kPitchColor) pitchEnds.push_back(op.x2);
        EXPECT_TRUE(std::isfinite(op.x1) && std::isfinite(op.y1) && std::isfinite(op.x2) &&
                    std::isfinite(op.y2));
    }
    // Ruler labels are seconds in tenths, starting at "0.0".
    EXPECT_EQ(ruler.mid(0, 3), (QStringList{"0.0", "0.1", "0.2"}));
    EXPECT_GT(waves, 100);
    // Frames 10..12 have no pitch: no segment ends in them or in frame 13.
    ASSERT_FALSE(pitchEnds.empty());
    // Each frame spans 256 samples, so frames 10 to 13 cover 2560 to 3328, widened by 1 on each
    // side. A pitch segment may end at 9 · 256, the last frame before the gap.
    for (double x : pitchEnds) EXPECT_FALSE(x >= 10 * 256 - 1 && x <= 13 * 256 + 1) << x;
    EXPECT_NE(std::find(pitchEnds.begin(), pitchEnds.end(), 9 * 256.0), pitchEnds.end());
}

// A sample named in CP932 bytes on disk is captioned by its text: ソ (83 5C) holds a 5C byte, no separator.
TEST_F(OtoViewDrawing, ASampleNamedInCp932BytesIsCaptionedByItsText) {
    // The file is created under a raw byte name, and the entry asks for it with a backslash before
    // the name. The caption must be the decoded text.
    ASSERT_TRUE(TestFiles::WriteNamedInBytes(QFile::encodeName(bank.Path()) + "/\x83\x5c.wav",
                                             TestFiles::ToneWav(600)));
    EXPECT_TRUE(view.LoadEntry(bank.Path() + QString::fromUtf8("\\ソ.wav"), {"1", "1", "1", "1", "1"}));
    EXPECT_EQ(view.FileName, QString::fromUtf8("ソ.wav"));
}

TEST_F(OtoViewDrawing, BadSamplesAndTablesShowWhatCouldBeLoaded) {
    // A missing sample keeps the values; a 0-byte WAV reads no samples and keeps the values.
    EXPECT_FALSE(view.LoadEntry(bank.Path("missing.wav"), {"1", "1", "1", "1", "1"}));
    EXPECT_EQ(view.FileName, "");
    EXPECT_DOUBLE_EQ(view.Values[OtoView::Offset], 4410);
    bank.WriteBytes("empty.wav", {});
    EXPECT_FALSE(view.LoadEntry(bank.Path("empty.wav"), {"1", "1", "1", "1", "1"}));
    EXPECT_DOUBLE_EQ(view.Values[OtoView::Offset], 4410);
    // A header cut before its data reads nothing: the new name shows over the former sample's drawing.
    bank.WriteBytes("cut.wav", TestFiles::ToneWav(100).left(30));
    // The cut header fails the load, yet FileName takes the new name while Samples keeps the
    // former 22050 samples.
    EXPECT_FALSE(view.LoadEntry(bank.Path("cut.wav"), {"1", "1", "1", "1", "1"}));
    EXPECT_EQ(view.FileName, "cut.wav");
    EXPECT_DOUBLE_EQ(view.Values[OtoView::Offset], 4410);
    EXPECT_EQ(view.Samples.size(), 22050);
    const QList<DrawOp> ops = view.DrawOtoView();
    ASSERT_GE(ops.size(), 5);
    // The band before the end (ops[3]) still reaches 22050, taken from the former sample.
    EXPECT_DOUBLE_EQ(ops[3].x2, 22050) << "the band before the end reaches the former sample's end";

    // A table whose average is 0 is a division by zero.
    FrqHeader header;
    header.frameCount = 2;
    header.averageFreq = 0;
    bank.WriteBytes("z.wav", TestFiles::ToneWav(600));
    SampleFiles::WriteFrqTable(header, {200, 1, 55, 1}, bank.Path("z.wav"));
    // A table average of 0 makes LoadEntry throw ErrDivZero instead of returning false.
    try {
        view.LoadEntry(bank.Path("z.wav"), {});
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), ErrDivZero);
    }
}

}  // namespace
