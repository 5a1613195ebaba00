// Estimating an oto entry's five timing values from its sample's frequency table and the first kana
// of its file name.
#include "OtoEstimator.h"

#include <cmath>

#include "Conventions.h"

namespace OtoEstimator {

Counts Count(const FrqHeader& header, const QList<double>& data) {
    Counts n;
    n.N = header.frameCount;
    // Only frames that data holds are scanned, while N keeps the header's frame count.
    const qsizetype frames = std::min<qsizetype>(header.frameCount, data.size() / 2);
    double loudest = 0.0;
    for (qsizetype k = 0; k < frames; ++k) loudest = std::max(loudest, data[2 * k + 1]);
    // "Loud" means above 1/32 of the loudest amplitude. If every amplitude is 0, nothing is loud
    // (0 > 0 is false), so J and C both equal the frame count.
    const double threshold = loudest / 32;
    const auto loud = [&](qsizetype k) { return data[2 * k + 1] > threshold; };
    const auto voiced = [&](qsizetype k) { return data[2 * k] != 55.0; };
    // State 0 counts frames before the run, 1 is inside the first run and 2 is after it. Starting
    // in state 1 means frame 0 is counted in V rather than in J or C.
    int loudness = frames > 0 && loud(0) ? 1 : 0;
    int voicing = frames > 0 && loud(0) && voiced(0) ? 1 : 0;
    [[maybe_unused]] qint32 firstRun = 0;  // counted as the trackers go, never used
    for (qsizetype k = 0; k < frames; ++k) {
        const bool isLoud = loud(k), voicedLoud = isLoud && voiced(k);
        if (voicing == 0) {
            if (voicedLoud)
                voicing = 1;
            else
                ++n.C;
        } else if (voicing == 1) {
            if (voicedLoud)
                ++n.V;
            else
                voicing = 2;
        }
        if (loudness == 0) {
            if (isLoud)
                loudness = 1;
            else
                ++n.J;
        } else if (loudness == 1) {
            if (isLoud)
                ++firstRun;
            else
                loudness = 2;
        }
    }
    // For example, frames 0–9 quiet, 10–19 loud but unvoiced and 20–59 voiced and loud give J = 10
    // and C = 20. L is then 10, and V is 39, because frame 20 only switches the state.
    n.L = n.C - n.J;
    return n;
}

KanaClass ClassOf(const QString& rowName) {
    // lastIndexOf gives −1 when there is no "\", so the whole name is used.
    const QString file = rowName.mid(rowName.lastIndexOf(u'\\') + 1);
    if (file.isEmpty()) return KanaClass::Other;
    const QChar c = file.at(0);
    const auto in = [&](const char16_t* set) { return QString::fromUtf16(set).contains(c); };
    if (in(u"あいうえおをん")) return KanaClass::Vowel;
    if (in(u"かきくけこたちつてとがぎぐげごだぢづでどぱぴぷぺぽばびぶべぼ")) return KanaClass::Plosive;
    if (in(u"なにねのまみめもやゆよらりるれろわ")) return KanaClass::Nasal;
    return KanaClass::Other;
}

namespace {

// The value is floored, so −0.5 becomes "-1". blank can come out negative.
QString Whole(double v) { return QString::number(qint64(std::floor(v))); }

}  // namespace

Values Estimate(const Counts& n, KanaClass kanaClass) {
    const double P = kFramePeriod;
    const double J = n.J, L = n.L, V = n.V, N = n.N;
    // This is the time left after three quarters of the voiced run, the consonant and the leading
    // quiet. For example, N = 100, V = 39, L = 10 and J = 10 give 50.75 frames, about 294.6 ms,
    // shown as "294".
    const double blank = (N - (0.75 * V + L + J)) * P;
    switch (kanaClass) {
        case KanaClass::Vowel:
            // For a vowel, the consonant is a third of the voiced time while V is under 42 frames,
            // else a fixed 80 ms, plus the unvoiced loud part.
            return {Whole(J * P), Whole((V < 42 ? V * P / 3 : 80) + L * P), Whole(blank), "0", "0"};
        case KanaClass::Plosive:
            // For a plosive the offset is 0, so the consonant and pre-utterance cover the leading
            // quiet as well.
            return {"0", Whole((V < 42 ? V * P / 3 : 80) + (L + J) * P), Whole(blank), Whole((L + J) * P), "0"};
        case KanaClass::Nasal:
            return {Whole(J * P), Whole((V < 45 ? V * P / 2 : 130) + L * P), Whole(blank),
                    Whole((V < 18 ? V * P / 4 : 25) + 0.875 * L * P), Whole(0.333 * L * P)};
        case KanaClass::Other:
            break;
    }
    return {Whole(J * P), Whole((V < 42 ? V * P / 2 : 80) + L * P), Whole(blank), Whole(L * P), Whole(0.5 * L * P)};
}

void SanityPass(Values& values, qint32 frameCount) {
    using Conventions::Val;
    const double length = frameCount * kFramePeriod;
    const double o = Val(values[0]), c = Val(values[1]), b = Val(values[2]);
    // The values are left alone when offset + consonant + blank end more than 2 ms before the
    // sample's end. A NaN sum also returns here.
    if (!(length <= o + c + b + 2)) return;
    // Consonant and blank each take a third of what follows the offset. For example, a length of
    // 500 ms with offset 200 gives 100 for each. Pre-utterance and overlap are then capped to fit.
    const double consonant = std::floor((length - o) / 3);
    values[1] = values[2] = Whole(consonant);
    if (consonant < Val(values[3])) values[3] = values[1];
    if (consonant < Val(values[4])) values[4] = Conventions::DoubleText(consonant / 2);
}

Values EstimateRow(const FrqHeader& header, const QList<double>& data, const Values& values, const QString& rowName) {
    Values out = values;
    if (values[0].isEmpty() && values[1].isEmpty()) out = Estimate(Count(header, data), ClassOf(rowName));
    SanityPass(out, header.frameCount);
    return out;
}

}  // namespace OtoEstimator
