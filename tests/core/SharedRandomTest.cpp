// The shared pseudo-random sequence: fixed from the start, within [0, 1), and scriptable.
#include <gtest/gtest.h>

#include <QList>

#include "SharedRandom.h"

namespace {

QList<double> Draw(int n) {
    QList<double> out;
    for (int k = 0; k < n; ++k) out << SharedRandom::Next();
    return out;
}

TEST(SharedRandomTest, EveryStartDrawsTheSameNumbersBelowOne) {
    SharedRandom::Restart();
    const QList<double> first = Draw(1000);
    SharedRandom::Restart();
    EXPECT_EQ(Draw(1000), first);
    for (double r : first) {
        EXPECT_GE(r, 0.0);
        EXPECT_LT(r, 1.0);
    }
    EXPECT_NE(first[0], first[1]);
}

TEST(SharedRandomTest, AScriptedSourceReplacesTheDrawsWhileItLives) {
    SharedRandom::Restart();
    const double expected = SharedRandom::Next();
    SharedRandom::Restart();
    {
        double next = 0.25;
        SharedRandom::ScopedSource script([&] { return next += 0.25; });
        EXPECT_EQ(Draw(2), QList<double>({0.5, 0.75}));
    }
    // The scripted draws took nothing from the sequence.
    EXPECT_EQ(SharedRandom::Next(), expected);
}

}  // namespace
