// The vowel combining pass: vowels joined to the note before them, and the two envelope shapes.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace VowelCombine {

// The dialog's settings at the moment of the run; numbers are the boxes' numeric values.
struct Params {
    bool enabled = true;
    QString targets = QStringLiteral("あ,い,う,え,お,ん");
    double width = 100, start = -50, per = 0.95;
    bool env1 = false;
    QString target2 = QStringLiteral(
        "さ,し,す,せ,そ,しゃ,しゅ,しぇ,しょ,ち,ちゃ,ちゅ,ちぇ,ちょ,つ,つぁ,つぃ,つぇ,つぉ,は,ひ,ふ,へ,ほ,ひゃ,ひゅ,ひぇ,ひょ");
    double e1st = 95, e1top = 115, e1mid = 75;
    bool envOther = false;
    double eoTop = 130, eoMid = 100, eoBtm = 75;
};

// The eleven positions of a record's "env" option (the default envelope when it has none).
QStringList EnvValues(const QStringList& fields);
// Stores the values joined with blanks and trimmed as the "env" option of the record's fields.
void StoreEnv(QStringList& fields, const QStringList& values);

void CombineVowelNote(const Params& params, float pTempo, qint32 i, const QList<qint32>& Notes,
                      const QList<qint32>& Lengs, const QStringList& Words, QStringList& Datas);

// Notes max(st, 0)..min(en, last) on a copy of Datas that replaces it only when every note succeeded.
void Run(const Params& params, float pTempo, qint32 st, qint32 en, const QList<qint32>& Notes,
         const QList<qint32>& Lengs, const QStringList& Words, QStringList& Datas);

}  // namespace VowelCombine
