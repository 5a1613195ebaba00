// The pitch editor's points: their spacing, timing on the sample's time line, and the pitch list text they come from and go back to.
#include "PitchList.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

#include "Conventions.h"
#include "RuntimeError.h"

using Conventions::CLng;
using Conventions::IntFloor;

namespace {

// An old-form list never lays out more points than its sample holds, nor more than a table can.
constexpr qint32 kMaxTableFrames = 4095;

}  // namespace

bool PitchList::IsTempoSpaced(const QString& pitches) {
    // An empty list counts as tempo-spaced, so a new list starts in the tempo form.
    if (pitches.isEmpty()) return true;
    const QString first = pitches.section(QLatin1Char(' '), 0, 0);
    return first.contains(QLatin1Char('Q')) || first.contains(QLatin1Char('P'));
}

void PitchList::Open(float pTempo, const QString& pitches, const PitchSampleFormat& format,
                     qint32 frqFrames, const PitchNoteTiming& timing) {
    const bool tempoSpaced = IsTempoSpaced(pitches);
    // !(pTempo > 0) also rejects NaN as well as zero and negative tempos.
    if (tempoSpaced && !(pTempo > 0))
        throw RuntimeError(ErrDivZero, QStringLiteral("テンポが0のため、ピッチを編集できません。"));
    if (format.SampleRate <= 0 || format.BlockAlign <= 0)
        throw RuntimeError(ErrDivZero,
                           QStringLiteral("音声ファイルのサンプリング周波数が読めないため、ピッチを編集できません。"));

    PitchPoints.clear();
    ListTempo = pTempo;
    SampleRate = format.SampleRate;
    ChannelCount = format.ChannelCount;
    // The sample's frame count is the data size divided by the block size, minus the tail given in
    // ms and converted to frames.
    SampleFrames = CLng(double(format.DataSize) / format.BlockAlign);
    if (timing.pTail > 0) SampleFrames -= qint32(IntFloor(timing.pTail / 1000.0 * SampleRate));

    LastPoint = frqFrames > 0 ? frqFrames - 1 : -1;
    if (tempoSpaced) {
        // Five ticks of 480 per quarter, but never less than one sample apart.
        PointStep = std::max(1.0f, float(IntFloor(0.625 / pTempo * SampleRate + 0.5)));
        IsOldData = false;
    } else {
        PointStep = 256;
        IsOldData = true;
    }

    // 256 samples span 300 twips: at 44100 Hz that is about 51680 twips per second.
    TwipsPerSecond = float(SampleRate * 300.0 / 256.0);
    const auto toX = [this](double ms) { return float(ms / 1000.0 * TwipsPerSecond); };
    PreX = toX(timing.Offset2);
    OffsetX = toX(timing.pOffset);
    ConsonantX = toX(timing.pFixed);
    LengthX = toX(timing.pLength);
    NextOverlapX = toX(timing.ovr);
    StpX = toX(timing.stp);
    // The summed times are turned into a 50 ms grid count with 1.5 added and floored: 120 ms gives
    // floor(3.9) = 3 steps, so 150 ms.
    RequiredX = IntFloor((double(timing.pLength) + timing.Offset2 + timing.ovr) / 50.0 + 1.5) * 50.0 / 1000.0 *
                TwipsPerSecond;

    if (!IsOldData) {
        // In the tempo form, the point count covers length, preutterance, next overlap and stp,
        // measured in point steps.
        LastPoint = CLng((double(LengthX) + PreX + NextOverlapX + StpX) / 300.0 * 256.0 / PointStep + 1);
    } else {
        const qint32 bySample = CLng(SampleFrames / 256.0 + 1);
        if (LastPoint < 1) LastPoint = bySample;
        // In the old form, the count is capped by the frq frames, the sample's 256-frame blocks
        // and the table limit.
        LastPoint = std::min({LastPoint, bySample, kMaxTableFrames});
    }
    LastPoint = std::max(LastPoint, 0);
    // fill also resizes, so the list always holds LastPoint + 1 points.
    PitchPoints.fill(0.0f, LastPoint + 1);

    const QStringList items = pitches.split(QLatin1Char(' '));
    for (qint32 i = 0; i < items.size() && i <= LastPoint; ++i) {
        // Stored values are tenths, clamped to -2048..2047; items beyond LastPoint are dropped.
        const double value = std::clamp(Conventions::Val(items[i]), -2048.0, 2047.0);
        PitchPoints[i] = float(value / 10.0);
    }
}

QString PitchList::Save(bool compact) const {
    const auto text = [compact](float v) {
        // The compact form writes tenths as rounded integers. The other form writes tenths
        // truncated to two decimals: 1.2345 becomes 12.34.
        if (compact) return QString::number(qint64(std::floor(double(v * 10.0f) + 0.5)));
        return Conventions::FloatText(float(IntFloor(double(v) * 1000.0) / 100.0));
    };
    qint32 k = -1;
    // Trailing zero points are not written, and a list of all zeros saves as an empty text.
    for (qint32 i = LastElement(); i >= 0; --i) {
        if (PitchPoints[i] != 0) {
            k = i;
            break;
        }
    }
    if (k < 0) return {};
    QString out = text(PitchPoints[0]);
    // The Q and tempo are attached to the first item only, which is where IsTempoSpaced looks for
    // them.
    if (!IsOldData) out += QLatin1Char('Q') + Conventions::FloatText(ListTempo);
    for (qint32 i = 1; i <= k; ++i) out += QLatin1Char(' ') + text(PitchPoints[i]);
    return out;
}

double PitchList::PointT(qint32 i) const {
    // Point i lies i × PointStep samples in, at 300 twips per 256 samples.
    const double t = double(i) * 300.0 * PointStep / 256.0;
    if (!IsOldData) return OffsetX + t;
    const double b = double(OffsetX) + ConsonantX;
    if (t <= b) return t;
    // A sample too short for its own offset and consonant is not stretched.
    const double room = SampleFrames * 300.0 / 256.0 - OffsetX - ConsonantX;
    // Old-form points past the offset and consonant are stretched so the sample's remaining room
    // reaches RequiredX; the factor is never below 1.
    double s = room > 0 ? (RequiredX - ConsonantX) / room : 1.0;
    if (s < 1) s = 1;
    return b + (t - b) * s;
}

void PitchList::SetOldData(bool old) {
    IsOldData = old;
    LastPoint = std::max(0, old ? CLng(SampleFrames / 256.0) : CLng(LengthX / 300.0 + 0.5));
    // EnsurePoint only grows the list, so points beyond the new LastPoint are kept.
    EnsurePoint(LastPoint);
}

void PitchList::EnsurePoint(qint32 i) {
    if (i > LastElement()) PitchPoints.resize(i + 1, 0.0f);
}

QString PitchList::PointText(float value) { return Conventions::Format(value, QStringLiteral("+00.0;-00.0")); }
