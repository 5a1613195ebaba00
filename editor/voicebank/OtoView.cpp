// The oto entry editor's view without widgets: the entry's values in samples, the screen geometry, the
// handle release rules, zoom and scroll range, and the drawing of the view as a list of shapes in twips.
#include "OtoView.h"

#include <cmath>

#include "Conventions.h"
#include "FileNames.h"
#include "Fs.h"
#include "RuntimeError.h"
#include "SampleFiles.h"

bool OtoView::LoadEntry(const QString& path, const std::array<QString, ValueCount>& texts) {
    // A missing file clears FileName. A file whose sample rate reads as 0 returns false after
    // FileName is already set, and the earlier samples stay.
    if (!Fs::IsFile(path)) {
        FileName.clear();
        return false;
    }
    FileName = FileNames::ShownName(path);
    WaveHeader header;
    QList<qint16> samples;
    SampleFiles::ReadWaveSamples(header, samples, path);
    if (header.sampleRate == 0) return false;
    Samples = samples;
    Channels = header.channels;
    OneValuePerFrame = path.endsWith(QStringLiteral(".aiff"), Qt::CaseInsensitive);

    FrqHeader frq;
    QList<double> data;
    if (SampleFiles::ReadFrqTable(frq, data, path)) {
        const double average = frq.averageFreq;
        // Pitch gets one entry per header frame, and 0 means nothing to draw.
        Pitch.fill(0, frq.frameCount);
        for (qint32 k = 0; k < frq.frameCount; ++k) {
            const double f = data.value(2 * k);
            if (f == 55.0 || f <= 0) continue;  // no pitch; 0 and below cannot be drawn
            if (!(average > 0)) throw RuntimeError(ErrDivZero);
            // The pitch is stored in octaves above the average: twice the average gives 1 and half
            // gives −1. Drawn as Y0 − Pitch * H, one octave spans H.
            Pitch[k] = std::log(f / average) / std::log(2.0);
            if (!std::isfinite(Pitch[k])) Pitch[k] = 0;
        }
    } else {
        // Without a table, a single 0 entry draws no pitch.
        Pitch = {0};
    }
    R = kRate / header.sampleRate;
    // The typed milliseconds become units at kRate. L is the data's frame count, read as an
    // unsigned size, scaled by R to the same units.
    for (int v = 0; v < ValueCount; ++v) Values[v] = Conventions::Val(texts[v]) * 0.001 * kRate;
    L = header.blockAlign > 0 ? double(quint32(header.dataSize)) / header.blockAlign * R : 0;
    return true;
}

double OtoView::ValueX(int value) const {
    const double xo = X(Values[Offset]);
    switch (value) {
        case Offset:
            return xo;
        case Consonant:
            return xo + Values[Consonant] / Z;
        case Blank:
            // A blank of 0 or more is measured back from the end E(). A negative blank gives the
            // length after the offset instead.
            return Values[Blank] >= 0 ? E() - Values[Blank] / Z : xo - Values[Blank] / Z;
        case Pre:
            return xo + Values[Pre] / Z;
        default:
            return xo + Values[Overlap] / Z;
    }
}

void OtoView::Release(int handle, double left) {
    // p is the handle's position in value units: its left edge plus 60 twips plus the scroll,
    // times the zoom.
    const double p = (left + 60 + S) * Z;
    auto& v = Values;
    const auto limited = [](double value, double limit) { return value < 0 ? 0 : std::min(value, limit); };
    switch (handle) {
        case Offset:
            v[Offset] = p < 0 ? 0 : p;
            break;
        case Consonant:
            v[Consonant] = std::max(0.0, p - v[Offset]);
            break;
        case Blank:
            // The blank stays between 0 and what is left after the offset and the consonant.
            v[Blank] = limited(L - p, L - v[Consonant] - v[Offset]);
            break;
        case Pre:
            // Pre-utterance and overlap are measured from the offset and capped so they never pass
            // the blank.
            v[Pre] = limited(p - v[Offset], L - v[Offset] - v[Blank]);
            break;
        case Overlap:
            v[Overlap] = limited(p - v[Offset], L - v[Offset] - v[Blank]);
            break;
    }
}

// floor(x + 0.5) rounds halves up, so −0.5 becomes 0.
double OtoView::Ms(double v) { return std::floor(v * (1000 / kRate) + 0.5); }

QString OtoView::MsText(double v) { return QString::number(qint64(Ms(v))); }

void OtoView::ZoomIn() {
    // Zooming steps through 8, 7, …, 1, then 0.5 and 0.25 and stops there; ZoomOut walks the same
    // steps back up to 8.
    if (Z > 0.25) Z = Z > 1 ? Z - 1 : Z / 2;
}

void OtoView::ZoomOut() {
    if (Z < 8) Z = Z >= 1 ? Z + 1 : Z * 2;
}

int OtoView::ScrollMax() const {
    // The view scrolls only when the sample's length in twips exceeds the width. One scroll unit
    // is 60 twips.
    if (!(float(L / Z) > W)) return 0;
    return int(std::min(32767.0, Conventions::RoundHalfEven((L / Z - W) / 60)));
}

std::optional<int> OtoView::LargeChange() const {
    if (!(float(L / Z) > W)) return std::nullopt;
    // W / 120 units of 60 twips make a large change half the width.
    return int(Conventions::RoundHalfEven(W / 120));
}

