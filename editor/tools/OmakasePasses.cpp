// The one-click tuning passes: vowel joining, pitch transitions and vibrato, with their choice tables.
#include "OmakasePasses.h"

#include <algorithm>
#include <cmath>

#include "Conventions.h"
#include "NoteMan.h"
#include "OtoSettings.h"
#include "PitchPoints.h"
#include "SharedRandom.h"

namespace OmakasePasses {

namespace {

using Conventions::CInt;
using Conventions::CLng;
using Conventions::FloatText;
using Conventions::Val;
using PitchPoints::PointText;

// The envelope used when a record has no "env" option; it has seven items, which EnvItems pads
// with empty ones to eleven.
const QString kDefaultEnv = QStringLiteral("0 5 35 0 100 100 0");

// offset is negated into the join length J, width is the overlap the join aims for, and factor
// scales the previous note's intensity.
struct StrengthRow {
    const char16_t* caption;
    float offset, width, factor;
};
// The middle row gives J 50 and an aimed overlap of 100.
const StrengthRow kStrengths[] = {
    {u"しっかり", -75, 150, 0.95f}, {u"中くらい", -50, 100, 0.97f}, {u"すこし", -25, 50, 0.99f}};

// width is the glide length at one semitone; perSemitone is added for each further semitone.
struct SpeedRow {
    const char16_t* caption;
    float width, perSemitone;
};
const SpeedRow kSpeeds[] = {{u"ゆっくり", 180, 18}, {u"中くらい", 100, 10}, {u"はやい", 60, 6}};

struct ValueRow {
    const char16_t* caption;
    float value;
};
// Cycle rows feed VibratoParams::cycle, depth rows depth, and length rows length, which
// OmakaseVibrato reads as a percentage of the note body.
const ValueRow kCycles[] = {{u"はやい", 130}, {u"ふつう", 170}, {u"おそい", 222}, {u"すごくおそい", 291}};
const ValueRow kDepths[] = {{u"わずか", 10}, {u"あさく", 20}, {u"ふつう", 50}, {u"ふかく", 70}};
const ValueRow kLengths[] = {{u"すこし", 33}, {u"はんぶん", 50}, {u"おおめ", 66}, {u"もっとおおめ", 75}, {u"ほとんど", 95}};

// A linear search for an exact caption match; an unknown caption gives nullptr, and every caller
// then keeps the value it had.
template <typename Row, size_t N>
const Row* Find(const Row (&rows)[N], const QString& caption) {
    for (const Row& row : rows) {
        if (caption == QString::fromUtf16(row.caption)) return &row;
    }
    return nullptr;
}

void SetValue(float& field, const ValueRow* row) {
    if (row) field = row->value;
}

// The start of a glide for a timing caption, given the speed already chosen.
void SetTiming(const PortamentoParams& p, const QString& caption, float& start, float& perSemitone) {
    // Reads speedWidth and widthPerSemitone, so the speed must be set first; with width 100 and 10
    // per semitone the second caption gives start -50 and -5 per semitone. Any other caption
    // changes nothing.
    if (caption == u"早い") {
        start = -p.speedWidth;
        perSemitone = -p.widthPerSemitone;
    } else if (caption == u"真ん中") {
        start = -p.speedWidth / 2;
        perSemitone = -p.widthPerSemitone / 2;
    } else if (caption == u"遅い") {
        start = 0;
        perSemitone = 0;
    }
}

// An empty mora is in no list: it would match every text.
bool Holds(const QString& list, const QString& mora) { return !mora.isEmpty() && list.contains(mora); }

// The "env" value of a record's fields as eleven items (the default envelope when it has none).
QStringList EnvItems(const QStringList& fields) {
    // resize pads with empty items or cuts extra ones, so env[0..10] can always be indexed.
    QString env = NoteMan::GetOptionItem(fields[5], QStringLiteral("env"));
    if (env.isEmpty()) env = kDefaultEnv;
    QStringList items = env.split(u' ');
    items.resize(11);
    return items;
}

// The value is stored as it stands: the blanks of empty items stay, and nothing is taken for a comma.
void StoreEnv(QStringList& fields, const QString& value) {
    // Only the first item whose key before "=" is "env" is replaced; without one, the item goes at
    // the end.
    QStringList items = fields[5].isEmpty() ? QStringList() : fields[5].split(NoteMan::kItemSeparator);
    const QString item = QStringLiteral("env=") + NoteMan::CleanField(value);
    const auto found = std::find_if(items.begin(), items.end(),
                                    [](const QString& it) { return it.section(u'=', 0, 0) == u"env"; });
    if (found == items.end()) {
        items.append(item);
    } else {
        *found = item;
    }
    fields[5] = items.join(NoteMan::kItemSeparator);
}

// The items of a point list for indexes 0..last, existing ones kept and empty ones "0".
void ResizeFilled(QStringList& items, qint32 last) {
    // Also cuts a longer list down to last + 1 items, and fills empty items inside the list, not
    // only the new ones.
    items.resize(last + 1);
    for (QString& item : items) {
        if (item.isEmpty()) item = QStringLiteral("0");
    }
}

// Of the three values GetOptions fills, only stp is returned.
float Stp(const QString& record) {
    float tempo = 0, stp = 0;
    QString env;
    NoteMan::GetOptions(record, tempo, stp, env);
    return stp;
}

}  // namespace

QString KanaText(const QStringList& checkedCaptions, const QString& other) {
    QString text;
    // Each checked caption is followed by a comma, then other: {"a", "i"} with "u" gives "a,i,u".
    // Holds tests with contains, so a mora also matches when it is part of a longer entry.
    for (const QString& caption : checkedCaptions) text += caption + u',';
    return text + other;
}

// kana is always replaced; an unknown strength caption keeps offset, width and factor.
void PrepareOmakaseCombine(CombineParams& params, const QString& kana, const QString& strengthCaption) {
    params.kana = kana;
    if (const StrengthRow* row = Find(kStrengths, strengthCaption)) {
        params.offset = row->offset;
        params.width = row->width;
        params.factor = row->factor;
    }
}

void PrepareOmakasePortamento(PortamentoParams& params, const QString& speedCaption,
                              const QString& risingTimingCaption, const QString& fallingTimingCaption,
                              bool risingCurve, bool fallingCurve) {
    // The speed is set before the timings because SetTiming derives the start from it.
    if (const SpeedRow* row = Find(kSpeeds, speedCaption)) {
        params.speedWidth = row->width;
        params.widthPerSemitone = row->perSemitone;
    }
    SetTiming(params, risingTimingCaption, params.upStart, params.upStartPerSemitone);
    SetTiming(params, fallingTimingCaption, params.downStart, params.downStartPerSemitone);
    params.upCurve = risingCurve;
    params.downCurve = fallingCurve;
}

void PrepareOmakaseVibrato(VibratoParams& params, const QString& speedCaption, const QString& depthCaption,
                           const QString& lengthCaption) {
    SetValue(params.cycle, Find(kCycles, speedCaption));
    SetValue(params.depth, Find(kDepths, depthCaption));
    SetValue(params.length, Find(kLengths, lengthCaption));
}

void OmakaseCombineVowel(const CombineParams& params, float Tempo, qint32 i, const QList<qint32>& Notes,
                         const QList<qint32>& Lengs, const QStringList& Words, QStringList& Datas) {
    PitchPoints::RequireNote(i, Notes, Lengs, Words, Datas);
    // Nothing happens unless note i's first mora is in kana and a previous note exists;
    // RequireNote on i runs first even then.
    if (!Holds(params.kana, OtoSettings::GetFirstMora(Words[i])) || i == 0) return;
    const qint32 p = i - 1;
    PitchPoints::RequireNote(p, Notes, Lengs, Words, Datas);
    if (PitchPoints::IsRestLyric(Words[p])) return;

    // Example with the middle strength: J 50, width 100.
    const float J = -params.offset;
    const float halfP = PitchPoints::NoteMs(Lengs[p], Tempo) / 2;
    const float halfI = PitchPoints::NoteMs(Lengs[i], Tempo) / 2;
    // pre is J unless half the previous note is shorter: a previous note of 80 ms gives halfP 40
    // and pre 40.
    const float pre = halfP >= J ? J : std::floor(halfP);
    // ovl is the full width only when half of note i covers width - J; at 60 ms, halfI 30 is below
    // 50 and ovl becomes 30 + 50 = 80.
    const float ovl = halfI >= params.width - J ? params.width : std::floor(halfI) + J;

    QStringList fp = NoteMan::SplitRecord(Datas[p]);
    QStringList env = EnvItems(fp);
    // The previous note's env item 2 is only ever raised to ovl, never lowered.
    if (ovl > Val(env[2])) env[2] = FloatText(ovl);
    StoreEnv(fp, env.join(u' '));
    // The whole record is trimmed, so the blanks of a short envelope go when it ends the record.
    Datas[p] = Conventions::Trim(NoteMan::JoinRecord(fp));
    // Read after the envelope change, which leaves field 1 as it was; empty counts as 100.
    const qint32 prevIntensity = fp[1].isEmpty() ? 100 : CLng(Val(fp[1]));

    QStringList fi = NoteMan::SplitRecord(Datas[i]);
    fi[0] = FloatText(pre) + u':' + FloatText(ovl);
    env = EnvItems(fi);
    env[0] = FloatText(ovl);
    env[1] = QStringLiteral("0");
    env[3] = QStringLiteral("100");
    StoreEnv(fi, Conventions::Trim(env.join(u' ')));
    double intensity = 0;
    // When the next note joins too, note i keeps its intensity (an empty one written as 100);
    // otherwise it takes the previous intensity times factor, floored: 100 with 0.97 gives 97.
    if (i + 1 < Lengs.size() && Holds(params.kana, OtoSettings::GetFirstMora(Words.value(i + 1)))) {
        if (fi[1].isEmpty()) fi[1] = QStringLiteral("100");
        intensity = CLng(Val(fi[1]));
    } else {
        intensity = std::floor(prevIntensity * Val(FloatText(params.factor)));
    }
    fi[1] = PointText(intensity);
    Datas[i] = NoteMan::JoinRecord(fi);
}

void OmakasePortamento(const PortamentoParams& params, float Tempo, qint32 i, const QList<qint32>& Notes,
                       const QList<qint32>& Lengs, const QStringList& Words, QStringList& Datas) {
    PitchPoints::RequireNote(i, Notes, Lengs, Words, Datas);
    const qint32 p = i - 1;
    PitchPoints::RequireNote(p, Notes, Lengs, Words, Datas);
    const float stpP = Stp(Datas[p]), stpI = Stp(Datas[i]);
    // Note i's pitch points are cleared and written back before any early return, so a pair that
    // is skipped still loses them.
    QStringList fi = NoteMan::SplitRecord(Datas[i]);
    fi[3].clear();
    Datas[i] = NoteMan::JoinRecord(fi);

    // d is the step in semitones and K the same step at 100 per semitone.
    const qint16 d = CInt(double(Notes[i]) - Notes[p]);
    const qint16 K = CInt(100.0 * d);
    double start = 0, width = 0;
    bool curve = false;
    if (d > 0) {
        if (!params.upper) return;
        // Example: speed width 100 at 10 per semitone, upStart -50 at -5 per semitone, d 3: start
        // = 2 × -5 - 50 = -60, width = 2 × 10 + 100 = 120.
        start = CLng((d - 1) * params.upStartPerSemitone + params.upStart);
        width = CLng((d - 1) * params.widthPerSemitone + params.speedWidth);
        curve = params.upCurve;
    } else if (d < 0) {
        if (!params.down) return;
        start = CLng(params.downStart + (-d - 1) * params.downStartPerSemitone);
        width = CLng(params.speedWidth + (-d - 1) * params.widthPerSemitone);
        curve = params.downCurve;
    } else {
        return;
    }

    QStringList fp = NoteMan::SplitRecord(Datas[p]);
    fi = NoteMan::SplitRecord(Datas[i]);
    // Both notes get the modulation here, but the rest test below returns before these fields are
    // written.
    fp[2] = fi[2] = QString::number(params.modulation);
    QStringList listP = PitchPoints::Items(fp[3]);
    QStringList listI = PitchPoints::Items(fi[3]);
    float preP = 0, ovlP = 0, preI = 0, ovlI = 0;
    OtoSettings::GetNotePreOverlap(Datas[p], Notes[p], Words[p], preP, ovlP);
    OtoSettings::GetNotePreOverlap(Datas[i], Notes[i], Words[i], preI, ovlI);
    // A rest on either side returns with only the earlier clearing of note i's points done.
    if (PitchPoints::IsRestLyric(Words[i]) || PitchPoints::IsRestLyric(Words[p])) return;

    const float msP = PitchPoints::NoteMs(Lengs[p], Tempo), msI = PitchPoints::NoteMs(Lengs[i], Tempo);
    // The glide may start no earlier than half way back into note p.
    if (start < -msP / 2) start = CLng(-msP / 2);
    // It must end within 70% of note i: at msI 50, start -60 and width 120 end at 60, past 35, so
    // width becomes 35 + 60 = 95.
    if (0.7 * msI < width + start) width = CLng(std::floor(0.7 * msI) - start);
    const double pi = PitchPoints::Pi();
    const float P = PitchPoints::Step(Tempo);
    // A width of 0 or below is a step at S.
    const auto share = [&](double t, double S) { return width > 0 ? (t - S) / width : 1.0; };

    // The tail of note p climbs from 0 to K after S.
    const qint32 count = CLng(std::floor(double((preP + msP - preI + ovlI + stpP) / P) + 0.5)) + 1;
    // A tail with no points (the next note starts its sound before this one's) writes none.
    if (count >= 0) {
        // Indexes 0..count are filled; existing values stay, and new ones are "0".
        ResizeFilled(listP, count);
        // S is where the glide begins in note p's tail; points before it keep their values, points
        // past S + width take K, and points between rise linearly or along a half cosine.
        const float S = Conventions::CSng(double(preP) + msP + stpP + start);
        for (qint32 j = 0; j <= count; ++j) {
            const double t = double(P) * j;
            if (t > double(S) + (width > 0 ? width : 0)) {
                listP[j] = QString::number(K);
            } else if (t > S) {
                const double x = share(t, S);
                const double f = curve ? 0.5 - 0.5 * std::cos(pi * x) : x;
                listP[j] = PointText(std::floor(K * f + 0.5));
            }
        }
    }
    fp[3] = PitchPoints::JoinMarked(listP, Tempo);
    Datas[p] = NoteMan::JoinRecord(fp);

    // The head of note i runs from -K up to 0.
    const qint32 n = CLng((double(preI) + width + start + stpI) / P);
    // A negative point count leaves note i with one empty item.
    if (n < 0) {
        listI = QStringList{QString()};
    } else {
        ResizeFilled(listI, n);
    }
    // Points before S hold -K and later ones rise to 0 at x = 1; both shapes start at -K when x is
    // 0. n is taken so that the last point lies near S + width.
    const float S = Conventions::CSng(double(preI) + start + stpI);
    for (qint32 j = 0; j <= n; ++j) {
        const float t = Conventions::CSng(double(P) * j);
        if (t < S) {
            listI[j] = QString::number(-K);
            continue;
        }
        const double x = share(t, S);
        listI[j] = PointText(curve ? std::floor(-K * (0.5 * std::cos(pi * x) + 0.5) + 0.5)
                                   : std::floor(K * (x - 1) + 0.5));
    }
    fi[3] = PitchPoints::JoinMarked(listI, Tempo);
    Datas[i] = NoteMan::JoinRecord(fi);
    // start and width, as clamped above, are stored as PBS and PBW.
    NoteMan::SetNoteOption(Datas[i], QStringLiteral("PBS"), PointText(start));
    NoteMan::SetNoteOption(Datas[i], QStringLiteral("PBW"), PointText(width));
}

void OmakaseVibrato(const VibratoParams& params, float Tempo, qint32 i, const QList<qint32>& Notes,
                    const QList<qint32>& Lengs, const QStringList& Words, QStringList& Datas) {
    // Drawn for every note visited, so later phases depend on how many notes came before.
    const float phi = Conventions::CSng(SharedRandom::Next() * 8 * std::atan(1.0));
    PitchPoints::RequireNote(i, Notes, Lengs, Words, Datas);
    float preN = 0, ovlN = 0, preI = 0, ovlI = 0;
    // Without a next note preN and ovlN stay 0.
    if (i + 1 < Lengs.size()) {
        PitchPoints::RequireNote(i + 1, Notes, Lengs, Words, Datas);
        OtoSettings::GetNotePreOverlap(Datas[i + 1], Notes[i + 1], Words[i + 1], preN, ovlN);
    }
    OtoSettings::GetNotePreOverlap(Datas[i], Notes[i], Words[i], preI, ovlI);
    // Example: a 500 ms note with preI 60 ahead of a note with preN 80 and ovlN 20 gives len 500.
    const float len =
        Conventions::CSng(double(PitchPoints::NoteMs(Lengs[i], Tempo)) + preI - preN + ovlN);
    // A cycle of 0 falls back to 200.
    const float C = params.cycle == 0 ? 200.0f : params.cycle;
    const float P = PitchPoints::Step(Tempo);
    // The phase advance per point step, 2πP/C radians.
    const float omega = Conventions::CSng(2 * double(PitchPoints::Pi()) * P / C);
    if (PitchPoints::IsRestLyric(Words[i])) return;

    QStringList f = NoteMan::SplitRecord(Datas[i]);
    QStringList list = PitchPoints::Items(f[3]);
    // When the points end before len, the list grows to CLng(len / P + 1) + 1 items.
    qint32 last = qint32(list.size()) - 1;
    if (Conventions::CSng(double(P) * last) < len) {
        last = CLng(double(len / P) + 1);
        list.resize(std::max<qsizetype>(list.size(), last + 1));
    }
    // B is the body between the two overlaps, L the length percentage of it and E the lead before
    // the vibrato: B 1000 with length 50 gives L 500 and E 500.
    const float B = len - ovlI - ovlN;
    const float L = Conventions::CSng(double(B) * params.length / 100);
    const float E = Conventions::CSng((1 - double(params.length) / 100) * B);
    // A vibrato shorter than one cycle is not written.
    if (L < C) return;
    // Fades last 200 ms when L is 400 or more, otherwise half of L: L 500 gives F 200, and L 300
    // gives 150.
    const float F = L >= 400 ? 200.0f : float(CLng(double(L) / 2));

    const float from = Conventions::CSng(double(ovlI) + E), to = Conventions::CSng(double(len) - ovlN);
    const float fadeInEnd = Conventions::CSng(double(ovlI) + E + F);
    const float fadeOutStart = Conventions::CSng(double(len) - ovlN - F);
    for (qint32 j = 0; j <= last; ++j) {
        const float t = Conventions::CSng(double(P) * j);
        // Points outside from..to keep their values, with empty ones becoming "0".
        if (t < from || t > to) {
            if (list[j].isEmpty()) list[j] = QStringLiteral("0");
            continue;
        }
        // g ramps from 0 to 1 over the first F ms and back to 0 over the last F; the sine is added
        // to the point already there.
        double g = 1;
        if (t <= fadeInEnd) {
            g = (double(t) - ovlI - E) / F;
        } else if (t >= fadeOutStart) {
            g = (double(len) - ovlN - t) / F;
        }
        list[j] = PointText(std::floor(Val(list[j]) + std::sin(double(omega) * j - phi) * params.depth * g + 0.5));
    }
    f[3] = PitchPoints::JoinMarked(list, Tempo);
    Datas[i] = NoteMan::JoinRecord(f);
    // The fade as a percentage of L, floored: F 200 over L 500 gives 40.
    const QString fade = PointText(std::floor(double(F) / L * 100));
    // Items: length, cycle, depth, fade in, fade out, phase, then two zeros.
    const QStringList vbr{FloatText(params.length), FloatText(C), FloatText(params.depth), fade, fade,
                          Conventions::DoubleText(double(phi) * 15.9154943091895), QStringLiteral("0"),
                          QStringLiteral("0")};
    NoteMan::SetNoteOption(Datas[i], QStringLiteral("VBR"), vbr.join(u' '));
}

void Run(const RunParams& params, float Tempo, qint32 st, qint32 en, const QList<qint32>& Notes,
         const QList<qint32>& Lengs, const QStringList& Words, QStringList& Datas) {
    // The passes work on a copy, so Datas changes only when all of them finish without error.
    QStringList datas = Datas;
    const qint32 first = std::max(st, 0), last = std::min(en, qint32(Lengs.size()) - 1);
    if (params.combine) {
        for (qint32 i = first; i <= last; ++i)
            OmakaseCombineVowel(params.combineParams, Tempo, i, Notes, Lengs, Words, datas);
    }
    // Portamento runs on every call, from note 1 on, since it needs a previous note; it reads the
    // pre-utterances the vowel join just wrote, and the vibrato then adds to the points it left,
    // so the order of the three loops matters.
    for (qint32 i = std::max(first, 1); i <= last; ++i)
        OmakasePortamento(params.portamento, Tempo, i, Notes, Lengs, Words, datas);
    if (params.vibrato) {
        for (qint32 i = first; i <= last; ++i)
            OmakaseVibrato(params.vibratoParams, Tempo, i, Notes, Lengs, Words, datas);
    }
    Datas = datas;
}

QList<QPointF> CurvePreview(const PortamentoParams& params, bool rising, double W, double H) {
    // Both spans are in units of 4, rounded half to even: speedWidth 100 gives 25 steps, and
    // upStart -50 gives -12.5, rounded to -12.
    const double count = Conventions::RoundHalfEven(params.speedWidth / 4.0);
    const double a = Conventions::RoundHalfEven((rising ? params.upStart : params.downStart) / 4.0);
    const bool curve = rising ? params.upCurve : params.downCurve;
    const double pi = PitchPoints::Pi();
    // Rising curves go from 0.875 H up to 0.125 H as f runs from 0 to 2; falling ones go the other
    // way.
    const auto y = [&](double f) { return rising ? 0.875 * H - f * 0.375 * H : 0.125 * H + f * 0.375 * H; };
    QList<QPointF> points{{0, y(0)}};
    for (int i = 0; i <= count; ++i) {
        double f = 0;
        if (count > 0) f = curve ? 1 - std::cos(i * pi / count) : 2.0 * i / count;
        // Each step is 15 units wide, starting a steps from the middle; with count 0 the single
        // point stays at f 0.
        points.append({W / 2 + (a + i) * 15, y(f)});
    }
    // Flat ends run from x 0 to the first step and from the last step to W.
    points.append({W, points.last().y()});
    return points;
}

}  // namespace OmakasePasses
