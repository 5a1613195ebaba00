// Mode2 pitch curves and vibrato rendered into the notes' sampled "pitches" and "expression" options.
#include "Mode2Render.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

#include "Conventions.h"
#include "NoteMan.h"
#include "OtoSettings.h"
#include "RuntimeError.h"
#include "SongModel.h"

namespace Mode2Render {
namespace {

using Conventions::CSng;

const QString kPitches = QStringLiteral("pitches");
const QString kExpression = QStringLiteral("expression");
// π, the constant the curve shapes and the vibrato angle use.
const double kPi = 4 * std::atan(1.0);

void RequireNote(const SongModel& song, qint32 i) {
    // Words is checked too, because IsSung and the pre/overlap lookup index it by note.
    if (i < 0 || i >= song.NoteCount || i >= song.Words.size()) throw RuntimeError(ErrSubscript);
}

// Items of a space-separated text; the empty text has none.
QStringList Items(const QString& text) { return text.isEmpty() ? QStringList() : text.split(u' '); }

// Samples at 44100 Hz turned into milliseconds: tempo 120 gives 230 samples, about 5.215 ms.
float StepMs(float tempo) { return CSng(PitchStepSamples(tempo) / 44100.0 * 1000); }

// ticks × 31.25 ÷ tempo, through Conventions::Divide: 480 ticks at tempo 120 gives 125.
float LengthMs(qint32 ticks, float tempo) { return CSng(Conventions::Divide(ticks * 31.25, tempo)); }

float StartPoint(const QString& record) {
    float tempo = 0, stp = 0;
    QString env;
    NoteMan::GetOptions(record, tempo, stp, env);
    return stp;
}

void PreOverlap(const SongModel& song, qint32 n, float& pre, float& ovl) {
    OtoSettings::GetNotePreOverlap(song.Datas[n], song.Notes[n], song.Words[n], pre, ovl);
}

bool IsSung(const SongModel& song, qint32 n) { return !NoteMan::IsRest(song.Words[n]); }

// Floors rather than truncates, so callers add 0.5 to round half up, and -2.5 becomes -3.
QString Whole(double x) { return QString::number(qint64(std::floor(x))); }

void SetItem(QStringList& list, qsizetype k, const QString& value) {
    // Growing the list leaves the new items empty; later passes fill those gaps with "0".
    if (list.size() <= k) list.resize(k + 1);
    list[k] = value;
}

// The first item carries the tempo of the list after its value.
void StoreList(QString& record, QStringList list, float tempo) {
    // The first item's value is rewritten in Conventions::DoubleText form, followed by 'Q' and the
    // tempo.
    list[0] = Conventions::DoubleText(Conventions::Val(list[0])) + u'Q' + Conventions::FloatText(tempo);
    NoteMan::SetNoteOption(record, kPitches, list.join(u' '));
}

// A note's Mode2 curve: the first point, then one segment per width.
struct Curve {
    // x0 and widths are in ms; heights are multiplied by 10 wherever they are used, like y0.
    float x0 = 0;  // first point's time from the note's start, ms
    float y0 = 0;  // first point's height, tenths of a semitone
    QList<float> widths;
    QList<float> heights;
    QStringList shapes;

    // The segment holding time t for a curve whose first point lies at a, and the weight of that
    // segment's start height at t; false beyond the last point.
    bool Find(float a, float t, qsizetype& s, double& weight) const {
        // a moves forward by each width, so segment s covers [a, a + widths[s]) in the note's
        // frame.
        for (s = 0; s < widths.size(); ++s) {
            const float w = widths[s];
            if (CSng(double(a) + w) > t) {
                const double u = CSng(double(t) - a);
                const QString& shape = shapes[s];
                // Every shape gives weight 1 at the segment's start and 0 at its end; "s" is
                // linear, "r" and "j" are quarter-sine ramps, and any other shape, including an
                // empty one, is a half-cosine, which gives 0.5 halfway through.
                if (shape == u"s") {
                    weight = 1 - u / w;
                } else if (shape == u"r") {
                    weight = 1 - std::sin(u * kPi / 2 / w);
                } else if (shape == u"j") {
                    weight = std::cos(u * kPi / 2 / w);
                } else {
                    weight = std::cos(kPi * u / w) / 2 + 0.5;
                }
                return true;
            }
            a = CSng(double(a) + w);
        }
        return false;
    }
};

Curve ReadCurve(const QString& record, const QStringList& widths) {
    Curve c;
    QStringList heights = Items(NoteMan::GetNoteOption(record, QStringLiteral("PBY")));
    c.shapes = Items(NoteMan::GetNoteOption(record, QStringLiteral("PBM")));
    // Heights and shapes are padded with empty items or cut to the number of widths; a padded
    // shape takes the half-cosine branch.
    heights.resize(widths.size());
    c.shapes.resize(widths.size());
    for (const QString& w : widths) c.widths << CSng(Conventions::Val(w));
    for (const QString& h : heights) c.heights << CSng(Conventions::Val(h));
    // PBS holds "x;y", and a missing part reads as an empty string.
    QStringList first = NoteMan::GetNoteOption(record, QStringLiteral("PBS")).split(u';');
    c.x0 = CSng(Conventions::Val(first.value(0)));
    c.y0 = CSng(Conventions::Val(first.value(1)));
    return c;
}

// One vibrato as a function of time in its note's frame.
struct Vibrato {
    float vStart = 0;
    float vEnd = 0;
    double fadeIn = 0;
    double fadeOut = 0;
    double omega = 0;  // radians per ms
    double phase = 0;
    double height = 0;
    double depth = 0;
    double intensity = 0;