int OtoView::FirstScrollValue() const {
    // The view starts so the offset sits 10 units (600 twips) right of the left edge, or at 0 when
    // the offset is nearer than that.
    return int(std::min(32767.0, Conventions::RoundHalfEven(std::max(0.0, Values[Offset] / Z / 60 - 10))));
}

QList<DrawOp> OtoView::DrawOtoView() const {
    QList<DrawOp> ops;
    const auto box = [&](double x1, double y1, double x2, qint32 color) {
        ops.append({DrawOp::Kind::FilledBox, x1, y1, x2, H, color, {}});
    };
    const auto line = [&](double x1, double y1, double x2, double y2, qint32 color) {
        ops.append({DrawOp::Kind::Line, x1, y1, x2, y2, color, {}});
    };
    const double xo = ValueX(Offset), xc = ValueX(Consonant), xb = ValueX(Blank), e = E();
    // The bands are drawn left to right, before the text and marker lines. This way the lines stay
    // on top.
    box(-S, 0, xo, kBandColor);
    box(xo, 0, xc, kConsonantColor);
    box(xc, 9, xb, kWhite);
    box(xb, 0, e, kBandColor);
    box(e, 0, W, kPastEndColor);
    line(0, Y0, W, Y0, kRed);
    DrawWaveAndPitch(ops);
    const double xv = ValueX(Overlap), xp = ValueX(Pre);
    line(xv, 0.2 * H, xv, 0.8 * H, kGreen);
    line(xp, 0.25 * H, xp, 0.75 * H, kRed);
    for (qint32 n = 0; n <= 32767; ++n) {
        // Labels n · 0.1 are placed 4410 / Z twips apart and stop at the first one past W. Each
        // text starts 90 twips left of its mark, so marks just left of 0 still show.
        const double x = n * 4410 / Z - S;
        if (float(x) > W) break;
        if (x > -120)
            ops.append({DrawOp::Kind::Text, x - 90, 15, 0, 0, 0, Conventions::Format(n * 0.1, "0.0")});
    }
    return ops;
}

void OtoView::DrawWaveAndPitch(QList<DrawOp>& ops) const {
    // The wave: one segment per 15-twip cell crossed, not one per sample.
    double step = OneValuePerFrame || Channels < 1 ? 4 : 4.0 * Channels;
    // dx is fixed before the zoom test below, so quartering the step only makes more values drawn
    // when zoomed in. For example, stereo steps 8 values at a time, or 2 below zoom 1.
    const double dx = R / Z / step * 4;
    if (Z < 1) step = Conventions::RoundHalfEven(step * 0.25);
    const qint64 stride = std::max<qint64>(1, qint64(step));
    double px = 0, py = Y0;
    qint64 lastCx = 0, lastCy = 0;
    // A segment is added only when the point leaves the 15-twip cell of the last one.
    const auto cell = [](double v) { return qint64(Conventions::RoundHalfEven(v)) / 15; };
    const qint64 count = Samples.size();
    // At most one segment per step that lies in view, and one per pitch frame.
    if (dx > 0 && R > 0)
        ops.reserve(ops.size() + qsizetype(std::min<double>(count, W / (dx * stride) + 2)) +
                    qsizetype(std::min<double>(Pitch.size(), W / (R / Z * 256) + 2)) + 64);
    // Samples left of the view draw nothing; the last cell is then the one of the sample just before
    // the first one that may draw, so the walk starts there with that cell.
    qint64 k = 0;
    if (dx > 0 && S > 0) {
        // This is the first index at or right of x = 0, rounded down to a multiple of the stride.
        const qint64 firstVisible = qint64(std::floor(S / dx)) / stride * stride;
        if (firstVisible > stride && firstVisible < count) {
            k = firstVisible - stride;
            lastCx = cell(k * dx - S);
            lastCy = cell(Y0 - Samples[k] * H / 65536);
            k += stride;
        }
    }
    for (; k < count; k += stride) {
        const double x = k * dx - S;
        if (x >= W) break;  // nothing right of the view draws
        const double y = Y0 - Samples[k] * H / 65536;
        const qint64 cx = cell(x), cy = cell(y);
        if (cx == lastCx && cy == lastCy) continue;
        // Points at or left of 0 only update the last cell, so the first segment drawn starts from
        // (0, Y0).
        if (x > 0) {
            ops.append({DrawOp::Kind::Line, px, py, x, y, kWaveColor, {}});
            px = x;
            py = y;
        }
        lastCx = cx;
        lastCy = cy;
    }
    // The pitch: frames without pitch break the curve.
    const double fx = R / Z * 256;
    double qx = 0, qy = 0, previous = 0;
    for (qsizetype k = 0; k < Pitch.size(); ++k) {
        const double x = k * fx - S;
        const double y = Y0 - Pitch[k] * H;
        // A segment needs pitch at both this frame and the previous one. qx and qy always move on,
        // so a frame without pitch breaks the curve.
        if (x > 0 && x < W && Pitch[k] != 0 && previous != 0)
            ops.append({DrawOp::Kind::Line, qx, qy, x, y, kPitchColor, {}});
        qx = x;
        qy = y;
        previous = Pitch[k];
    }
}
