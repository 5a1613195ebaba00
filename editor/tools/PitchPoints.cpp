// What the pitch tools share: point spacing, note time, the old-style point list and its "Q" mark.
#include "PitchPoints.h"

#include <cmath>

#include "Conventions.h"
#include "RuntimeError.h"

namespace PitchPoints {

namespace {

// A zero tempo is reported as a division by zero; anything else not above zero, including NaN
// (where the comparison fails), is an invalid call.
void CheckTempo(float T) {
    if (T == 0) throw RuntimeError(ErrDivZero);
    if (!(T > 0)) throw RuntimeError(ErrInvalidCall);
}

}  // namespace

float Pi() { return float(4 * std::atan(1.0)); }

float Step(float T) {
    CheckTempo(T);
    // 60 / T seconds per quarter divided by 96 gives 20 ticks, rounded to whole samples: at T =
    // 120, 0.0052083 s × 44100 = 229.69, which rounds to 230 samples, or about 5.2154 ms.
    return Conventions::CSng(std::floor(60.0 / 96.0 / T * 44100 + 0.5) / 44100 * 1000);
}

float NoteMs(qint32 leng, float T) {
    CheckTempo(T);
    // 31.25 is 60000 ms / 1920 ticks, so at T = 120 a 480-tick note lasts 480 × 31.25 / 120 = 125
    // ms.
    return Conventions::CSng(leng * 31.25 / T);
}

QStringList Items(const QString& field) { return field.isEmpty() ? QStringList() : field.split(u' '); }

QString JoinMarked(QStringList items, float T) {
    // An empty list gains one item so that the result still carries the mark.
    if (items.isEmpty()) items << QString();
    items[0] = Conventions::DoubleText(Conventions::Val(items[0])) + u'Q' + Conventions::FloatText(T);
    return items.join(u' ');
}

void RequireNote(qint32 i, const QList<qint32>& Notes, const QList<qint32>& Lengs, const QStringList& Words,
                 const QStringList& Datas) {
    // Negative indices fail here too, as does any one array being shorter than the others.
    if (i < 0 || i >= Notes.size() || i >= Lengs.size() || i >= Words.size() || i >= Datas.size()) {
        throw RuntimeError(ErrSubscript);
    }
}

bool IsRestLyric(const QString& lyric) {
    const QString t = Conventions::Trim(lyric);
    return t.isEmpty() || t == u"R";
}

QString PointText(double value) { return Conventions::DoubleText(value); }

}  // namespace PitchPoints
