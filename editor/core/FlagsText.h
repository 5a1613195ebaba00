// Resampler flags texts: taken apart into breathiness, no-filter and other flags, and put together again.
#pragma once

#include <QString>

namespace FlagsText {

// The three parts of a flags text: the first "B" with its number, then the first "N" with its
// number from what is left, then the rest as it stands.
struct Parts {
    QString Bre;
    QString NoFilter;
    QString Other;
};

Parts Split(const QString& flags);
// The parts in their fixed order, nothing between them.
QString Join(const Parts& parts);

// The note defaults' flags: B, N, g (always signed), Y, each when its box is checked, then other.
struct Defaults {
    bool Bre = false;
    int BreValue = 50;
    bool NoFilter = false;
    bool GFactor = false;
    int GValue = 0;
    bool YFlag = false;
    int YValue = 100;
    QString Other;
};

QString Build(const Defaults& d);
// "+0;-0": a sign always, also for 0.
QString SignedText(int value);

}  // namespace FlagsText
