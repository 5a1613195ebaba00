// The curve view's overlays laid out: parameter texts, pitch lists, Mode2 points, segments, vibrato.
#include <gtest/gtest.h>

#include <cmath>

#include "NoteMan.h"
#include "NoteOverlays.h"
#include "RuntimeError.h"

namespace {

using namespace NoteOverlays;

// The separator between option items inside the options field.
const QString S = NoteMan::kItemSeparator;

// Five tabs come before the options, so they land in the sixth tab-separated field of the note
// data.
QString Options(const QString& options) { return QStringLiteral("\t\t\t\t\t") + options; }

// Each edge is compared exactly; what labels the failing case.
void ExpectBox(const HandleBox& box, double l, double t, double r, double b, const std::string& what) {
    EXPECT_EQ(box.Left, l) << what;
    EXPECT_EQ(box.Top, t) << what;
    EXPECT_EQ(box.Right, r) << what;
    EXPECT_EQ(box.Bottom, b) << what;
}

TEST(NoteOverlaysTest, ParameterTexts) {
    // "B" with its digits is removed, and the rest of the flag string is kept in order.
    EXPECT_EQ(StripBreFlag(QStringLiteral("g-5B30Y0")), QStringLiteral("g-5Y0"));
    EXPECT_EQ(StripBreFlag(QStringLiteral("g-5")), QStringLiteral("g-5"));
    EXPECT_EQ(FormatBreFlag(QStringLiteral("B")), QStringLiteral("bre 0"));
    EXPECT_EQ(FormatBreFlag(QStringLiteral("g-3b5")), QString());
    // An empty mod text shows as "mod -"; the result always has three lines, and empty ones stay
    // empty.
    EXPECT_EQ(ParameterLines(QString(), QStringLiteral("B40g-3")),
              (QStringList{QStringLiteral("mod -"), QStringLiteral("bre 40"), QStringLiteral("g-3")}));
    EXPECT_EQ(ParameterLines(QStringLiteral("30"), QString()),
              (QStringList{QStringLiteral("mod 30"), QString(), QString()}));
}

TEST(NoteOverlaysTest, PitchListValuesAreHeldWithinTheRange) {
    // Points step 10 along x from 1000. The out-of-range 9000 and -9000 come out 81.92 units
    // either side of the half-unit line, at 200 twips per unit.
    const auto points = LayoutPitchList(QStringLiteral("10Q120 9000 -9000"), 1000, 5000, 200, 2);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0], QPointF(1000, 5080));
    EXPECT_EQ(points[1], QPointF(1010, 5000 + (0.5 - 81.92) * 200));
    EXPECT_EQ(points[2], QPointF(1020, 5000 + (0.5 + 81.92) * 200));
    // A lone token gives no points.
    EXPECT_TRUE(LayoutPitchList(QStringLiteral("5"), 0, 0, 210, 2).empty());
}

TEST(NoteOverlaysTest, Mode2PointsFollowThePreviousNote) {
    const QString data =
        Options(QStringLiteral("PBS=-40;5") + S + QStringLiteral("PBW=80 100") + S + QStringLiteral("PBY=3"));
    struct Case {
        const char* what;
        std::optional<PreviousNote> previous;
        double firstY;
    };
    // Without a previous note the first point sits at the row centre: 5000 + 210/2 = 5105. After a
    // rest, ";5" puts it 5 × 21 above, at 5000. After pitch 38, two rows up from 36: 5105 − 2 ×
    // 210 = 4685.
    const Case cases[] = {
        {"note 0: the row's centre", std::nullopt, 5105},
        {"after a rest: the PBS height", PreviousNote{true, 40}, 5000},
        {"after a sung note: its pitch", PreviousNote{false, 38}, 4685},
    };
    for (const Case& c : cases) {
        const auto curve = LayoutMode2Curve(data, c.previous, 36, 2000, 5000, 210, 2);
        ASSERT_TRUE(curve) << c.what;
        const std::vector<HandleBox> points = CurvePoints(*curve);
        ASSERT_EQ(points.size(), 3u) << c.what;
        // x values come from the option offsets at 2 twips each: PBS −40 gives 2000 − 80 = 1920,
        // PBW 80 gives 2080, and PBW 100 then gives 2280. PBY=3 lifts the middle point 63 above
        // 5105, to 5042.
        ExpectBox(points[0], 1920, c.firstY, 0, 0, c.what);
        ExpectBox(points[1], 2080, 5042, 0, 0, c.what);
        ExpectBox(points[2], 2280, 5105, 0, 0, c.what);
    }
    // A point before the note's start without a height of its own takes the previous note's pitch,
    // unless it is the last.
    const auto early = LayoutMode2Curve(Options(QStringLiteral("PBS=-100") + S + QStringLiteral("PBW=50 80")),
                                        PreviousNote{false, 38}, 36, 2000, 5000, 210, 2);
    EXPECT_EQ(early->segments[0].y2, 4685);
    EXPECT_EQ(early->segments[1].y2, 5105);
    // Without any PBW points no curve is made.
    EXPECT_FALSE(LayoutMode2Curve(Options(QStringLiteral("PBS=-40;5")), std::nullopt, 36, 0, 0, 210, 2));
}

