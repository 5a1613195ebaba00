// How long a song may be: the piano roll's scroll range and the longest element a song script keeps.
#include "SongLength.h"

#include <QString>

#include "Conventions.h"

namespace SongLength {

// Sums in 64 bits so that many long elements cannot overflow. It stops at count or at the list's
// end, whichever comes first, so a count past the list adds nothing more and a count of 0 or less
// gives 0.
qint64 Ticks(const QList<qint32>& Lengs, qint32 count) {
    qint64 total = 0;
    for (qint32 i = 0; i < count && i < Lengs.size(); ++i) total += Lengs[i];
    return total;
}

// Example: 10 ticks is 2.5 steps, which rounds to 2 and gives 8 ticks; 14 ticks is 3.5 steps,
// which rounds to 4 and gives 16.
qint64 InSteps(double ticks) { return qint64(kStep * Conventions::RoundHalfEven(ticks / kStep)); }

bool FitsTheRoll(const QList<qint32>& Lengs, qint32 count, qint64 added) {
    return double(Ticks(Lengs, count) + added) <= kLongestSong;
}

RuntimeError BadFormat() {
    return RuntimeError(ErrBadFileFormat, QStringLiteral("ファイル形式が正しくありません。"));
}

RuntimeError TooLong() {
    return RuntimeError(ErrInvalidCall,
                        QStringLiteral("曲がピアノロールの長さ（32735拍）を超えるため、実行できません。"));
}

void CheckRoom(const QList<qint32>& Lengs, qint32 count, qint64 added) {
    if (!FitsTheRoll(Lengs, count, added)) throw TooLong();
}

RuntimeError NoteTooLong() {
    return RuntimeError(
        ErrInvalidCall,
        QStringLiteral("ノートがプロジェクトに保存できる長さ（7199拍）を超えるため、実行できません。"));
}

bool IsFormatError(const RuntimeError& e) {
    return e.Number() == ErrBadFileFormat || e.Number() == ErrOverflow;
}

}  // namespace SongLength