    // Both ends are inclusive.
    bool Covers(float t) const { return vStart <= t && t <= vEnd; }

    // e ramps from 0 to 1 over fadeIn after vStart and back to 0 over fadeOut before vEnd; the
    // sine is raised by height and scaled by depth and e.
    double Offset(float t) const {
        double e = 1;  // a ramp of length 0 has no effect
        if (t <= CSng(double(vStart) + fadeIn)) {
            if (fadeIn > 0) e = (double(t) - vStart) / fadeIn;
        } else if (t >= CSng(double(vEnd) - fadeOut)) {
            if (fadeOut > 0) e = (double(vEnd) - t) / fadeOut;
        }
        return (std::sin((double(t) - vStart) * omega - phase) + height) * depth * e;
    }
};

// A percent of the vibrato's length, rounded and clamped to [0, rounded length]: with vLen 200,
// 30% gives 60 and 150% gives 200.
double Fade(float vLen, double percent) {
    const double limit = Conventions::RoundHalfEven(vLen);
    return std::max(0.0, std::min(Conventions::RoundHalfEven(vLen * percent * 0.01), limit));
}

}  // namespace

qint32 PitchStepSamples(float tempo) {
    // Tempo 120 gives floor(0.625/120 × 44100 + 0.5) = 230.
    const qint32 samples = Conventions::CLng(std::floor(Conventions::Divide(0.625, tempo) * 44100 + 0.5));
    // A step of no samples would never reach the end of a note.
    if (samples <= 0)
        throw RuntimeError(ErrInvalidCall, QStringLiteral("テンポが速すぎてピッチを描けません。"));
    return samples;
}

void RenderNotePitches(SongModel& song, qint32 i) {
    RequireNote(song, i);
    RenderNotePitches(song, i, song.GetTempo(i));
}

void RenderNotePitches(SongModel& song, qint32 i, float tempo) {
    RequireNote(song, i);
    // The note's own list starts empty, so the curve and then the vibratos below build it from
    // scratch.
    NoteMan::SetNoteOption(song.Datas[i], kPitches, QString());
    // The order matters: curves go in first, and the vibratos add their offsets to those values.
    // The Prev call writes the next note's curve start into this note's tail, and the previous
    // note's NextOnly vibrato writes into this note's head.
    RenderMode2Pitch(song, tempo, tempo, i, CurveMode::Curr);
    if (i < song.NoteCount - 1 && IsSung(song, i + 1))
        RenderMode2Pitch(song, tempo, tempo, i + 1, CurveMode::Prev);
    if (i > 0 && IsSung(song, i - 1)) ApplyMode2Vibrato(song, tempo, i - 1, VibratoMode::NextOnly);
    ApplyMode2Vibrato(song, tempo, i, VibratoMode::ThisOnly);
}

void RenderMode2Pitch(SongModel& song, float tempo, float prevTempo, qint32 i, CurveMode mode) {
    RequireNote(song, i);
    const bool last = i == song.NoteCount - 1;
    const qint32 p = i - 1;
    const bool hasPrev = i > 0 && IsSung(song, p);
    const QString& record = song.Datas[i];
    const float stp = StartPoint(record);

    const QStringList widths = Items(NoteMan::GetNoteOption(record, QStringLiteral("PBW")));
    // When neither this note nor the next one has widths, nothing is written and any existing list
    // is kept.
    if (widths.isEmpty() && !last &&
        NoteMan::GetNoteOption(song.Datas[i + 1], QStringLiteral("PBW")).isEmpty())
        return;
    const Curve curve = ReadCurve(record, widths);
    // The difference in note numbers × 100: from 60 to 62 gives 200, so this note's own list
    // starts at -200, the previous pitch.
    const qint32 offset = hasPrev ? (song.Notes[i] - song.Notes[p]) * 100 : 0;

    float pre = 0, ovl = 0;
    PreOverlap(song, i, pre, ovl);
    if (mode == CurveMode::Curr) {
        const float step = StepMs(tempo);
        float preN = 0, ovlN = 0;
        if (!last) PreOverlap(song, i + 1, preN, ovlN);
        const float start = CSng(double(stp) + pre);
        // The note's sounding span runs from stp + pre to that point plus its length, plus the
        // next note's overlap, minus the next note's preutterance.
        const float end = CSng(double(start) + LengthMs(song.Lengs[i], tempo) + ovlN - preN);
        const float a = CSng(double(start) + curve.x0);
        // After a sung note the curve starts from the previous pitch; otherwise it starts from the
        // first point's height × 10.
        const double startHeight = hasPrev ? -offset : double(CSng(curve.y0 * 10.0));
        QStringList list;
        // The condition uses k - 1, so k runs one step past end.
        for (qint64 k = 0; CSng(double(step) * (k - 1)) <= end; ++k) {
            const float t = CSng(double(step) * k);
            if (t < a) {
                SetItem(list, k, QString::number(-offset));
                continue;
            }
            qsizetype s = 0;
            double weight = 0;
            // When the first point lies at or before 0 and the curve is empty, the list stays
            // empty and nothing is stored.
            if (!curve.Find(a, t, s, weight)) break;  // the list ends at the curve's last point
            // Weight 1 gives the segment's start height and weight 0 its end height.
            const double from = s == 0 ? startHeight : double(CSng(curve.heights[s - 1] * 10.0));
            const double to = CSng(curve.heights[s] * 10.0);
            SetItem(list, k, Whole((1 - weight) * to + weight * from));
        }
        if (!list.isEmpty()) StoreList(song.Datas[i], std::move(list), tempo);
        return;
    }

    // Prev writes this note's curve into the previous note's tail, in that note's frame, where
    // this note begins at preP + the previous note's length + its stp.
    if (!hasPrev) return;
    const float step = StepMs(prevTempo);
    float preP = 0, ovlP = 0;
    PreOverlap(song, p, preP, ovlP);
    const float start = CSng(double(preP) + LengthMs(song.Lengs[p], prevTempo) + StartPoint(song.Datas[p]));
    // The tail ends at start + ovl - pre.
    const float end = CSng(double(start) + ovl - pre);
    const float a = CSng(double(start) + curve.x0);
    QStringList list = Items(NoteMan::GetNoteOption(song.Datas[p], kPitches));
    for (qint64 k = 0; CSng(double(step) * (k - 1)) <= end; ++k) {
        const float t = CSng(double(step) * k);
        // Items before the first point keep the previous note's values.
        if (t < a) continue;
        if (list.size() <= k) list.resize(k + 1);
        qsizetype s = 0;
        double weight = 0;
        if (!curve.Find(a, t, s, weight)) {
            // Past the curve's last point, the item holds this note's pitch relative to the
            // previous note.
            list[k] = QString::number(offset);
            continue;
        }
        // Seen from the previous note, the first point lies at its own pitch.
        const double from = s == 0 ? 0.0 : CSng(curve.heights[s - 1] * 10.0) + double(offset);
        const double to = CSng(curve.heights[s] * 10.0) + double(offset);
        list[k] = Whole((1 - weight) * to + weight * from);
    }
    if (!list.isEmpty()) StoreList(song.Datas[p], std::move(list), prevTempo);
}

void ApplyMode2Vibrato(SongModel& song, float tempo, qint32 i, VibratoMode mode) {
    RequireNote(song, i);
    if (!IsSung(song, i)) return;
    const float step = StepMs(tempo);
    const qint32 n = i + 1;
    const bool hasNext = n < song.NoteCount;
    float stpN = 0, preN = 0, ovlN = 0;
    qint64 beforeN = 0;  // items of the next note's list that lie before its start
    if (hasNext) {
        stpN = StartPoint(song.Datas[n]);
        PreOverlap(song, n, preN, ovlN);
        // The number of steps that cover the next note's stp + pre: 20 ms at a step of 5.215 ms
        // gives 4.
        beforeN = qint64(std::ceil(CSng(double(stpN) + preN) / double(step)));
    }

    float pre = 0, ovl = 0;
    PreOverlap(song, i, pre, ovl);
    const float stp = StartPoint(song.Datas[i]);
    QStringList list = Items(NoteMan::GetNoteOption(song.Datas[i], kPitches));
    const QStringList vbr = Items(NoteMan::GetNoteOption(song.Datas[i], QStringLiteral("VBR")));
    // A VBR with fewer than 7 items changes nothing; a missing eighth item reads as an empty
    // string.
    if (vbr.size() < 7) return;
    const auto item = [&](int k) { return Conventions::Val(vbr.value(k)); };

    Vibrato v;
    // Item 7 × 0.02 is clamped to ±2, so 100 or more gives 2.
    v.intensity = std::clamp(item(7) * 0.02, -2.0, 2.0);
    // Item 1 is the cycle in ms; 0 means 200.
    const float cycle = item(1) == 0 ? 200.0f : CSng(item(1));
    v.omega = 2 * kPi / cycle;
    v.depth = CSng(item(2));
    v.height = item(6) * 0.01;
    // Item 5 × 2π/100, so 25 gives a quarter turn; item 6 is a percent of the depth.
    v.phase = item(5) * 0.0628318530717958;

    const float len = LengthMs(song.Lengs[i], tempo);
    const float total = CSng(double(len) + pre + stp - preN + ovlN);
    // The list is extended with empty items so that it reaches the end of the note's span.
    if (CSng(double(step) * (list.size() - 1)) < total) {
        const qint64 wanted = qint64(std::ceil(total / double(step))) + 1;
        if (wanted > list.size()) list.resize(wanted);
    }
    // The vibrato covers the last item(0) percent of the note: with len 500 and 60, it starts at
    // 200 + stp + pre and lasts 300.
    v.vStart = CSng((1 - item(0) * 0.01) * len + stp + pre);
    v.vEnd = CSng(double(len) + pre + stp);
    const float vLen = CSng(len * item(0) * 0.01);
    // In either mode, an empty list or a vibrato of 50 ms or less returns before any list is
    // stored.
    if (list.isEmpty() || vLen <= 50) return;  // too short a vibrato is not applied at all
    v.fadeIn = Fade(vLen, item(3));
    v.fadeOut = Fade(vLen, item(4));

    if (mode == VibratoMode::ThisOnly) {
        // Without intensity the expression option is removed, so its list is not made.
        const bool expressed = v.intensity != 0;
        QStringList expression;
        if (expressed) expression.reserve(list.size());
        for (qsizetype k = 0; k < list.size(); ++k) {
            const float t = CSng(double(step) * k);
            if (v.Covers(t)) {
                const double offset = v.Offset(t);
                // The floor of value + offset + 0.5 rounds half up.
                list[k] = Whole(Conventions::Val(list[k]) + offset + 0.5);
                if (expressed) expression << Whole(offset * v.intensity + 0.5);
            } else {
                if (list[k].isEmpty()) list[k] = QStringLiteral("0");
                if (expressed) expression << QStringLiteral("0");
            }
        }
        StoreList(song.Datas[i], std::move(list), tempo);
        // An empty value removes the expression option when the intensity is 0.
        NoteMan::SetNoteOption(song.Datas[i], kExpression, expressed ? expression.join(u' ') : QString());
        return;
    }

    // NextOnly adds the part of this vibrato that overlaps the head of the next note, item by item
    // up to beforeN.
    if (beforeN <= 0) return;
    QStringList next = Items(NoteMan::GetNoteOption(song.Datas[n], kPitches));
    if (next.size() < beforeN + 1) next.resize(beforeN + 1);
    for (qint64 k = 0; k <= beforeN; ++k) {
        const float t = CSng(double(step) * k + v.vEnd - stpN - preN);  // note n's item k in note i's frame
        if (v.Covers(t)) {
            next[k] = Whole(Conventions::Val(next[k]) + v.Offset(t) + 0.5);
        } else if (next[k].isEmpty()) {
            next[k] = QStringLiteral("0");
        }
    }
    StoreList(song.Datas[n], std::move(next), tempo);
}

void RenderMode2Range(SongModel& song, qint32 first, qint32 last) {
    for (qint32 j = first; j <= last; ++j) {
        // Every write into note j's list happens inside this call, so its list is complete here.
        // It is then moved into the record's fourth field, still carrying its 'Q' tempo suffix,
        // and both options are cleared.
        RenderNotePitches(song, j);
        QString& record = song.Datas[j];
        QStringList fields = NoteMan::SplitRecord(record);
        fields[3] = NoteMan::GetNoteOption(record, kPitches);
        record = NoteMan::JoinRecord(fields);
        NoteMan::SetNoteOption(record, kPitches, QString());
        NoteMan::SetNoteOption(record, kExpression, QString());
    }
}

}  // namespace Mode2Render
