// The Mode2 dialog's rules without its window: presets, exclusions, and the portamento, point-count
// and vibrato edits of note records, and the curve shape edit.
#include "Mode2Model.h"

#include <algorithm>
#include <cmath>

#include "Conventions.h"
#include "NoteMan.h"

namespace Mode2Model {

namespace {

using Conventions::Val;

// Turns a UTF-16 literal into a QString for the Japanese list texts below.
QString U(const char16_t* text) { return QString::fromUtf16(text); }

const QString kPBS = QStringLiteral("PBS");
const QString kPBW = QStringLiteral("PBW");
const QString kPBY = QStringLiteral("PBY");
const QString kPBM = QStringLiteral("PBM");
const QString kVBR = QStringLiteral("VBR");
const QString kTempo = QStringLiteral("tempo");

// Each {Start, Width} pair sits at the same index as its text in PresetTexts.
constexpr Portamento kPresets[] = {{-25, 50}, {-50, 50}, {0, 50}, {-50, 100}, {-100, 100},
                                   {0, 100},  {-100, 200}, {-200, 200}, {0, 200}};
// Entries pair with ExclusionTexts by index; ExclusionIndex matches a tick count against each
// value times 4.
constexpr qint32 kExclusions[] = {0, 239, 240, 479, 480, 959, 960, 1919, 1920};

QString Number(double v) { return Conventions::DoubleText(v); }

// A note's own tempo option, when it has one.
bool OwnTempo(const QString& data, float& T) {
    // An empty option means the note sets no tempo, and T is left as it was.
    const QString t = NoteMan::GetNoteOption(data, kTempo);
    if (t.isEmpty()) return false;
    T = float(Val(t));
    return true;
}

// Half a note of leng ticks at T, in ms.
double HalfMs(qint32 leng, float T) { return Conventions::Divide(double(leng) * 31.25, T) * 0.5; }

}  // namespace

QStringList PresetTexts() {
    return {U(u"中央 - 50ms"),  U(u"早い - 50ms"),  U(u"遅い - 50ms"),  U(u"中央 - 100ms"), U(u"早い - 100ms"),
            U(u"遅い - 100ms"), U(u"中央 - 200ms"), U(u"早い - 200ms"), U(u"遅い - 200ms")};
}

// Any index outside 0..8, including -1 for no selection, falls back to the first preset.
Portamento Preset(int index) { return index >= 0 && index < 9 ? kPresets[index] : kPresets[0]; }

QStringList VibratoPresetTexts() {
    return {U(u"デフォルト,65,180,35,20,20,0,0,100"), U(u"深め,65,210,55,20,20,0,0,200"),
            U(u"浅め,65,165,20,20,20,0,0,50")};
}

QStringList ExclusionTexts() {
    return {U(u"除外：なし"),  U(u"8分音符未満"), U(u"8分音符以下"), U(u"4分音符未満"), U(u"4分音符以下"),
            U(u"2分音符未満"), U(u"2分音符以下"), U(u"全音符未満"),  U(u"全音符以下")};
}

qint32 ExclusionValue(int index) { return index >= 0 && index < 9 ? kExclusions[index] : 0; }

int ExclusionIndex(qint32 ticks) {
    for (int i = 0; i < 9; ++i) {
        // The product is taken in 64 bits before the comparison. For example, ticks 960 matches
        // 240 × 4 and gives index 2.
        if (qint64(kExclusions[i]) * 4 == ticks) return i;
    }
    return -1;
}

int PointCount(const QString& text) {
    // Only the first two characters are read, rounded half-to-even and clamped: "1" gives 2, and
    // "80" gives 50.
    const double n = Conventions::RoundHalfEven(Val(text.left(2)));
    return int(std::clamp(n, 2.0, 50.0));
}

QStringList SplitList(const QString& text, QChar separator) {
    // QString::split on an empty text returns one empty item, so empty is handled separately to
    // give an empty list.
    return text.isEmpty() ? QStringList() : text.split(separator);
}

void ApplyPortamento(double s, double w, qint32 st, qint32 en, Notes n, float T) {
    // T is updated at the end of each pass, so a note's own tempo takes effect from the next note
    // on.
    for (qint32 i = st; i <= en; ++i) {
        QString& data = n.Datas[i];
        if (!NoteMan::IsRest(n.Words.at(i))) {
            QStringList S = SplitList(NoteMan::GetNoteOption(data, kPBS), u';');
            // S[0] must exist to be overwritten; any items after the first ';' are kept as they
            // were.
            if (S.isEmpty()) S << QString();
            double f = 1, ks = 1;
            // The pitch and start scaling apply only when the range holds more than one note and a
            // note precedes this one. A 12-semitone step gives f = 2. If half of the previous note
            // lasts 25 ms and s = -50, then ks = 0.5.
            if (st < en && i >= 1) {
                if (!NoteMan::IsRest(n.Words.at(i - 1))) {
                    f = std::pow(2.0, std::abs(n.Keys.at(i - 1) - n.Keys.at(i)) / 12.0);
                }
                const double hp = HalfMs(n.Lengs.at(i - 1), T);
                if (hp < -s) ks = hp / -s;
            }
            const double hc = HalfMs(n.Lengs.at(i), T);
            // When the shifted start plus the width would pass half the note, the width is scaled
            // to fit. With s = -50, ks = 1, w = 100 and hc = 30: since 50 > 30, kw = 30/100 = 0.3.
            const double kw = s * ks + w > hc ? Conventions::Divide(hc, (s * ks + w) - s * ks) : 1;
            NoteMan::SetNoteOption(data, kPBW, Number(std::floor(w * f * kw)));
            S[0] = Number(std::floor(s * f * ks));
            NoteMan::SetNoteOption(data, kPBS, S.join(u';'));
            // Any PBY heights are removed, leaving the curve as a plain start and width.
            NoteMan::SetNoteOption(data, kPBY, QString());
        }
        // This runs for rests as well, so a tempo set on a rest still counts for the notes that
        // follow.
        OwnTempo(data, T);
    }
}

void RemovePortamento(qint32 st, qint32 en, Notes n) {
    for (qint32 i = st; i <= en; ++i) {
        if (NoteMan::IsRest(n.Words.at(i))) continue;
        for (const QString& key : {kPBW, kPBY, kPBS}) NoteMan::SetNoteOption(n.Datas[i], key, QString());
    }
}

void ApplyPointCount(int count, bool even, qint32 st, qint32 en, Notes n, float T,
                     const std::function<void(qint32& leng, QString& data, float& tempo)>& normalize) {
    for (qint32 i = st; i <= en; ++i) {
        QString& data = n.Datas[i];
        // Unlike ApplyPortamento, the tempo is read before the edit, so a note's own tempo counts
        // for that same note.
        OwnTempo(data, T);
        if (NoteMan::IsRest(n.Words.at(i))) continue;
        QStringList W = SplitList(NoteMan::GetNoteOption(data, kPBW));
        QStringList Y = SplitList(NoteMan::GetNoteOption(data, kPBY));
        QStringList S = SplitList(NoteMan::GetNoteOption(data, kPBS), u';');
        double s = 0;
        if (S.isEmpty()) {
            S << QString();
        } else {
            s = Conventions::RoundHalfEven(Val(S[0]));
        }
        // Without even spacing, a note that already has count points is skipped entirely,
        // including normalize.
        if (W.size() == count - 1 && !even) continue;
        // resize cuts extra points or pads with empty items, and the loops below fill those in.
        W.resize(count - 1);
        Y.resize(count - 1);
        const int m = count - 2;
        if (even) {
            // D is the note's length in ms minus the start. It is split into count-1 widths at
            // rounded cumulative points, so the widths add up to D rounded. Example: 480 ticks at
            // tempo 120 is 125 ms; with s = -25, D = 150, and count 4 gives 50 50 50.
            const float D = float(Conventions::Divide(double(n.Lengs.at(i)) * 31.25, T) - s);
            double p = 0;
            for (int k = 0; k <= m; ++k) {
                const double q = Conventions::RoundHalfEven(double(D) * (k + 1) / (m + 1));
                W[k] = Number(q - p);
                p = q;
                if (Y[k].isEmpty()) Y[k] = QStringLiteral("0");
            }
        } else {
            for (int k = 0; k <= m; ++k) {
                // Only new, empty points get a default width of 50 and height 0; existing points
                // keep their values.
                if (W[k].isEmpty()) {
                    W[k] = QStringLiteral("50");
                    Y[k] = QStringLiteral("0");
                }
            }
        }
        // The last point's height is always left blank.
        Y[m] = QString();
        NoteMan::SetNoteOption(data, kPBW, W.join(u' '));
        // Only trailing blanks go: a leading empty height keeps the others on their points.
        NoteMan::SetNoteOption(data, kPBY, Conventions::RTrim(Y.join(u' ')));
        S[0] = Number(s);
        NoteMan::SetNoteOption(data, kPBS, S.join(u';'));
        qint32 leng = n.Lengs.at(i);
        // normalize receives a copy of the length, so any change it makes to leng is dropped.
        // Changes to data and T are kept, and T carries on to later notes.
        normalize(leng, data, T);
    }
}

void ApplyVibrato(const QString& vbr, qint32 excludeTicks, qint32 st, qint32 en, Notes n) {
    for (qint32 i = st; i <= en; ++i) {
        if (NoteMan::IsRest(n.Words.at(i))) continue;
        // A note is excluded when its length is at most excludeTicks; with 0, every note of
        // positive length gets vbr.
        const bool excluded = n.Lengs.at(i) <= excludeTicks;
        NoteMan::SetNoteOption(n.Datas[i], kVBR, excluded ? QString() : vbr);
    }
}

void SetCurveShape(QString& data, int p, int index) {
    QStringList M = SplitList(NoteMan::GetNoteOption(data, kPBM));
    while (M.size() < p) M << QString();
    // Index 0 gives a blank space, which trims to an empty shape. Indexes 1 to 3 give s, r and j.
    // An index of 4 or more gives empty from mid.
    M[p - 1] = QStringLiteral(" srj").mid(index, 1).trimmed();
    const QString joined = M.join(u' ');
    NoteMan::SetNoteOption(data, kPBM, joined.trimmed().isEmpty() ? QString() : joined);
}

}  // namespace Mode2Model
