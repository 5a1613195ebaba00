// The oto parameter estimation from frame counts, kana classes and the sanity pass.
#include <gtest/gtest.h>

#include "OtoEstimator.h"

namespace {

using OtoEstimator::KanaClass;
using OtoEstimator::Values;

// A table giving the counts: J quiet frames, L loud unvoiced ones, a first voiced loud frame and V
// more, then quiet frames up to N.
struct Table {
    FrqHeader header;
    QList<double> data;
};

Table MakeTable(int J, int L, int V, int N) {
    Table t;
    t.header.frameCount = N;
    for (int k = 0; k < N; ++k) {
        const bool loud = k >= J && k <= J + L + V;
        const bool voiced = k >= J + L && k <= J + L + V;
        t.data << (voiced ? 200.0 : 55.0) << (loud ? 1000.0 : 3.0);
    }
    return t;
}

TEST(OtoEstimator, CountsFollowTheTrackers) {
    const Table t = MakeTable(10, 8, 100, 200);
    const auto n = OtoEstimator::Count(t.header, t.data);
    EXPECT_EQ(n.J, 10);
    EXPECT_EQ(n.L, 8);
    EXPECT_EQ(n.V, 100);
    EXPECT_EQ(n.N, 200);
    // A voiced loud frame 0 counts into V.
    const Table first = MakeTable(0, 0, 4, 10);
    EXPECT_EQ(OtoEstimator::Count(first.header, first.data).V, 5);
}

TEST(OtoEstimator, FormulasByKanaClass) {
    const struct {
        int J, L, V, N;
        QString name;
        Values expected;
    } table[] = {
        {5, 0, 0, 40, "a.wav", {"29", "67", "67", "0", "0"}},  // estimated 29,0,203 then the sanity pass
        {10, 8, 100, 200, QString::fromUtf8("あ.wav"), {"58", "126", "621", "0", "0"}},
        {10, 8, 100, 200, QString::fromUtf8("sub\\か.wav"), {"0", "184", "621", "104", "0"}},
        {10, 8, 100, 200, QString::fromUtf8("な.wav"), {"58", "176", "621", "65", "15"}},
        {10, 8, 100, 200, QString::fromUtf8("さ.wav"), {"58", "126", "621", "46", "23"}},
    };
    for (const auto& c : table) {
        const Table t = MakeTable(c.J, c.L, c.V, c.N);
        const Values got = OtoEstimator::EstimateRow(t.header, t.data, {}, c.name);
        EXPECT_EQ(got, c.expected) << c.name.toStdString();
    }
    const auto vowel = OtoEstimator::Estimate(OtoEstimator::Counts{40, 5, 5, 0, 0}, KanaClass::Vowel);
    EXPECT_EQ(vowel, (Values{"29", "0", "203", "0", "0"}));
}

TEST(OtoEstimator, ClassesByFirstCharacterOfTheFileName) {
    const struct {
        const char* name;
        KanaClass kanaClass;
    } table[] = {{"ぬ.wav", KanaClass::Other}, {"む.wav", KanaClass::Other}, {"sub\\か.wav", KanaClass::Plosive},
                 {"カ.wav", KanaClass::Other}, {"ka.wav", KanaClass::Other}, {"ん.wav", KanaClass::Vowel},
                 {"わ.wav", KanaClass::Nasal}, {"", KanaClass::Other}};
    for (const auto& c : table) EXPECT_EQ(OtoEstimator::ClassOf(QString::fromUtf8(c.name)), c.kanaClass) << c.name;
}

TEST(OtoEstimator, SilentTableAndFilledRows) {
    Table silent = MakeTable(0, 0, 0, 30);
    for (qsizetype i = 1; i < silent.data.size(); i += 2) silent.data[i] = 0;
    EXPECT_EQ(OtoEstimator::EstimateRow(silent.header, silent.data, {}, "a.wav"),
              (Values{"174", "0", "0", "0", "0"}));  // floor(30 P)

    const Table t = MakeTable(5, 0, 0, 40);
    // A filled offset or consonant skips the estimate, not the sanity pass.
    EXPECT_EQ(OtoEstimator::EstimateRow(t.header, t.data, {"29", "", "203", "", "100"}, "a.wav"),
              (Values{"29", "67", "67", "", "33.5"}));
    EXPECT_EQ(OtoEstimator::EstimateRow(t.header, t.data, {"", "5", "10", "90", "1"}, "a.wav"),
              (Values{"", "5", "10", "90", "1"}));
}

}  // namespace
