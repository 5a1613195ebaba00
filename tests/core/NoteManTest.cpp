// Note record, option and flag operations, the rest test and the one-slot array shifts.
#include <gtest/gtest.h>

#include "NoteMan.h"
#include "RuntimeError.h"

namespace {

// S joins option items inside the sixth field; the cases build multi-item option text with it
// instead of spelling its value out.
const QString S = NoteMan::kItemSeparator;

// Record pads five empty fields in front, so the given text lands at index 5, the field these
// tests treat as the option field. Record("k=1") becomes five TABs followed by "k=1".
QString Record(const QString& options) { return QStringLiteral("\t\t\t\t\t") + options; }

// Lookup rules shown case by case: a null or short record gives nothing; a value ends at the next
// "=", so "k=x=y" gives "x"; the first of two equal keys wins; keys match in exact case; an item
// with no "=" or an empty value gives nothing; text in the fifth or seventh field is ignored.
TEST(NoteManTest, OptionLookupTakesTheFirstWholeKey) {
    struct Case {
        QString record, key, expected;
    };
    const Case cases[] = {
        {QString(), QStringLiteral("stp"), QString()},
        {QStringLiteral("40:15\t100"), QStringLiteral("stp"), QString()},
        {Record(QStringLiteral("k=x=y")), QStringLiteral("k"), QStringLiteral("x")},
        {Record(QStringLiteral("a=1") + S + QStringLiteral("a=2")), QStringLiteral("a"), QStringLiteral("1")},
        {Record(QStringLiteral("A=1")), QStringLiteral("a"), QString()},
        // Keys that only end or start with the key do not count.
        {Record(QStringLiteral("$xtempo=200") + S + QStringLiteral("tempo=90")), QStringLiteral("tempo"),
         QStringLiteral("90")},
        {Record(QStringLiteral("stpx=5")), QStringLiteral("stp"), QString()},
        {Record(QStringLiteral("flag")), QStringLiteral("flag"), QString()},
        {Record(QStringLiteral("k=")), QStringLiteral("k"), QString()},
        // Only the sixth field holds options.
        {Record(QStringLiteral("k=1\tk=2")), QStringLiteral("k"), QStringLiteral("1")},
        {QStringLiteral("\t\t\t\tk=0\tj=1"), QStringLiteral("k"), QString()},
    };
    for (const Case& c : cases) {
        // Both entry points must agree. Indexing SplitRecord(...)[5] requires it to return at
        // least six fields even for a null record or one with two fields.
        EXPECT_EQ(NoteMan::GetNoteOption(c.record, c.key), c.expected) << c.record.toStdString();
        EXPECT_EQ(NoteMan::GetOptionItem(NoteMan::SplitRecord(c.record)[5], c.key), c.expected);
    }
}

// An empty value removes only the first item with that key, together with its separator. Any other
// value replaces that first item in place, or is appended when the key is missing. Commas in a
// value are stored as blanks, so "1,2,3" becomes "env=1 2 3". A key such as "$xa" is not "a", so a
// new "a=2" is appended after it.
TEST(NoteManTest, SetOptionReplacesAppendsOrRemovesTheFirstItem) {
    struct Case {
        QString options, key, value, expected;
    };
    const QString aba = QStringLiteral("a=1") + S + QStringLiteral("b=2") + S + QStringLiteral("a=3");
    const Case cases[] = {
        {QString(), QStringLiteral("PBS"), QStringLiteral("-40"), QStringLiteral("PBS=-40")},
        {QStringLiteral("x=1"), QStringLiteral("env"), QStringLiteral("1,2,3"),
         QStringLiteral("x=1") + S + QStringLiteral("env=1 2 3")},
        {aba, QStringLiteral("a"), QString(), QStringLiteral("b=2") + S + QStringLiteral("a=3")},
        {aba, QStringLiteral("a"), QStringLiteral("9"),
         QStringLiteral("a=9") + S + QStringLiteral("b=2") + S + QStringLiteral("a=3")},
        {QStringLiteral("a=1"), QStringLiteral("a"), QString(), QString()},
        {QStringLiteral("a=1"), QStringLiteral("z"), QString(), QStringLiteral("a=1")},
        {QStringLiteral("$xa=1"), QStringLiteral("a"), QStringLiteral("2"),
         QStringLiteral("$xa=1") + S + QStringLiteral("a=2")},
        // Line breaks and TABs never reach the record; each becomes a blank, so numbers stay apart.
        {QString(), QStringLiteral("VBR"), QStringLiteral("65\t180\r\n35"), QStringLiteral("VBR=65 180  35")},
    };
    for (const Case& c : cases) {
        QString options = c.options;
        NoteMan::SetOptionItem(options, c.key, c.value);
        EXPECT_EQ(options, c.expected) << c.options.toStdString() << " " << c.key.toStdString();
    }

    // On an empty record, SetNoteOption pads the record out to six fields and then writes the
    // option into the last of them.
    QString record;
    NoteMan::SetNoteOption(record, QStringLiteral("PBS"), QStringLiteral("-40"));
    EXPECT_EQ(record, QStringLiteral("\t\t\t\t\tPBS=-40"));
    // The record has a seventh field, "extra". Removing the only option leaves the record ending
    // at its now empty sixth field, and the seventh field is gone.
    record = QStringLiteral("1:2\t100\t0\t\tB50\tx=1\textra");
    NoteMan::SetNoteOption(record, QStringLiteral("x"), QString());
    EXPECT_EQ(record, QStringLiteral("1:2\t100\t0\t\tB50\t"));
}

// SetPreOverlap writes "pre:overlap" into field 0 and pads "a\tb" out to six fields. Whole floats
// print without decimals, so 0 gives "-3:0". SetNoteParams fills fields 1, 2 and 4 and leaves
// field 3 empty. The TAB inside the flags becomes a blank, so the flags stay in one field.
TEST(NoteManTest, RecordFieldSetters) {
    QString record = QStringLiteral("a\tb");
    NoteMan::SetPreOverlap(record, 40, 12.5f);
    EXPECT_EQ(record, QStringLiteral("40:12.5\tb\t\t\t\t"));
    NoteMan::SetPreOverlap(record, -3, 0);
    EXPECT_EQ(record, QStringLiteral("-3:0\tb\t\t\t\t"));
    NoteMan::SetNoteParams(record, 100, -20, QStringLiteral("B50\tg-3"));
    EXPECT_EQ(record, QStringLiteral("-3:0\t100\t-20\t\tB50 g-3\t"));
}

// A flag is a letter followed by its value, which runs up to the next letter. A sign counts as
// part of the value, as in "g-3" and "B+". Letters match in exact case. CutFlag returns the letter
// with its value and removes both from the flags, so "Y0H12B1" cut at H returns "H12" and leaves
// "Y0B1". An empty letter cuts nothing.
TEST(NoteManTest, FlagValueAndCut) {
    struct Case {
        QString flags, letter, value, cut, rest;
    };
    const Case cases[] = {
        {QStringLiteral("B50g-3"), QStringLiteral("g"), QStringLiteral("-3"), QStringLiteral("g-3"),
         QStringLiteral("B50")},
        {QStringLiteral("BN"), QStringLiteral("B"), QString(), QStringLiteral("B"), QStringLiteral("N")},
        {QStringLiteral("B+"), QStringLiteral("B"), QStringLiteral("+"), QStringLiteral("B+"), QString()},
        {QStringLiteral("b50"), QStringLiteral("B"), QString(), QString(), QStringLiteral("b50")},
        {QStringLiteral("B50N"), QStringLiteral("B"), QStringLiteral("50"), QStringLiteral("B50"),
         QStringLiteral("N")},
        {QStringLiteral("N"), QStringLiteral("N"), QString(), QStringLiteral("N"), QString()},
        {QStringLiteral("B50"), QString(), QString(), QString(), QStringLiteral("B50")},
        {QStringLiteral("Y0H12B1"), QStringLiteral("H"), QStringLiteral("12"), QStringLiteral("H12"),
         QStringLiteral("Y0B1")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NoteMan::GetFlagValue(c.flags, c.letter), c.value) << c.flags.toStdString();
        QString flags = c.flags;
        EXPECT_EQ(NoteMan::CutFlag(flags, c.letter), c.cut) << c.flags.toStdString();
        EXPECT_EQ(flags, c.rest);
    }
}

// Only blanks are trimmed before the test for a single r or R. A leading TAB, or a doubled "RR",
// makes the lyric a sung note.
TEST(NoteManTest, IsRest) {
    for (const QString& rest :
         {QString(), QStringLiteral("   "), QStringLiteral("r"), QStringLiteral(" R ")}) {
        EXPECT_TRUE(NoteMan::IsRest(rest)) << rest.toStdString();
    }
    for (const QString& sung : {QStringLiteral("ら"), QStringLiteral("RR"), QStringLiteral("\tR")}) {
        EXPECT_FALSE(NoteMan::IsRest(sung)) << sung.toStdString();
    }
}

// Each case holds the values expected after GetOptions has run on start values tempo 1, stp 7 and
// env "keep".
TEST(NoteManTest, GetOptionsReadsWholeKeysOnly) {
    struct Case {
        QString data;
        float tempo, stp;
        QString env;
    };
    const QString env = QStringLiteral("0 5 35 0 100 100 0");
    const Case cases[] = {
        // Fewer than six fields: nothing changes.
        {QStringLiteral("\t\t\t\ttempo=99"), 1, 7, QStringLiteral("keep")},
        {Record(QString()), 1, 0, QStringLiteral("keep")},
        {Record(QStringLiteral("tempo=130.00") + S + QStringLiteral("stp=20") + S + QStringLiteral("env=") +
                env),
         130, 20, env},
        {Record(QStringLiteral("env=") + env + S + QStringLiteral("x=1")), 1, 0, env},
        // Keys that merely contain "tempo", "stp" or "env" are other options.
        {Record(QStringLiteral("$xtempo=200") + S + QStringLiteral("xstp=5") + S +
                QStringLiteral("myenv=1 2")),
         1, 0, QStringLiteral("keep")},
        {Record(QStringLiteral("$a=tempo=50")), 1, 0, QStringLiteral("keep")},
    };
    for (const Case& c : cases) {
        // The start values differ from what a full record sets, so each case shows which outputs
        // were written. With six fields present, a missing stp is reset to 0, while a missing
        // tempo or env keeps its start value.
        float tempo = 1, stp = 7;
        QString e = QStringLiteral("keep");
        NoteMan::GetOptions(c.data, tempo, stp, e);
        EXPECT_EQ(tempo, c.tempo) << c.data.toStdString();
        EXPECT_EQ(stp, c.stp) << c.data.toStdString();
        EXPECT_EQ(e, c.env) << c.data.toStdString();
    }

    // GetNoteTempo returns false when no whole "tempo" key is found, and "\ttempo=80" has too few
    // fields to hold options. Only the true case is checked for the value it writes.
    float tempo = 5;
    EXPECT_FALSE(NoteMan::GetNoteTempo(Record(QStringLiteral("$mytempo=80")), tempo));
    EXPECT_FALSE(NoteMan::GetNoteTempo(QStringLiteral("\ttempo=80"), tempo));
    EXPECT_TRUE(NoteMan::GetNoteTempo(Record(QStringLiteral("tempo=80.5")), tempo));
    EXPECT_EQ(tempo, 80.5f);
}

// SetOptions rewrites field 5 completely, so PBS is dropped. Tempo is written with two decimals
// and stp in its shortest form. A zero tempo, a zero stp and an empty env are each left out, so
// the first call with zeros leaves an empty but present sixth field. A stp of -3 is written even
// though the tempo is 0.
TEST(NoteManTest, SetOptionsReplacesTheWholeOptionField) {
    QString data = QStringLiteral("40:15\t100\t0\t0Q\tB50\tPBS=-40") + S + QStringLiteral("tempo=90.00");
    NoteMan::SetOptions(data, 130, 12.5f, QStringLiteral("0 5 35 0 100 100 0"));
    EXPECT_EQ(data, QStringLiteral("40:15\t100\t0\t0Q\tB50\ttempo=130.00") + S + QStringLiteral("stp=12.5") +
                        S + QStringLiteral("env=0 5 35 0 100 100 0"));
    NoteMan::SetOptions(data, 0, 0, QString());
    EXPECT_EQ(data, QStringLiteral("40:15\t100\t0\t0Q\tB50\t"));
    NoteMan::SetOptions(data, 0, -3, QString());
    EXPECT_EQ(data, QStringLiteral("40:15\t100\t0\t0Q\tB50\tstp=-3"));
}

// These are the four parallel lists that InsertNoteAt and DeleteNoteAt shift together.
struct Arrays {
    QList<qint32> lengs, notes;
    QStringList words, datas;
};

// Inserting at index i copies slot i in every list, so inserting at 0 gives words {A, A, B} and
// notes {10, 10, 20}. Inserting at an index equal to the size appends an empty string or a 0.
// Index 6 on lists of four elements throws RuntimeError.
TEST(NoteManTest, InsertAndDeleteOneSlot) {
    Arrays a{{1, 2},
             {10, 20},
             {QStringLiteral("A"), QStringLiteral("B")},
             {QStringLiteral("a"), QStringLiteral("b")}};
    NoteMan::InsertNoteAt(0, a.lengs, a.words, a.notes, a.datas);
    EXPECT_EQ(a.words, (QStringList{QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(a.notes, (QList<qint32>{10, 10, 20}));
    NoteMan::InsertNoteAt(3, a.lengs, a.words, a.notes, a.datas);
    EXPECT_EQ(a.words.size(), 4);
    EXPECT_EQ(a.words[3], QString());
    EXPECT_EQ(a.lengs[3], 0);
    EXPECT_THROW(NoteMan::InsertNoteAt(6, a.lengs, a.words, a.notes, a.datas), RuntimeError);

    // Deleting slot 1 moves every later element down by one and shortens each list, here from four
    // elements to three.
    NoteMan::DeleteNoteAt(1, a.lengs, a.words, a.notes, a.datas);
    EXPECT_EQ(a.words, (QStringList{QStringLiteral("A"), QStringLiteral("B"), QString()}));
    EXPECT_EQ(a.datas, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QString()}));

    // An empty song keeps its spare element; a one-note array is not shrunk.
    Arrays empty{{0}, {0}, {}, {QString()}};
    // Here words starts empty while the other lists each hold one element. The insert brings words
    // to one element and leaves notes at one.
    NoteMan::InsertNoteAt(0, empty.lengs, empty.words, empty.notes, empty.datas);
    EXPECT_EQ(empty.words.size(), 1);
    EXPECT_EQ(empty.notes.size(), 1);
    Arrays one{{480}, {36}, {QStringLiteral("あ")}, {QString()}};
    // Deleting from a one-note array leaves it unchanged, and index 1 lies past its end, so that
    // call throws.
    NoteMan::DeleteNoteAt(0, one.lengs, one.words, one.notes, one.datas);
    EXPECT_EQ(one.words, QStringList{QStringLiteral("あ")});
    EXPECT_THROW(NoteMan::DeleteNoteAt(1, one.lengs, one.words, one.notes, one.datas), RuntimeError);
}

}  // namespace
