// Fits a note's Mode2 curve (options PBS, PBW, PBY) into the note's length.
#include "NormalizePBW.h"

#include <QStringList>
#include <vector>

#include "Conventions.h"
#include "NoteMan.h"

namespace {

// An absent or empty option is an empty list.
QStringList OptionList(const QString& data, const QString& key, QChar separator) {
    const QString value = NoteMan::GetNoteOption(data, key);
    return value.isEmpty() ? QStringList() : value.split(separator);
}

// Adding 0 turns a negative zero into the plain "0".
QString Number(double value) { return Conventions::DoubleText(value + 0.0); }

}  // namespace

void NormalizePBW(qint32& leng, QString& data, float& Tempo) {
    using Conventions::CInt;
    using Conventions::CSng;
    using Conventions::Val;
    QStringList S = OptionList(data, QStringLiteral("PBS"), u';');
    QStringList W = OptionList(data, QStringLiteral("PBW"), u' ');
    QStringList Y = OptionList(data, QStringLiteral("PBY"), u' ');
    // Without PBS there is no curve, and data stays as it is.
    if (S.isEmpty()) return;
    // An absent PBW still counts as one point, so m is at least 0.
    if (W.isEmpty()) W.append(QString());
    const qint16 m = CInt(W.size() - 1);
    // Keeps one height per point: extra PBY values are dropped and missing ones become empty.
    Y.resize(m + 1);

    float c = CSng(Val(S[0]));
    std::vector<qint16> P(size_t(m) + 1);
    // c runs from the start through each width, and P keeps each point's position: PBS -40 with
    // PBW "80 60" gives P = 40, 100.
    for (int k = 0; k <= m; ++k) {
        c = CSng(double(c) + Val(W[k]));
        P[size_t(k)] = CInt(c);
    }
    const float L = CSng(Conventions::Divide(leng * 31.25, Tempo));
    // Only a curve that ends after L is changed. The negated test also returns when c is not a
    // number.
    if (!(c > L)) return;
    const float g = CSng(Conventions::Divide(L, c));

    // With c at 200 and L at 125, g is 0.625: the start -40 becomes -25, and each position is
    // scaled by the same factor.
    S[0] = Number(Conventions::IntFloor(Val(S[0]) * g));
    for (qint16& p : P) p = CInt(CSng(double(p) * g));
    W[0] = Number(P[0] - Val(S[0]));
    QStringList H(m + 1);
    H[0] = Number(Val(Y[0]));
    int j = 0;
    // j is the last kept point. A point that no longer lies after its predecessor is merged into
    // it and takes the mean of its own PBY height and the previous one.
    for (int k = 1; k <= m; ++k) {
        if (P[size_t(k) - 1] < P[size_t(k)]) {
            ++j;
            W[j] = Number(CInt(double(P[size_t(k)]) - P[size_t(k) - 1]));
            H[j] = Number(Val(Y[k]));
        } else {
            H[j] = Number((Val(Y[k - 1]) + Val(Y[k])) / 2);
        }
    }
    W.resize(j + 1);
    H.resize(j + 1);

    NoteMan::SetNoteOption(data, QStringLiteral("PBS"), S.join(u';'));
    NoteMan::SetNoteOption(data, QStringLiteral("PBW"), W.join(u' '));
    NoteMan::SetNoteOption(data, QStringLiteral("PBY"), H.join(u' '));
}
