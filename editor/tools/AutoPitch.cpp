// The auto pitch pass: a cosine glide across each note boundary, written into both notes' point lists.
#include "AutoPitch.h"

#include <algorithm>
#include <cmath>

#include "Conventions.h"
#include "NoteMan.h"
#include "OtoSettings.h"
#include "PitchPoints.h"

namespace AutoPitch {

namespace {

using Conventions::CLng;
using Conventions::Val;

// Grows the list to size and turns empty items among the first size into "0"; items beyond size
// are left as they are.
void PadEmpty(QStringList& items, qsizetype size) {
    while (items.size() < size) items << QString();
    for (qsizetype k = 0; k < size; ++k) {
        if (items[k].isEmpty()) items[k] = QStringLiteral("0");
    }
}

}  // namespace

void GetNoteOptionInt(const QString& data, const QString& key, qint32& value) {
    const QStringList fields = NoteMan::SplitRecord(data);
    // Field 5 holds separator-joined key=value items, and the first item whose key matches wins.
    for (const QString& item : fields[5].split(NoteMan::kItemSeparator)) {
        const QStringList parts = item.split(u'=');
        if (parts[0] == key) {
            value = CLng(Val(parts.value(1)));
            return;
        }
    }
}

void SetNoteOptionInt(QString& data, const QString& key, qint32 value) {
    QStringList fields = NoteMan::SplitRecord(data);
    // An empty field starts with no items, since splitting it would give one empty item that the
    // join would keep.
    QStringList items = fields[5].isEmpty() ? QStringList() : fields[5].split(NoteMan::kItemSeparator);
    const QString item = key + u'=' + QString::number(value);
    const auto it = std::find_if(items.begin(), items.end(),
                                 [&](const QString& text) { return text.section(u'=', 0, 0) == key; });
    // The first item with the key is replaced in place, keeping the options' order; otherwise the
    // item goes last.
    if (it != items.end()) {
        *it = item;
    } else {
        items << item;
    }
    fields[5] = items.join(NoteMan::kItemSeparator);
    data = NoteMan::JoinRecord(fields);
}

void ApplyAutoPitch(const Params& params, float Tempo, qint32 i, const QList<qint32>& Notes,
                    const QList<qint32>& Lengs, const QStringList& Words, QStringList& Datas) {
    const qint32 p = i - 1;
    PitchPoints::RequireNote(i - 1, Notes, Lengs, Words, Datas);
    PitchPoints::RequireNote(i, Notes, Lengs, Words, Datas);
    const float T = Tempo;
    float unusedTempo = 0, stpI = 0, stpP = 0;
    QString unusedEnv;
    NoteMan::GetOptions(Datas.at(i), unusedTempo, stpI, unusedEnv);
    NoteMan::GetOptions(Datas.at(p), unusedTempo, stpP, unusedEnv);
    // The reset clears note i's point list before any early return, so it holds even for a
    // boundary without a glide.
    if (params.reset) {
        QStringList f = NoteMan::SplitRecord(Datas[i]);
        f[3].clear();
        Datas[i] = NoteMan::JoinRecord(f);
    }
    // Example, rising 3 semitones with the defaults: start = -50 + 2 × -10 = -70 and width = 100 +
    // 2 × 20 = 140. A repeated pitch, or a direction that is switched off, returns here.
    const qint16 d = Conventions::CInt(double(Notes.at(i)) - Notes.at(p));
    qint32 start = 0, width = 0;
    if (d > 0 && params.upper) {
        start = CLng(params.upStart + (d - 1) * params.upStartEx);
        width = CLng(params.upWidth + (d - 1) * params.upWidthEx);
    } else if (d < 0 && params.down) {
        start = CLng(params.downStart + (-d - 1) * params.dnStartEx);
        width = CLng(params.downWidth + (-d - 1) * params.dnWidthEx);
    } else {
        return;
    }
    const qint16 cents = Conventions::CInt(100.0 * d);
    const float step = PitchPoints::Step(T);
    const float lenP = PitchPoints::NoteMs(Lengs.at(p), T);
    float preP = 0, ovlP = 0, preI = 0, ovlI = 0;
    OtoSettings::GetNotePreOverlap(Datas[p], Notes[p], Words.at(p), preP, ovlP);
    OtoSettings::GetNotePreOverlap(Datas[i], Notes[i], Words.at(i), preI, ovlI);
    QStringList fp = NoteMan::SplitRecord(Datas[p]);
    QStringList fi = NoteMan::SplitRecord(Datas[i]);
    QStringList P = PitchPoints::Items(fp[3]);
    QStringList C = PitchPoints::Items(fi[3]);
    // A rest on either side leaves both point lists as they were, apart from the reset.
    if (PitchPoints::IsRestLyric(Words[i]) || PitchPoints::IsRestLyric(Words[p])) return;
    if (params.useParams) {
        // Stored PBS and PBW, written at the end of an earlier run, override the computed start
        // and width.
        GetNoteOptionInt(Datas[i], QStringLiteral("PBS"), start);
        GetNoteOptionInt(Datas[i], QStringLiteral("PBW"), width);
    }
    const float pi = PitchPoints::Pi();

    // A width of 0 or below makes the glide an immediate step at the anchor.
    const qint32 count = CLng(std::floor(double(preP + lenP - preI + ovlI + stpP) / step + 0.5) + 1);
    if (count >= 0) {
        P = P.mid(0, count + 1);
        PadEmpty(P, count + 1);
        // Steps up to T0 keep their values. From T0 the previous note rises along 0.5 - 0.5 cos to
        // the full cents at T0 + width and stays there.
        const float T0 = preP + lenP + stpP + float(start);
        for (qint32 k = 0; k <= count; ++k) {
            const float t = float(k) * step;
            if (width <= 0) {
                if (t > T0) P[k] = PitchPoints::PointText(cents);
            } else if (t > T0 + float(width)) {
                P[k] = PitchPoints::PointText(cents);
            } else if (t > T0) {
                const double x = 0.5 - 0.5 * std::cos(double(pi * (t - T0)) / width);
                P[k] = PitchPoints::PointText(std::floor(x * cents + 0.5));
            }
        }
        fp[3] = PitchPoints::JoinMarked(P, T);
        Datas[p] = NoteMan::JoinRecord(fp);
    }

    // n steps cover note i to the glide's end. A negative n keeps only the first item, and a
    // longer list is not cut.
    const qint32 n = CLng(double(preI + float(width + start) + stpI) / step);
    if (n < 0) {
        C = QStringList{C.value(0)};
    } else if (C.size() < n + 1) {
        PadEmpty(C, n + 1);
    }
    // Here the glide runs from -cents at T1 up to 0 at T1 + width. With cents 200, half way gives
    // -100.
    const float T1 = preI + float(start) + stpI;
    for (qint32 k = 0; k <= n; ++k) {
        const float t = float(k) * step;
        if (t < T1) {
            C[k] = PitchPoints::PointText(-cents);
        } else if (width <= 0) {
            C[k] = QStringLiteral("0");
        } else {
            const double x = -(0.5 * std::cos(double(pi * (t - T1)) / width) + 0.5);
            C[k] = PitchPoints::PointText(std::floor(x * cents + 0.5));
        }
    }
    fi[3] = PitchPoints::JoinMarked(C, T);
    Datas[i] = NoteMan::JoinRecord(fi);
    // Storing start and width lets a later run with useParams repeat this glide.
    SetNoteOptionInt(Datas[i], QStringLiteral("PBS"), start);
    SetNoteOptionInt(Datas[i], QStringLiteral("PBW"), width);
}

void Run(const Params& params, float Tempo, qint32 st, qint32 en, const QList<qint32>& Notes,
         const QList<qint32>& Lengs, const QStringList& Words, QStringList& Datas) {
    QStringList datas = Datas;
    const qint32 last = std::min(en, qint32(Lengs.size()) - 1);
    // Starts at 1 because each boundary needs the note before it; an en past the end is cut to the
    // last note.
    for (qint32 i = std::max(st, 1); i <= last; ++i) ApplyAutoPitch(params, Tempo, i, Notes, Lengs, Words, datas);
    Datas = datas;
}

}  // namespace AutoPitch