TEST(NoteOverlaysTest, SegmentShapes) {
    // A zero-width or backwards segment gives nothing, and the "s" shape gives only its two ends.
    EXPECT_TRUE(SegmentPolyline({100, 0, 100, 300, QStringLiteral("r")}, 15, 0, 1e9).empty());
    EXPECT_TRUE(SegmentPolyline({100, 0, 40, 300, QString()}, 15, 0, 1e9).empty());
    const auto vertical = SegmentPolyline({100, 0, 100, 300, QStringLiteral("s")}, 15, 0, 1e9);
    EXPECT_EQ(vertical, (std::vector<QPointF>{{100, 0}, {100, 300}}));

    const auto r = SegmentPolyline({0, 0, 60, 600, QStringLiteral("r")}, 15, -1e9, 1e9);
    ASSERT_EQ(r.size(), 6u);
    EXPECT_EQ(r[0], QPointF(0, 0));
    // Halfway along, "r" rises as the sine of half a quarter turn, "j" as one minus its cosine,
    // and the plain shape is linear at 300.
    EXPECT_DOUBLE_EQ(r[3].y(), 600 * std::sin(0.5 * 1.5707963267949));
    EXPECT_DOUBLE_EQ(r[5].y(), 600);
    const auto j = SegmentPolyline({0, 0, 60, 600, QStringLiteral("j")}, 15, -1e9, 1e9);
    EXPECT_DOUBLE_EQ(j[3].y(), 600 * (1 - std::cos(0.5 * 1.5707963267949)));
    const auto plain = SegmentPolyline({0, 0, 60, 600, QString()}, 15, -1e9, 1e9);
    EXPECT_NEAR(plain[3].y(), 300, 1e-9);

    // Outside the picture the steps may be left out; what lies inside is the same.
    const auto full = SegmentPolyline({-3000, 0, 6000, 900, QString()}, 15, -1e9, 1e9);
    const auto clipped = SegmentPolyline({-3000, 0, 6000, 900, QString()}, 15, 0, 1500);
    EXPECT_LT(clipped.size(), 120u);
    for (const QPointF& p : clipped) {
        // Each clipped point is found in the full list at index (x + 3000)/15 + 1; for example x =
        // 0 maps to 201.
        const auto k = size_t((p.x() + 3000) / 15 + 1);
        EXPECT_EQ(p, full[k]);
    }
    // The clipped list still reaches from at or before 0 to at or after 1500, so the whole visible
    // span is drawn.
    EXPECT_LE(clipped.front().x(), 0);
    EXPECT_GE(clipped.back().x(), 1500);
}

TEST(NoteOverlaysTest, VibratoHandlesOfTheTable) {
    const auto v = LayoutVibrato(QStringLiteral("50 100 40 20 20 25 50"), 2000, 5000, 210, 2, 960);
    ASSERT_TRUE(v);
    const double expected[8][4] = {
        {2465, 5216, 2495, 5414}, {2650, 5285, 2710, 5345}, {2576, 5159, 2864, 5204},
        {2576, 5357, 2864, 5402}, {2561, 5174, 2591, 5372}, {2849, 5174, 2879, 5372},
        {2500, 5399, 2560, 5459}, {2576, 5189, 2864, 5357},
    };
    for (int k = 0; k < 8; ++k) {
        const double* e = expected[k];
        ExpectBox(v->handles[size_t(k)], e[0], e[1], e[2], e[3], "handle " + std::to_string(k));
    }
    // Fades that overlap put the bands' ends at the thirds.
    const auto overlapping = LayoutVibrato(QStringLiteral("50 100 40 80 80"), 2000, 5000, 210, 2, 960);
    EXPECT_EQ(overlapping->a, 2640);
    EXPECT_EQ(overlapping->b, 2800);

    const std::pair<QString, double> none[] = {
        {QStringLiteral("50 100 40 20 20"), 50},   {QStringLiteral("50 100 40 20"), 960},
        {QStringLiteral("50 0 40 20 20"), 960},    {QStringLiteral("0 100 40 20 20"), 960},
        {QStringLiteral("101 100 40 20 20"), 960}, {QString(), 960},
    };
    for (const auto& [vbr, lw] : none)
        EXPECT_FALSE(LayoutVibrato(vbr, 2000, 5000, 210, 2, lw)) << vbr.toStdString();
    // A non-numeric field raises RuntimeError with ErrTypeMismatch instead of giving no vibrato.
    try {
        LayoutVibrato(QStringLiteral("50 100 deep 20 20"), 2000, 5000, 210, 2, 960);
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), ErrTypeMismatch);
    }
}

TEST(NoteOverlaysTest, VibratoWaveStartsUpwardsAndFades) {
    const auto v = LayoutVibrato(QStringLiteral("100 100 100 0 50"), 0, 0, 200, 2, 900);
    // The wave runs from x 0 to 200 in 15-twip steps. The first point sits at the row centre,
    // 200/2 = 100.
    const auto wave = VibratoWave(*v, 0, 200, 15, -1e9, 1e9);
    ASSERT_EQ(wave.size(), 62u);
    EXPECT_EQ(wave[0], QPointF(0, 100));
    // A quarter cycle (50 twips) in: the top of the wave, depth 200 twips above the centre.
    const auto quarter = VibratoWave(*LayoutVibrato(QStringLiteral("100 100 100 0 0"), 0, 0, 200, 2, 900), 0,
                                     200, 50, -1e9, 1e9);
    EXPECT_NEAR(quarter[2].y(), 100 - 200, 1e-9);
    EXPECT_NEAR(wave.back().y(), 100, 1e-9);  // faded out at the end
}

}  // namespace
