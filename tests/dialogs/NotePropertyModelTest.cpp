// The note property rules without a window: the shown values of a range and the all-or-nothing apply.
#include <gtest/gtest.h>

#include "NotePropertyModel.h"
#include "RuntimeError.h"

namespace {

// Builds a QString from a UTF-16 literal, so the kana below do not depend on how narrow string
// literals are encoded.
QString U(const char16_t* text) { return QString::fromUtf16(text); }

using NotePropertyModel::Edits;

// A small song: two sung notes, a rest, a sung note.
struct Song {
    // Key numbers of the four notes; index 2 is the rest, marked by the word "R" below.
    QList<qint32> Notes{60, 60, 60, 62};
    // The rest's 960 differs from the sung notes' 480, so a range that includes it reads its
    // length as mixed.
    QList<qint32> Lengs{480, 480, 960, 480};
    QStringList Words{U(u"あ"), U(u"あ"), "R", U(u"い")};
    // Tab-separated records whose fifth field holds the flags; the last field lists options split
    // by a literal backslash-n. Records 0 and 1 differ only in their stp value and option order,
    // record 3 has no stp, and the rest's record is not a valid record at all.
    QStringList Datas{"10:5\t100\t0\t\tB50Ng-5\tstp=20\\nfoo=1",
                      "10:5\t100\t0\t\tB50Ng-5\tfoo=1\\nstp=30",
                      "junk",
                      "10:5\t100\t0\t\tB50Ng-5\tfoo=1"};

