// The length rules of a resized note: quantizing, and what the next note gives or takes by modifier.
#include <gtest/gtest.h>

#include "NoteResize.h"
#include "RuntimeError.h"

namespace {

using namespace NoteResize;

TEST(NoteResizeTest, QuantizeTakesTheUnitBelowHalfAndTheNearestMultipleFromThere) {
    struct Case {
        qint32 length, unit, expected;
    };
    const Case cases[] = {
        {100, 1920, 1920},  {900, 1920, 1920}, {960, 1920, 1920}, {1000, 1920, 1920},
        {2900, 1920, 3840}, {61, 4, 60},       {62, 4, 64},       {30, 480, 60},
        {60, 1920, 60},     {10, 4, 60},       {719, 480, 480},   {720, 480, 960},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Quantize(c.length, c.unit), c.expected) << c.length << " / " << c.unit;
    try {
        Quantize(100, 0);
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), ErrDivZero);
    }
}

TEST(NoteResizeTest, ModifiersChooseTheNextNoteRule) {
    // Shift 0..7, before a sung note and before a rest.
    const NextRule sung[] = {NextRule::FillRest,  NextRule::Untouched, NextRule::Absorb,
                             NextRule::FillLyric, NextRule::FillRest,  NextRule::FillLyric,
                             NextRule::FillRest,  NextRule::FillLyric};
    const NextRule rest[] = {NextRule::Absorb, NextRule::Untouched, NextRule::Absorb, NextRule::FillLyric,
                             NextRule::Absorb, NextRule::FillLyric, NextRule::Absorb, NextRule::FillLyric};
    for (int shift = 0; shift < 8; ++shift) {
        EXPECT_EQ(RuleFor(shift, false), sung[shift]) << shift;
        EXPECT_EQ(RuleFor(shift, true), rest[shift]) << shift;
    }
}

TEST(NoteResizeTest, FillAndAbsorbKeepTheNextNotesStart) {
    struct Case {
        NextRule rule;
        qint32 length, wanted, next;
        Plan expected;
        float tempo = 0, nextTempo = 0;  // none: one tempo
    };
    const Case cases[] = {
        // A fill leaves the difference behind the note; less than 80 ticks or a growth is dropped.
        {NextRule::FillRest, 960, 720, 960, {720, NextChange::Insert, 240}},
        {NextRule::FillLyric, 960, 480, 960, {480, NextChange::Insert, 480}},
        {NextRule::FillRest, 960, 900, 960, {960}},
        {NextRule::FillRest, 960, 880, 960, {960}},
        {NextRule::FillRest, 960, 879, 960, {879, NextChange::Insert, 81}},
        {NextRule::FillRest, 960, 1200, 960, {960}},
        // An absorb moves the boundary and keeps the next note's end, until it would keep 80 or less.
        {NextRule::Absorb, 960, 1200, 480, {1200, NextChange::SetLength, 240}},
        {NextRule::Absorb, 960, 720, 480, {720, NextChange::SetLength, 720}},
        {NextRule::Absorb, 960, 1380, 480, {1440, NextChange::Delete}},
        {NextRule::Absorb, 960, 1360, 480, {1440, NextChange::Delete}},
        {NextRule::Absorb, 960, 1359, 480, {1359, NextChange::SetLength, 81}},
        {NextRule::Untouched, 960, 3840, 480, {3840}},
        // At another tempo the next note gives or takes the time, in multiples of 4 of its own ticks.
        {NextRule::Absorb, 960, 1440, 960, {1440, NextChange::SetLength, 720}, 120, 60},
        {NextRule::Absorb, 960, 480, 960, {480, NextChange::SetLength, 1200}, 120, 60},
        {NextRule::Absorb, 960, 1440, 1920, {1440, NextChange::SetLength, 960}, 120, 240},
        {NextRule::Absorb, 960, 1000, 480, {1000, NextChange::SetLength, 444}, 132, 120},
        {NextRule::Absorb, 960, 1000, 160, {1120, NextChange::Delete}, 120, 240},
        {NextRule::Absorb, 960, 1380, 4, {964, NextChange::Delete}, 120, 240},
        {NextRule::Absorb, 960, 1000, 480, {1000, NextChange::SetLength, 440}, 120, 120},
    };
    for (const Case& c : cases) {
        const Plan p = Resize(c.rule, c.length, c.wanted, c.next, c.tempo, c.nextTempo);
        EXPECT_EQ(p.length, c.expected.length) << c.wanted;
        EXPECT_EQ(p.next, c.expected.next) << c.wanted;
        EXPECT_EQ(p.ticks, c.expected.ticks) << c.wanted;
    }
}

}  // namespace
