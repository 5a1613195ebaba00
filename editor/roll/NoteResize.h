// The length rules of a note resized on the roll: the quantize unit and what the next note gives or takes.
#pragma once

#include <QtGlobal>

namespace NoteResize {

// At least 60 ticks; below half a unit the unit itself, else the nearest multiple (halves up).
// RuntimeError 11 for a unit of 0, 6 when the result leaves 32 bits.
qint32 Quantize(qint32 length, qint32 unit);

// How the next note keeps its start when a note changes length.
enum class NextRule {
    Untouched,  // every later note moves
    FillRest,   // a shortening leaves a rest "R" behind the note
    FillLyric,  // a shortening leaves a note with the resized note's lyric
    Absorb,     // the next note gives or takes the difference
};
// Shift: 1 Shift, 2 Ctrl, 4 Alt, added. Shift alone leaves the next note alone.
NextRule RuleFor(int shift, bool nextIsRest);

enum class NextChange { None, Insert, SetLength, Delete };
struct Plan {
    qint32 length = 0;  // the resized note's length
    NextChange next = NextChange::None;
    qint32 ticks = 0;  // Insert: the new note's length; SetLength: the next note's new length
};
// The resize of a note of length to wanted (already quantized) before a note of nextLength, the note sung
// at tempo and the next at nextTempo. A fill never grows the note and drops a shortening of less than 80
// ticks. An absorb gives or takes the time the note gains or loses, so the next note keeps its end: at
// another tempo as many of its own ticks as last that long, in multiples of 4 (all a song script keeps);
// when it would keep 80 ticks or less it is deleted and the note takes its time (the caller works out
// that length). RuntimeError 6 beyond 32 bits.
Plan Resize(NextRule rule, qint32 length, qint32 wanted, qint32 nextLength, float tempo = 0,
            float nextTempo = 0);

}  // namespace NoteResize
