// The vowel combining pass: vowels joined to the note before them, and the two envelope shapes.
#include "VowelCombine.h"

#include <algorithm>
#include <cmath>

#include "Conventions.h"
#include "NoteMan.h"
#include "OtoSettings.h"
#include "PitchPoints.h"

namespace VowelCombine {

namespace {

using Conventions::CLng;
using Conventions::DoubleText;
using Conventions::FloatText;

// This is the envelope used when a record has no "env" option. It has seven positions, which
// EnvValues pads to eleven.
const QString kDefaultEnv = QStringLiteral("0 5 35 0 100 100 0");

// An empty mora is in no list: it would match every text.
bool Holds(const QString& list, const QString& mora) { return !mora.isEmpty() && list.contains(mora); }

}  // namespace

QStringList EnvValues(const QStringList& fields) {
    // fields must have at least six entries, because position 5 holds the record's options.
    QString env = NoteMan::GetOptionItem(fields[5], QStringLiteral("env"));
    if (env.isEmpty()) env = kDefaultEnv;
    QStringList values = env.split(u' ');
    while (values.size() < 11) values << QString();
    return values;
}

void StoreEnv(QStringList& fields, const QStringList& values) {
    NoteMan::SetOptionItem(fields[5], QStringLiteral("env"), Conventions::Trim(values.join(u' ')));
}

void CombineVowelNote(const Params& params, float pTempo, qint32 i, const QList<qint32>& Notes,
                      const QList<qint32>& Lengs, const QStringList& Words, QStringList& Datas) {
    PitchPoints::RequireNote(i, Notes, Lengs, Words, Datas);
    const QString m = OtoSettings::GetFirstMora(Words[i]);
    const auto sung = [&](qint32 k) { return !PitchPoints::IsRestLyric(Words[k]); };

    // When the note's first mora is a target, the other two branches are never reached, even when
    // joining is off or the note is the first.
    if (Holds(params.targets, m)) {
        if (!params.enabled || i < 1) return;
        PitchPoints::RequireNote(i - 1, Notes, Lengs, Words, Datas);
        // A rest before the target leaves both notes unchanged.
        if (!sung(i - 1)) return;
        QStringList fp = NoteMan::SplitRecord(Datas[i - 1]);
        QStringList env = EnvValues(fp);
        env[2] = DoubleText(params.width);
        StoreEnv(fp, env);
        Datas[i - 1] = NoteMan::JoinRecord(fp);
        // An empty volume field counts as 100. For example, a volume of 80 with per 0.5 gives a
        // new volume of floor(40) = 40.
        const qint32 vol = fp[1].isEmpty() ? 100 : CLng(Conventions::Val(fp[1]));
        QStringList fi = NoteMan::SplitRecord(Datas[i]);
        // Field 0 holds preutterance and overlap separated by ":", as the next branch reads them.
        // With the defaults start -50 and width 100, it becomes 50 and 100.
        fi[0] = DoubleText(-params.start) + u':' + DoubleText(params.width);
        env = EnvValues(fi);
        env[0] = DoubleText(params.width);
        env[3] = QStringLiteral("100");
        StoreEnv(fi, env);
        fi[1] = DoubleText(std::floor(vol * params.per));
        Datas[i] = NoteMan::JoinRecord(fi);
        return;
    }

    float pre = 0, ovl = 0;
    // A lyric of only blanks skips this branch and goes to the "other" shape.
    if (!Conventions::Trim(Words[i]).isEmpty() && Holds(params.target2, m)) {
        double preN = 0, ovlN = 0;
        // The next note's preutterance and overlap are subtracted from and added to this note's
        // length. The last note has no next note, so both stay 0. The next note is prepared even
        // when env1 is off.
        if (i + 1 < Lengs.size()) {
            PitchPoints::RequireNote(i + 1, Notes, Lengs, Words, Datas);
            const QStringList parts = NoteMan::SplitRecord(Datas[i + 1])[0].split(u':');
            preN = Conventions::Val(parts.value(0));
            ovlN = Conventions::Val(parts.value(1));
        }
        if (!params.env1) return;
        OtoSettings::GetNotePreOverlap(Datas[i], Notes[i], Words[i], pre, ovl);
        const float lx = Conventions::CSng(PitchPoints::NoteMs(Lengs[i], pTempo) - preN + ovlN);
        QStringList f = NoteMan::SplitRecord(Datas[i]);
        QStringList env = EnvValues(f);
        env[0] = QStringLiteral("5");
        // For example, pre 12 gives 7, and any pre of 5 or less gives 0.
        env[1] = pre > 5 ? FloatText(pre - 5) : QStringLiteral("0");
        // For example, lx 60 and pre 40 leave 20, which is under 35, so the value is 20 / 2 = 10.
        env[2] = lx - pre < 35 ? QString::number(CLng(double(lx) - pre) / 2) : QStringLiteral("35");
        env[3] = DoubleText(params.e1st);
        env[4] = DoubleText(params.e1top);
        env[5] = DoubleText(params.e1mid);
        StoreEnv(f, env);
        Datas[i] = NoteMan::JoinRecord(f);
        return;
    }

    if (!params.envOther) return;
    OtoSettings::GetNotePreOverlap(Datas[i], Notes[i], Words[i], pre, ovl);
    // Unlike the type 1 shape, this length ignores the next note's preutterance and overlap.
    const float lx = PitchPoints::NoteMs(Lengs[i], pTempo);
    QStringList f = NoteMan::SplitRecord(Datas[i]);
    QStringList env = EnvValues(f);
    env[0] = FloatText(pre);
    // For example, a 200 ms note gives 200 / 4 = 50, and any note over 280 ms gives 70.
    env[1] = lx > 280 ? QStringLiteral("70") : QString::number(CLng(lx) / 4);
    env[3] = DoubleText(params.eoTop);
    env[4] = DoubleText(params.eoMid);
    env[5] = DoubleText(params.eoBtm);
    StoreEnv(f, env);
    Datas[i] = NoteMan::JoinRecord(f);
}

void Run(const Params& params, float pTempo, qint32 st, qint32 en, const QList<qint32>& Notes,
         const QList<qint32>& Lengs, const QStringList& Words, QStringList& Datas) {
    // All work is done on the copy, so an exception from any note leaves the caller's Datas
    // untouched.
    QStringList datas = Datas;
    // The range is clamped to the existing notes, so an en past the end is safe and an st below 0
    // starts at 0.
    const qint32 last = std::min(en, qint32(Lengs.size()) - 1);
    for (qint32 i = std::max(st, 0); i <= last; ++i) CombineVowelNote(params, pTempo, i, Notes, Lengs, Words, datas);
    Datas = datas;
}

}  // namespace VowelCombine
