// The envelope text: its items with the defaults, and the polyline they describe.
#include <gtest/gtest.h>

#include "EnvelopeText.h"
#include "RuntimeError.h"

namespace {

using Values = std::array<qint16, EnvelopeText::ItemCount>;

TEST(EnvelopeTextTest, ValuesFillTheMissingItems) {
    struct Case {
        QString env;
        Values expected;
    };
    const Case cases[] = {
        // Empty reads as the default; without a tail point 5 takes the level of point 2.
        {QString(), {0, 5, 35, 0, 100, 100, 0, 0, 0, 0, 100}},
        {QStringLiteral("0 5 35 0 100 100 0"), {0, 5, 35, 0, 100, 100, 0, 0, 0, 0, 100}},
        {QStringLiteral("10 20 30 40 50"), {10, 20, 30, 40, 50, 0, 0, 0, 0, 0, 50}},
        // "%" is no number; a tail keeps its own v5, fractions round to even.
        {QStringLiteral("1 2 3 4 5 6 7 % 8 9 10"), {1, 2, 3, 4, 5, 6, 7, 0, 8, 9, 10}},
        {QStringLiteral("2.5 3.5 -4 x 5 6 7 % 8 9 0 99"), {2, 4, -4, 0, 5, 6, 7, 0, 8, 9, 0}},
        {QStringLiteral("1 2 3 4 5 6 7 % 8 9"), {1, 2, 3, 4, 5, 6, 7, 0, 8, 9, 5}},
    };
    for (const Case& c : cases) EXPECT_EQ(EnvelopeText::Values(c.env), c.expected) << c.env.toStdString();
}

TEST(EnvelopeTextTest, AnItemBeyondSixteenBitsIsAnOverflow) {
    try {
        EnvelopeText::Values(QStringLiteral("0 5 35 0 40000 100 0"));
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), ErrOverflow);
    }
}

TEST(EnvelopeTextTest, DefaultPolylineRunsFromPointTwoToTheEnd) {
    const auto line = EnvelopeText::Polyline(EnvelopeText::Values(QString()), 500);
    const double expected[7][2] = {{0, 0}, {0, 0}, {5, 100}, {5, 100}, {465, 100}, {500, 0}, {500, 0}};
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(line[size_t(k)].ms, expected[k][0]) << k;
        EXPECT_EQ(line[size_t(k)].level, expected[k][1]) << k;
    }
}

TEST(EnvelopeTextTest, TailPlacesPointsFiveAndFour) {
    const auto line =
        EnvelopeText::Polyline(EnvelopeText::Values(QStringLiteral("10 20 30 40 50 60 70 % 80 90 55")), 1000);
    EXPECT_EQ(line[3].ms, 120);  // p1 + p2 + p5
    EXPECT_EQ(line[3].level, 55);
    EXPECT_EQ(line[4].ms, 890);  // end - p4 - p3
    EXPECT_EQ(line[5].ms, 920);  // end - p4
    EXPECT_EQ(line[5].level, 70);
}

}  // namespace
