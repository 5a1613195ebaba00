// The length rules of a note resized on the roll: the quantize unit and what the next note gives or takes.
#include "NoteResize.h"

#include <cmath>
#include <limits>

#include "Conventions.h"
#include "RuntimeError.h"
#include "SongLength.h"

namespace NoteResize {

// Example with unit 480: 200 (under 240) gives 480, 700 gives floor(1.46 + 0.5) × 480 = 480, and
// 800 gives floor(2.17) × 480 = 960.
qint32 Quantize(qint32 length, qint32 unit) {
    if (length <= 60) return 60;
    if (length < unit / 2.0) return unit;
    return Conventions::CLng(std::floor(Conventions::Divide(length, unit) + 0.5) * unit);
}

// The sums 3, 5 and 7 hold Shift together with another key; 0, 4 and 6 take the default.
NextRule RuleFor(int shift, bool nextIsRest) {
    switch (shift) {
        case 1:
            return NextRule::Untouched;
        case 2:
            return NextRule::Absorb;
        case 3:
        case 5:
        case 7:
            return NextRule::FillLyric;
        default:
            return nextIsRest ? NextRule::Absorb : NextRule::FillRest;
    }
}

Plan Resize(NextRule rule, qint32 length, qint32 wanted, qint32 nextLength, float tempo, float nextTempo) {
    switch (rule) {
        case NextRule::Untouched:
            return {wanted};
        case NextRule::FillRest:
        case NextRule::FillLyric:
            // For length 480, wanted 420 keeps 480, while wanted 240 gives 240 plus an inserted
            // note of 240.
            if (qint64(wanted) >= qint64(length) - 80) return {length};
            return {wanted, NextChange::Insert, length - wanted};
        case NextRule::Absorb: {
            const qint32 end = Conventions::AddLng(length, nextLength);
            // For length 480 before a note of 480, wanted 720 leaves the next note 240. Wanted 960
            // leaves it 0, so it is deleted and the note takes end, 960.
            qint64 given = qint64(wanted) - length;
            if (tempo > 0 && nextTempo > 0 && nextTempo != tempo)
                given = SongLength::InSteps(double(given) * nextTempo / tempo);
            const qint64 left = qint64(nextLength) - given;
            if (left <= 80) return {end, NextChange::Delete};
            if (left > std::numeric_limits<qint32>::max()) throw RuntimeError(ErrOverflow);
            return {wanted, NextChange::SetLength, qint32(left)};
        }
    }
    return {wanted};
}

}  // namespace NoteResize