    // Apply edits the four parallel lists in place, which is why the tests read the Song's members
    // back afterwards.
    void Apply(const Edits& e, qint32 st, qint32 en) {
        NotePropertyModel::Apply(e, st, en, Notes, Lengs, Words, Datas);
    }
};

// The edits of a dialog opened on st..en and closed with OK untouched.
Edits Untouched(const Song& s, qint32 st, qint32 en) {
    // Mirrors the dialog: a value read as kMixed gives a disabled, empty box, and any other value
    // gives an enabled box holding it, so applying these edits changes nothing a user could see.
    const auto r = NotePropertyModel::Read(st, en, s.Notes, s.Lengs, s.Words, s.Datas);
    auto box = [](const QString& v) {
        return v == NotePropertyModel::kMixed ? NotePropertyModel::Box{QString(), false}
                                              : NotePropertyModel::Box{v, true};
    };
    Edits e;
    e.Word = box(r.Word);
    e.Leng = box(r.Leng);
    e.Offset = box(r.Pre);
    e.Overlap = box(r.Ovl);
    e.Volume = box(r.Volume);
    e.Modulation = box(r.Modulation);
    // Read shows the breath with its letter, for example "B50", while the box holds only the
    // digits; kMixed is passed through whole so box() still recognises it.
    e.Bre = box(r.Bre == NotePropertyModel::kMixed ? r.Bre : r.Bre.mid(1));
    e.Flags = box(r.Flags);
    e.Stp = box(r.Stp);
    // A three-state check: 2 keeps each note's own part, 1 writes a bare N and 0 drops it, as the
    // NoFilter test shows.
    e.NoFilter = r.NoFilter == NotePropertyModel::kMixed ? 2 : r.NoFilter == "N" ? 1 : 0;
    // When the notes' other options differ, the box is disabled so that each note keeps its own.
    e.OthersEnabled = r.Options != NotePropertyModel::kMixed;
    e.OtherOptions = r.Options;
    return e;
}

// Words, keys and lengths differ across notes 0..3, while offset, breath, N and flags agree among
// the sung notes. The options agree because stp is compared on its own.
TEST(NotePropertyModel, ReadsEqualValuesAndMarksDifferentOnes) {
    Song s;
    const auto r = NotePropertyModel::Read(0, 3, s.Notes, s.Lengs, s.Words, s.Datas);
    EXPECT_EQ(r.Word, "*");
    EXPECT_EQ(r.Leng, "*") << "the rest's length takes part";
    EXPECT_EQ(r.Key, "*");
    EXPECT_EQ(r.Pre, "10");
    EXPECT_EQ(r.Bre, "B50");
    EXPECT_EQ(r.NoFilter, "N");
    EXPECT_EQ(r.Flags, "g-5");
    EXPECT_EQ(r.Options, "foo=1") << "the rest's record takes no part";
    EXPECT_EQ(r.Stp, "*");
    // A rest first: its record gives empty references, which the sung notes then differ from.
    const auto fromRest = NotePropertyModel::Read(2, 3, s.Notes, s.Lengs, s.Words, s.Datas);
    EXPECT_EQ(fromRest.Word, "*");
    EXPECT_EQ(fromRest.Pre, "*");
    EXPECT_EQ(fromRest.Modulation, "*");
}

// An OK with no changes still rewrites the record. Flags are reordered B, then N, then the rest
// ("g-5NB50" becomes "B50Ng-5"), stp moves after the other options, and the empty first field
// becomes ":".
TEST(NotePropertyModel, OkWithoutEditsNormalisesTheRecord) {
    Song s;
    s.Datas[0] = "\t\t\t\tg-5NB50\tstp=20\\nfoo=1";
    s.Apply(Untouched(s, 0, 0), 0, 0);
    EXPECT_EQ(s.Datas[0], ":\t\t\t\tB50Ng-5\tfoo=1\\nstp=20");
    s.Datas[1] = "1:2\t3";
    // A short record "1:2\t3" is padded out to the full six fields.
    s.Apply(Untouched(s, 1, 1), 1, 1);
    EXPECT_EQ(s.Datas[1], "1:2\t3\t\t\t\t") << "six fields";
}

TEST(NotePropertyModel, NoFilterBoxSetsDropsOrKeepsEachNotesPart) {
    // Each value of the box against the note part "N5": 0 removes it, 1 replaces it with a bare
    // "N", and 2 leaves "N5" as written.
    for (auto [value, expected] : {std::pair{0, "B50g-5"}, {1, "B50Ng-5"}, {2, "B50N5g-5"}}) {
        Song s;
        s.Datas[0] = "10:5\t100\t0\t\tB50N5g-5\t";
        Edits e = Untouched(s, 0, 0);
        e.NoFilter = value;
        s.Apply(e, 0, 0);
        EXPECT_EQ(s.Datas[0].split('\t')[4], expected) << value;
    }
}

// Word and key reach only the sung notes; the rest keeps "R", key 60 and its "junk" record. "C4"
// becomes key number 36 here. Each record keeps its own stp because the Stp box is disabled when
// the values are mixed.
TEST(NotePropertyModel, SeveralNotesKeepTheirOwnMixedValuesAndRestsStayAsTheyWere) {
    Song s;
    Edits e = Untouched(s, 0, 3);
    e.Word = {U(u"か"), true};
    e.Leng = {"abc", true};
    e.KeyText = "C4";
    e.Volume = {"80", true};
    s.Apply(e, 0, 3);
    EXPECT_EQ(s.Words, (QStringList{U(u"か"), U(u"か"), "R", U(u"か")}));
    EXPECT_EQ(s.Lengs, (QList<qint32>{480, 480, 960, 480})) << "a length that is no number keeps every length";
    EXPECT_EQ(s.Notes, (QList<qint32>{36, 36, 60, 36}));
    EXPECT_EQ(s.Datas[0], "10:5\t80\t0\t\tB50Ng-5\tfoo=1\\nstp=20");
    EXPECT_EQ(s.Datas[1], "10:5\t80\t0\t\tB50Ng-5\tfoo=1\\nstp=30");
    EXPECT_EQ(s.Datas[2], "junk");
    EXPECT_EQ(s.Datas[3], "10:5\t80\t0\t\tB50Ng-5\tfoo=1");
}

// The length box counts a quarter of a stored length, so 60.5 × 4 = 242. A non-numeric offset
// empties the part before the colon, an empty breath box removes B50, and the spaces in "g -5 H"
// are dropped.
TEST(NotePropertyModel, AppliedBoxesWriteTheirValuesAndEmptyOnesRemove) {
    Song s;
    Edits e = Untouched(s, 0, 0);
    e.Leng = {"60.5", true};
    e.Offset = {"x", true};
    e.Bre = {"", true};
    e.Flags = {"g -5 H", true};
    e.Stp = {"15", true};
    s.Apply(e, 0, 0);
    EXPECT_EQ(s.Lengs[0], 242);
    EXPECT_EQ(s.Datas[0], ":5\t100\t0\t\tNg-5H\tfoo=1\\nstp=15");
}

struct RefusedCase {
    const char* name;
    const char* leng;
    const char* key;
};

class RefusedValueTest : public testing::TestWithParam<RefusedCase> {};

// A refused length or key is skipped without an exception: the note keeps length 480 and key 60.
TEST_P(RefusedValueTest, TheNoteKeepsItsLengthAndKey) {
    Song s;
    Edits e = Untouched(s, 0, 0);
    e.Leng = {GetParam().leng, true};
    e.KeyText = GetParam().key;
    s.Apply(e, 0, 0);
    EXPECT_EQ(s.Lengs[0], 480);
    EXPECT_EQ(s.Notes[0], 60);
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedValueTest,
                         testing::Values(RefusedCase{"ZeroLength", "0", ""}, RefusedCase{"NegativeLength", "-3", ""},
                                         // A song script keeps at most 3,455,999.
                                         RefusedCase{"LongerThanASongScriptKeeps", "3456000", ""},
                                         RefusedCase{"KeyAboveTheList", "", "C9"},
                                         RefusedCase{"KeyBelowTheList", "", "B0"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The word box holds a valid value, yet after the length overflows and throws the words are
// unchanged too, so nothing is written unless every value passes.
TEST(NotePropertyModel, AnErrorLeavesEveryNoteAsItWas) {
    Song s;
    const Song before = s;
    Edits e = Untouched(s, 0, 3);
    e.Word = {"x", true};
    e.Leng = {"1e12", true};  // four times this overflows a length
    EXPECT_THROW(s.Apply(e, 0, 3), RuntimeError);
    EXPECT_EQ(s.Words, before.Words);
    EXPECT_EQ(s.Lengs, before.Lengs);
    EXPECT_EQ(s.Datas, before.Datas);
}

// Lengths that take the song past the 32,735 beats the piano roll shows are refused whole.
TEST(NotePropertyModel, LengthsPastTheRollLeaveEveryNoteAsItWas) {
    // Each note becomes 3455999 × 4 long, which the message counts as 7,200 beats. Four notes make
    // 28,800 beats and are applied; five make 36,000, which exceeds 32,735, so the whole apply is
    // refused.
    for (const int count : {4, 5}) {
        Song s;
        s.Notes = QList<qint32>(count, 60);
        s.Lengs = QList<qint32>(count, 480);
        s.Words = QStringList(count, U(u"あ"));
        s.Datas = QStringList(count, QString());
        Edits e = Untouched(s, 0, count - 1);
        e.Leng = {"3455999", true};
        if (count == 4) {
            s.Apply(e, 0, count - 1);
            EXPECT_EQ(s.Lengs, QList<qint32>(count, 3455999 * 4)) << "28,800 beats fit";
        } else {
            EXPECT_THROW(s.Apply(e, 0, count - 1), RuntimeError);
            EXPECT_EQ(s.Lengs, QList<qint32>(count, 480));
        }
    }
}

// The end index 32768 is one past the largest qint16. The list has only four notes, yet the error
// reported is ErrOverflow.
TEST(NotePropertyModel, ARangeBeyondSixteenBitIndicesIsRefused) {
    Song s;
    try {
        NotePropertyModel::Read(0, 32768, s.Notes, s.Lengs, s.Words, s.Datas);
        FAIL();
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), ErrOverflow);
    }
}

}  // namespace
