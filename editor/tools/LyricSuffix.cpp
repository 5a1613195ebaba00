// The suffix broker's lyric rule and the volume functionizer's gain rule.
#include "LyricSuffix.h"

#include <cmath>

#include "Conventions.h"
#include "NoteMan.h"
#include "OtoSettings.h"
#include "RuntimeError.h"

namespace LyricSuffix {

namespace {

// Only the outer bounds are checked; st greater than en passes, and the loops then do nothing.
void RequireRange(qint32 st, qint32 en, qsizetype size) {
    if (st < 0 || en >= size) throw RuntimeError(ErrSubscript);
}

}  // namespace

// w splits at its last backslash and then at the last blank after it: for x\y z, head is x\, lead
// is "y " and word is z. Without a backslash or a blank, lastIndexOf gives -1 and head or lead is
// empty. Modes 1 and 2 reduce only word; any other mode reduces the whole of w.
QString Rewrite(const QString& w, const QString& suffix, int mode) {
    const qsizetype slash = w.lastIndexOf(u'\\');
    const QString head = w.left(slash + 1);
    const QString rest = w.mid(slash + 1);
    const qsizetype blank = rest.lastIndexOf(u' ');
    const QString lead = rest.left(blank + 1);
    const QString word = rest.mid(blank + 1);
    QString out;
    if (mode == 1) {
        out = u'?' + head + lead + OtoSettings::GetFirstMora(word);
    } else if (mode == 2) {
        out = head + lead + OtoSettings::GetFirstMora(word);
    } else {
        out = OtoSettings::ReduceToFirstMora(w);
    }
    out = Conventions::Trim(out);
    return out.isEmpty() || out == u"R" ? w : out + suffix;
}

void ApplyGain(QString& record, double gain) {
    QStringList f = NoteMan::SplitRecord(record);
    // Example: 100 with gain 6 gives 100 × 10^0.3 ≈ 199.5, rounded to 200; gain -6 gives about
    // 50.1, stored as 50.
    double v = f[1].isEmpty() ? 100 : Conventions::Val(f[1]);
    v *= std::pow(10.0, gain / 20);
    // Written as !(v >= 0) so that a NaN also becomes 0.
    if (!(v >= 0)) v = 0;
    if (v > 200) v = 200;
    f[1] = QString::number(qint64(std::floor(v + 0.5)));
    record = NoteMan::JoinRecord(f);
}

void RewriteRange(qint32 st, qint32 en, QStringList& Words, const QString& suffix, int mode) {
    RequireRange(st, en, Words.size());
    for (qint32 k = st; k <= en; ++k) Words[k] = Rewrite(Words[k], suffix, mode);
}

void ApplyGainRange(qint32 st, qint32 en, const QStringList& Words, QStringList& Datas, double gain) {
    RequireRange(st, en, std::min(Words.size(), Datas.size()));
    for (qint32 k = st; k <= en; ++k) {
        // Rests keep their intensity.
        if (!NoteMan::IsRest(Words[k])) ApplyGain(Datas[k], gain);
    }
}

}  // namespace LyricSuffix
