// The envelope editor's rules without a window: opening values, layout, drags, buttons and the OK text.
#include <gtest/gtest.h>

#include "EnvelopeModel.h"

namespace {

using M = EnvelopeModel;

// An eighth note at 120 (125 ms) with the bank's 20/10 and no next note.
M Open(const QString& env, const QString& pre = "20", const QString& ovl = "10") {
    return M(120, 480, env, pre, ovl, 20, 10, 0, 0);
}

// Joining Build's three outputs with "|" lets one comparison cover the envelope, the preutterance
// and the overlap, and shows which one is empty.
QString Built(const M& m) {
    QString env, pre, ovl;
    m.Build(env, pre, ovl);
    return env + "|" + pre + "|" + ovl;
}

// The button methods return box edits instead of changing the model. Set writes each text into
// Params at its box, as the dialog's boxes would be filled.
void Set(M& m, const std::vector<M::BoxText>& boxes) {
    for (const auto& b : boxes) m.Params[b.Box] = b.Text;
}

TEST(EnvelopeModel, OpensTheItemsOnTheirBoxes) {
    // The items run p1 p2 p3 v1 v2 v3 v4, then "%", then p4 p5 v5. So after the "%" come 10 for
    // P4, 20 for P5 and 110 for V5.
    const M commas = Open("1,2,3,4,5,6,7,%,10,20,110");
    EXPECT_EQ(commas.Params[M::P4], "10");
    EXPECT_EQ(commas.Params[M::P5], "20");
    EXPECT_EQ(commas.Params[M::V5], "110");
    EXPECT_EQ(commas.Params[M::Pre], "20");
    EXPECT_FLOAT_EQ(commas.NoteMs, 125);
    const M five = Open("0 5 35 0 100");
    EXPECT_EQ(five.Params[M::V3], "");
    // A five-item envelope leaves v3 and v4 empty on opening. Build writes both back as 0.
    EXPECT_EQ(Built(five), "0 5 35 0 100 0 0|20|10") << "empty levels come back as 0";
}

TEST(EnvelopeModel, TheDefaultComesBackEmptyAndTheButtonsSetTheirBoxes) {
    // The default seven-point envelope builds as an empty envelope. The preutterance and overlap
    // keep their texts.
    M m = Open("0 5 35 0 100 100 0");
    EXPECT_EQ(Built(m), "|20|10");
    Set(m, M::AddPoint5());
    EXPECT_EQ(Built(m), "0 5 35 0 100 100 0 % 0 10 100|20|10");
    Set(m, M::Reset());
    EXPECT_EQ(Built(m), "||");
    M g = Open("", "", "");
    // Gen on empty boxes fills the preutterance and overlap from the bank's 20 and 10, and leaves
    // the envelope empty.
    Set(g, g.Gen());
    EXPECT_EQ(Built(g), "|20|10");
}

TEST(EnvelopeModel, NormalizeScalesTheTimesIntoTheSpan) {
    M m = Open("100 200 35 0 100 100 0 % 15 30 100", "20", "");  // span 125 + 20 = 145, sum 380
    // The scale is 145/380, about 0.38. For example, 100 becomes 38.2 and 15 becomes 5.7, and the
    // expected 38 and 5 show the fractions are dropped rather than rounded.
    Set(m, m.Normalize());
    EXPECT_EQ(m.Params[M::P1], "38");
    EXPECT_EQ(m.Params[M::P2], "76");
    EXPECT_EQ(m.Params[M::P5], "11");
    EXPECT_EQ(m.Params[M::P3], "13");
    EXPECT_EQ(m.Params[M::P4], "5");
    M inside = Open("0 5 35 0 100 100 0");
    // Times that already fit the span give no box edits at all.
    EXPECT_TRUE(inside.Normalize().empty());
}

TEST(EnvelopeModel, TypedTextsKeepTheirLeadingNumberWithinSixteenBits) {
    for (auto [typed, kept] : std::initializer_list<std::pair<const char*, const char*>>{
             {"12.", "12"}, {"1.5", "1.5"}, {"abc", "0"}, {"", ""}, {"99999", "32767"}, {"-40000", "-32768"}}) {
        // Only the leading number is kept and then held to the signed 16-bit range. A text with no
        // number becomes "0", and an empty text stays empty.
        EXPECT_EQ(M::CleanText(typed), kept) << typed;
    }
}

TEST(EnvelopeModel, LayoutPlacesThePointsAndSkipsAWindowTooLow) {
    const M m = Open("10 20 30 50 100 150 0 % 40 5 0");
    const auto l = m.Place(7320, 2400);
    ASSERT_TRUE(l);
    // The times fill 60 to 7200 for a 145 ms span, and the levels fill 1980 (0 %) up to 360 (200
    // %).
    EXPECT_DOUBLE_EQ(l->MsScale, (7200.0 - 60) / 145);
    EXPECT_DOUBLE_EQ(l->PercentScale, (1980.0 - 360) / 200);
    EXPECT_DOUBLE_EQ(l->Left[0], 60 + 10 * l->MsScale);
    // Point 5 sits after p1 + p2 + p5 = 10 + 20 + 5 = 35 ms. Point 3 counts back from the right
    // edge by p4 + p3 = 40 + 30 = 70 ms.
    EXPECT_DOUBLE_EQ(l->Left[4], 60 + 35 * l->MsScale);
    EXPECT_DOUBLE_EQ(l->Left[2], 7200 - 70 * l->MsScale);
    EXPECT_DOUBLE_EQ(l->Top[2], 1980 - 150 * l->PercentScale);
    EXPECT_DOUBLE_EQ(l->Top[4], 1980) << "an explicit v5 of 0";
    EXPECT_FALSE(m.Place(7320, 780)) << "no room for the graph";
    // A span of no time is taken as one millisecond: nothing infinite reaches a handle.
    const M none(120, 480, "0 5 35 0 100 100 0", "-125", "", 0, 0, 0, 0);
    const auto z = none.Place(7320, 2400);
    ASSERT_TRUE(z);
    // With a span of 1 ms, the whole width of 7200 - 60 = 7140 goes to that one millisecond.
    EXPECT_DOUBLE_EQ(z->MsScale, 7140);
}

TEST(EnvelopeModel, UnrelatedDragOfPointOneStopsAtPointTwo) {
    M m = Open("10 20 30 50 100 150 0");
    m.Related = false;
    const auto l = *m.Place(7320, 2400);
    // The drag goes 5000 right and 5000 up, far past point 2 and past the top of the graph, so
    // both limits apply.
    const auto r = m.Drag(0, l.Left[0] + 5000, l.Top[0] - 5000, l);
    EXPECT_DOUBLE_EQ(r.Left, l.Left[1]);
    EXPECT_DOUBLE_EQ(r.Top, 360) << "levels stop at 200 %";
    // P1 takes up all of the old p1 + p2 = 10 + 20 = 30, and P2 drops to 0, which keeps point 2
    // where it was.
    EXPECT_EQ(m.Params[M::P1], "30");
    EXPECT_EQ(m.Params[M::P2], "0");
    EXPECT_EQ(m.Params[M::V1], "200");
    ASSERT_EQ(r.Boxes.size(), 3u);
    EXPECT_EQ(r.Boxes[1].Box, M::P2);
    const auto after = *m.Place(7320, 2400);
    EXPECT_NEAR(after.Left[1], l.Left[1], 1e-9) << "point 2 stays";
}

TEST(EnvelopeModel, RelatedDragOfPointOneCarriesPointsTwoAndFive) {
    M m = Open("10 20 30 50 100 150 0 % 0 5 80");
    const auto l = *m.Place(7320, 2400);
    // The drag moves point 1 by exactly 10 ms to the right and ends below the graph bottom.
    const double dx = 10 * l.MsScale;
    const auto r = m.Drag(0, l.Left[0] + dx, l.GraphBottom + 500, l);
    EXPECT_EQ(m.Params[M::P1], "20");
    EXPECT_EQ(m.Params[M::P2], "20") << "the interval stays";
    EXPECT_EQ(m.Params[M::V1], "0") << "levels stop at 0 %";
    const auto after = *m.Place(7320, 2400);
    EXPECT_NEAR(after.Left[1] - l.Left[1], dx, 1e-9);
    EXPECT_NEAR(after.Left[4] - l.Left[4], dx, 1e-9);
    EXPECT_DOUBLE_EQ(r.Top, l.GraphBottom);
}

}  // namespace
