// The length rules of a note resized on the roll: the quantize unit and what the next note gives or takes.
#include "NoteResize.h"

#include <cmath>

#include "Conventions.h"

namespace NoteResize {

qint32 Quantize(qint32 length, qint32 unit) {
    if (length <= 60) return 60;
    if (length < unit / 2.0) return unit;
    return Conventions::CLng(std::floor(Conventions::Divide(length, unit) + 0.5) * unit);
}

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

Plan Resize(NextRule rule, qint32 length, qint32 wanted, qint32 nextLength) {
    switch (rule) {
        case NextRule::Untouched:
            return {wanted};
        case NextRule::FillRest:
        case NextRule::FillLyric:
            if (qint64(wanted) >= qint64(length) - 80) return {length};
            return {wanted, NextChange::Insert, length - wanted};
        case NextRule::Absorb: {
            const qint32 end = Conventions::AddLng(length, nextLength);
            if (qint64(wanted) < qint64(end) - 80) return {wanted, NextChange::SetLength, end - wanted};
            return {end, NextChange::Delete};
        }
    }
    return {wanted};
}

}  // namespace NoteResize
