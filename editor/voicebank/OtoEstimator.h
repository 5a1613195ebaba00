// Estimating an oto entry's five timing values from its sample's frequency table and the first kana
// of its file name.
#pragma once

#include <QList>
#include <QString>
#include <array>

#include "SampleFiles.h"

namespace OtoEstimator {

// One table frame in ms: 256 samples at 44100 Hz.
inline constexpr double kFramePeriod = 256000.0 / 44100.0;

// J: quiet frames before the first loud one; C: frames before the first voiced loud one; V: voiced
// loud frames after that first one in its run (the whole run when it starts at frame 0); L = C - J.
struct Counts {
    qint32 N = 0;
    qint32 J = 0;
    qint32 C = 0;
    qint32 V = 0;
    qint32 L = 0;
};

enum class KanaClass { Vowel, Plosive, Nasal, Other };

Counts Count(const FrqHeader& header, const QList<double>& data);
// By the first character of the file name (after the last "\").
KanaClass ClassOf(const QString& rowName);

// Offset, consonant, blank, pre-utterance and overlap texts, as the row's columns 2 to 6 hold them.
using Values = std::array<QString, 5>;

// The estimate of one row, whole milliseconds.
Values Estimate(const Counts& counts, KanaClass kanaClass);
// Keeps offset + consonant + blank inside the sample's length.
void SanityPass(Values& values, qint32 frameCount);
// A row with both offset and consonant empty is estimated; every row then gets the sanity pass.
Values EstimateRow(const FrqHeader& header, const QList<double>& data, const Values& values, const QString& rowName);

}  // namespace OtoEstimator
