// Cross-fades between neighbouring sung notes: envelopes over the next note's overlap, and start points
// that line a note's cached render up with the previous one's.
#include "modCrossFade.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "Conventions.h"
#include "EnvelopeText.h"
#include "NoteConv.h"
#include "NoteMan.h"
#include "OtoSettings.h"
#include "SampleFiles.h"

namespace modCrossFade {

namespace {

// Every ms-to-sample conversion below uses this rate: 10 ms is 441 samples.
constexpr double kSampleRate = 44100;
// Keeps a perfect match (no difference at all) from dividing by zero.
constexpr double kScoreGuard = 0.001;

// A missing "env" is replaced by the default envelope. If the list is too short for index, it is
// padded with the default's items at the same positions, up to the default's length. Only the item
// at index is then replaced.
void SetEnvelopeValue(QString& record, int index, const QString& value) {
    const QString env = NoteMan::GetNoteOption(record, QStringLiteral("env"));
    QStringList items = EnvelopeText::OrDefault(env).split(u' ');
    if (items.size() <= index) {
        const QStringList defaults = EnvelopeText::kDefault.split(u' ');
        while (items.size() < defaults.size()) items << defaults[items.size()];
    }
    items[index] = value;
    NoteMan::SetNoteOption(record, QStringLiteral("env"), items.join(u' '));
}

double StartPoint(const QString& record) {
    return Conventions::Val(NoteMan::GetNoteOption(record, QStringLiteral("stp")));
}

}  // namespace

void SetCrossFadeEnvelope(qint32 i, const QStringList& Words, const QList<qint32>& Notes,
                          QStringList& Datas) {
    // Notes and Datas are indexed like Words, so they are taken to be at least as long.
    if (i < 0 || i + 1 >= Words.size()) return;
    if (NoteMan::IsRest(Words[i]) || NoteMan::IsRest(Words[i + 1])) return;
    float pre = 0, ovl = 0;
    // Only the second note's overlap is used; pre is read but not needed here.
    OtoSettings::GetNotePreOverlap(Datas[i + 1], Notes[i + 1], Words[i + 1], pre, ovl);
    if (ovl < kMinOverlap) return;
    // The same text goes to both notes, so note i's fade-out and note i + 1's fade-in span the
    // same milliseconds.
    const QString value = Conventions::FloatText(ovl);
    SetEnvelopeValue(Datas[i], EnvelopeText::P3, value);
    SetEnvelopeValue(Datas[i + 1], EnvelopeText::P2, value);
}

std::optional<qint32> FindBestStart(const QList<qint16>& A, const QList<qint16>& B, qint32 a0, qint32 b0,
                                    qint32 n, qint32 period) {
    if (n <= 0) return std::nullopt;
    const double half = period / 2.0;
    // The search starts half a period before b0 unless that would go below zero, in which case it
    // starts at b0. With period 100, b0 = 200 gives s0 = 150 and shifts 150..250; b0 = 30 gives s0
    // = 30.
    const qint64 s0 = half < b0 ? Conventions::CLng(b0 - half) : b0;
    // Only the window positions where A has a sample can add a term.
    const qint64 mFirst = std::max<qint64>(0, -qint64(a0));
    const qint64 mLast = std::min<qint64>(n, qint64(A.size()) - 1 - a0);
    if (mFirst > mLast) return std::nullopt;
    std::vector<double> w(size_t(mLast - mFirst + 1));
    for (qint64 m = mFirst; m <= mLast; ++m) {
        // The weight rises from 0 at m = 0 to 1 at m = n (0.5 at n / 2), so the end of the overlap
        // counts most.
        w[size_t(m - mFirst)] = 0.5 - 0.5 * std::cos(double(m) * std::numbers::pi / n);
    }
    std::optional<qint32> best;
    double bestScore = 0;
    // Tries period + 1 shifts, each an absolute start in B.
    for (qint64 k = 0; k <= period; ++k) {
        const qint64 bStart = s0 + k;
        // From here on B has no sample in the window: every later shift scores 0.
        if (bStart + mFirst >= B.size()) break;
        // Clips the window further to the positions where B has a sample for this shift.
        const qint64 lo = std::max(mFirst, -bStart);
        const qint64 hi = std::min(mLast, qint64(B.size()) - 1 - bStart);
        double c = 0, d = 0;
        for (qint64 m = lo; m <= hi; ++m) {
            const double a = A[a0 + m], b = B[bStart + m];
            const double wm = w[size_t(m - mFirst)];
            c += wm * a * b;
            d += wm * std::abs(a - b);
        }
        // c rewards samples that agree in sign and size, and d penalises any difference. Because
        // bestScore starts at 0 and the test is strict, a shift is kept only if it scores above
        // zero. On a tie, the earlier shift stays.
        const double score = c / (d + kScoreGuard);
        if (score > bestScore) {
            bestScore = score;
            best = qint32(bStart);
        }
    }
    return best;
}

// For example, 5 gives "5.0" and 1.25 gives "1.25".
QString StartPointText(double ms) { return Conventions::Format(ms, QStringLiteral("0.0##")); }

bool OptimizeCrossFade(const QString& cacheFolder, float tempo, qint32 i, const QStringList& Words,
                       const QList<qint32>& Notes, const QList<qint32>& Lengs, QStringList& Datas) {
    if (i < 0 || i + 1 >= Words.size()) return false;
    // The start points are read before any change, so b0 is the stp note i + 1 has now.
    const double stpA = StartPoint(Datas[i]), stpB = StartPoint(Datas[i + 1]);
    const QString pathA = OtoSettings::FindCacheFile(cacheFolder, i, Words[i], Notes[i]);
    const QString pathB = OtoSettings::FindCacheFile(cacheFolder, i + 1, Words[i + 1], Notes[i + 1]);
    // An empty path means no cached render was found for that note.
    if (pathA.isEmpty() || pathB.isEmpty()) return false;
    WaveHeader header;
    QList<qint16> A, B;
    // One header serves both reads and is not used afterwards; a count of zero or less ends the
    // attempt.
    if (SampleFiles::ReadWaveSamples(header, A, pathA) <= 0) return false;
    if (SampleFiles::ReadWaveSamples(header, B, pathB) <= 0) return false;
    float preA = 0, ovlA = 0, preB = 0, ovlB = 0;
    OtoSettings::GetNotePreOverlap(Datas[i], Notes[i], Words[i], preA, ovlA);
    OtoSettings::GetNotePreOverlap(Datas[i + 1], Notes[i + 1], Words[i + 1], preB, ovlB);
    if (ovlB < kMinOverlap) return false;

    // Note i's length in ms: 480 at tempo 120 gives 480 × 31.25 / 120 = 125.
    const double lengthA = Conventions::Divide(Lengs[i] * 31.25, tempo);
    // This is the offset in A's render where note i + 1's overlap begins. With length 125, preA
    // 20, stpA 0 and preB 45, it is 100 ms, or 4410 samples.
    const qint32 a0 = Conventions::CLng((lengthA + (preA + stpA) - preB) * 0.001 * kSampleRate);
    const qint32 b0 = Conventions::CLng(stpB * 0.001 * kSampleRate);
    const qint32 n = Conventions::CLng(ovlB * 0.001 * kSampleRate);
    // One cycle of note i's pitch: a 441 Hz note gives 100 samples.
    const qint32 period = Conventions::CLng(kSampleRate / NoteConv::NoteNumberToFreq(Notes[i]));
    // When no shift scores above zero, stp is left alone and true is still returned.
    if (const std::optional<qint32> start = FindBestStart(A, B, a0, b0, n, period)) {
        NoteMan::SetNoteOption(Datas[i + 1], QStringLiteral("stp"),
                               StartPointText(*start / kSampleRate * 1000));
    }
    return true;
}

}  // namespace modCrossFade
