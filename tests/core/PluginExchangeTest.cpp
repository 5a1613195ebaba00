// The plug-in exchange: the text handed over for a range, and answers merged into the song.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "Codepage.h"
#include "NoteMan.h"
#include "PluginExchange.h"

namespace {

// Mirrors the four parallel arrays NoteMan works on, with one element per note at the same index
// in each, so a Song can be passed straight to PluginExchangeText and ApplyPluginAnswer.
struct Song {
    QList<qint32> Lengs, Notes;
    QStringList Words, Datas;

    // Notes "0", "1", ... of 480 ticks with note numbers 36, 37, ...
    explicit Song(int count) {
        // Each lyric is its own index, so the joined lyrics after an answer show at a glance which
        // notes stayed, moved, were replaced or were deleted.
        for (int i = 0; i < count; ++i) {
            Lengs.append(480);
            Notes.append(36 + i);
            Words.append(QString::number(i));
            // Empty records leave each section with only Length, Lyric and NoteNum, as the
            // expected texts show.
            Datas.append(QString());
        }
    }
    // first and last are inclusive note indexes. The voice folder is fixed and the cache folder is
    // empty, which is why every expected text reads "CacheDir=" with nothing after it.
    QString Text(qint32 first, qint32 last, float tempo = 120) const {
        return NoteMan::PluginExchangeText(QStringLiteral("C:\\voice\\標準"), QString(), first, last, tempo,
                                           Lengs, Words, Notes, Datas);
    }
};

// Range 3..5 of ten notes: the text holds the setting section, neighbours 2 and 6 as PREV and
// NEXT, and the selected notes under four-digit heads. Each 480-tick length reads Length=120, and
// each note number reads 24 higher: note 2 holds 38 and shows NoteNum=62.
TEST(PluginExchangeTest, TextForARangeInTheMiddle) {
    Song song(10);
    // The first tab field "40:15" becomes PreUtterance=40 and VoiceOverlap=15, and the tempo
    // option becomes the note's own Tempo line; empty fields add no line at all.
    song.Datas[4] = QStringLiteral("40:15\t\t\t\t\ttempo=130.00");
    const QString expected = QStringLiteral(
        "[#SETTING]\r\nTempo=130.00\r\nVoiceDir=C:\\voice\\標準\r\nCacheDir=\r\n"
        "[#PREV]\r\nLength=120\r\nLyric=2\r\nNoteNum=62\r\n"
        "[#0003]\r\nLength=120\r\nLyric=3\r\nNoteNum=63\r\n"
        "[#0004]\r\nLength=120\r\nLyric=4\r\nNoteNum=64\r\nPreUtterance=40\r\nVoiceOverlap=15\r\nTempo=130."
        "00\r\n"
        "[#0005]\r\nLength=120\r\nLyric=5\r\nNoteNum=65\r\n"
        "[#NEXT]\r\nLength=120\r\nLyric=6\r\nNoteNum=66\r\n");
    // Compared as std::string so that a failure prints both whole texts.
    EXPECT_EQ(song.Text(3, 5, 130).toStdString(), expected.toStdString());
}

// Neighbour sections appear only where such a note exists: none before note 0 and none after the
// last note. A range starting past the end (10..10 of ten) still gets PREV, and an empty song gets
// only SETTING. The last case shows heads padded to four digits but not cut at five ("10000").
TEST(PluginExchangeTest, SectionsByRange) {
    struct Case {
        int count;
        qint32 first, last;
        QStringList heads;
    };
    const Case cases[] = {
        {10, 0, 2, {"SETTING", "0000", "0001", "0002", "NEXT"}},
        {10, 7, 9, {"SETTING", "PREV", "0007", "0008", "0009"}},
        {10, 10, 10, {"SETTING", "PREV"}},
        {1, 0, 0, {"SETTING", "0000"}},
        {0, 0, 0, {"SETTING"}},
        {12000, 9999, 10000, {"SETTING", "PREV", "9999", "10000", "NEXT"}},
    };
    // Captures whatever stands between "[#" and the next "]", so unnumbered heads are collected
    // too.
    static const QRegularExpression head(QStringLiteral("\\[#([^\\]]*)\\]"));
    for (const Case& c : cases) {
        QStringList heads;
        for (const auto& m : head.globalMatch(Song(c.count).Text(c.first, c.last)))
            heads.append(m.captured(1));
        EXPECT_EQ(heads, c.heads) << c.count << " " << c.first << ".." << c.last;
    }
}

// Numbered sections are taken onto the range's notes in the order they come; a head's number only
// has to read as one, so 9999 and 0000 edit notes 3 and 4. DELETE removes the next note of the
// range, INSERT puts a new note before it, PREV and NEXT edit the neighbours, and last moves by
// one for each note added or removed.
TEST(PluginExchangeTest, AnswersChangeSongAndRange) {
    struct Case {
        const char* name;
        int count;
        qint32 first, last;
        QString answer;
        QString words;  // lyrics after the answer, joined by spaces
        qint32 lastAfter;
        // Lengths travel at four times the text's value both ways: Length=240 comes back as 960
        // ticks and Length=120 as 480.
        QList<qint32> lengs = {};  // checked when given
    };
    // Deleting the only note leaves last at -1. A note inserted into that emptied song has no
    // neighbour to copy and gets length 0, while a numbered section with Length=120 appended there
    // gets 480. With "nothing selected", last grows from 3 to 6 although the song then ends at
    // index 5.
    const Case cases[] = {
        {"in place; settings ignored",
         10,
         3,
         5,
         "[#SETTING]\r\nTempo=99\r\n[#0003]\r\nLyric=a\r\nLength=240\r\n[#0004]\r\nLyric=b\r\n[#0005]"
         "\r\nLyric=c\r\n",
         "0 1 2 a b c 6 7 8 9",
         5,
         {480, 480, 480, 960, 480, 480, 480, 480, 480, 480}},
        {"heads need only four leading characters that read as a number", 10, 3, 5,
         "[#9999]\r\nLyric=a\r\n[#0000]\r\nLyric=b\r\n[#12ab]\r\nLyric=x\r\n", "0 1 2 a b 5 6 7 8 9", 5},
        {"delete then update", 10, 3, 5, "[#DELETE]\r\n[#0004]\r\nLyric=b\r\n[#0005]\r\nLyric=c\r\n",
         "0 1 2 b c 6 7 8 9", 4},
        {"insert first", 10, 3, 5,
         "[#INSERT]\r\nLyric=n\r\n[#0003]\r\nLyric=a\r\n[#0004]\r\nLyric=b\r\n[#0005]\r\nLyric=c\r\n",
         "0 1 2 n a b c 6 7 8 9", 6},
        {"one more numbered section inside the song inserts", 10, 3, 5,
         "[#0003]\r\nLyric=a\r\n[#0004]\r\nLyric=b\r\n[#0005]\r\nLyric=c\r\n[#0006]\r\nLyric=d\r\n",
         "0 1 2 a b c d 6 7 8 9", 6},
        {"one more numbered section at the song's end appends",
         10,
         7,
         9,
         "[#0007]\r\nLyric=a\r\n[#0008]\r\nLyric=b\r\n[#0009]\r\nLyric=c\r\n[#0010]\r\nLyric=d\r\nLength="
         "240\r\n",
         "0 1 2 3 4 5 6 a b c d",
         10,
         {480, 480, 480, 480, 480, 480, 480, 480, 480, 480, 960}},
        {"nothing selected: inserts and numbered sections append", 3, 3, 3,
         "[#INSERT]\r\nLyric=x\r\n[#INSERT]\r\nLyric=y\r\n[#0003]\r\nLyric=z\r\n", "0 1 2 x y z", 6},
        {"neighbours", 10, 3, 5, "[#PREV]\r\nLyric=p\r\n[#NEXT]\r\nLyric=n\r\n", "0 1 p 3 4 5 n 7 8 9", 5},
        {"previous note of a range after the song", 3, 3, 3, "[#PREV]\r\nLyric=p\r\n", "0 1 p", 3},
        {"next note follows the deletions", 10, 3, 5, "[#DELETE][#DELETE][#DELETE][#NEXT]\r\nLyric=n\r\n",
         "0 1 2 n 7 8 9", 2},
        {"mixed", 10, 3, 5,
         "[#0003]\r\nLyric=a\r\n[#DELETE]\r\n[#INSERT]\r\nLyric=i\r\n[#0005]\r\nLyric=c\r\n",
         "0 1 2 a i c 6 7 8 9", 5},
        {"deletes stop at the range's end", 10, 3, 3, "[#DELETE][#DELETE]", "0 1 2 4 5 6 7 8 9", 2},
        {"text before the first head is no section", 10, 3, 5, "DELETE\r\n[#0003]\r\nLyric=a\r\n",
         "0 1 2 a 4 5 6 7 8 9", 5},
        {"deleting the only note empties the song", 1, 0, 0, "[#DELETE]\r\n", "", -1},
        {"a note inserted into an emptied song starts fresh",
         1,
         0,
         0,
         "[#DELETE][#INSERT]\r\nLyric=new\r\n",
         "new",
         0,
         {0}},
        {"numbered sections of an emptied range append",
         2,
         0,
         1,
         "[#DELETE][#DELETE][#0000]\r\nLyric=a\r\nLength=120\r\n",
         "a",
         0,
         {480}},
    };
    for (const Case& c : cases) {
        Song song(c.count);
        // ApplyPluginAnswer moves last through its reference, so a copy keeps the case row intact.
        qint32 last = c.last;
        NoteMan::ApplyPluginAnswer(c.answer, c.first, last, song.Lengs, song.Words, song.Notes, song.Datas);
        EXPECT_EQ(song.Words.join(u' '), c.words) << c.name;
        EXPECT_EQ(last, c.lastAfter) << c.name;
        if (!c.lengs.isEmpty()) {
            EXPECT_EQ(song.Lengs, c.lengs) << c.name;
        }
        // The other arrays keep one element per note, or the one spare element of an empty song.
        const qsizetype size = std::max<qsizetype>(song.Words.size(), 1);
        EXPECT_EQ(song.Lengs.size(), size) << c.name;
        EXPECT_EQ(song.Notes.size(), size) << c.name;
        EXPECT_EQ(song.Datas.size(), size) << c.name;
    }
}

TEST(PluginExchangeTest, MergeKeepsWhatTheAnswerDoesNotCarry) {
    Song song(4);
    // Fields: "pre:overlap", volume-like 100, 0, an empty field, flags "B50", then the env option.
    song.Datas[1] = QStringLiteral("40:15\t100\t0\t\tB50\tenv=0 5 35 0 100 100 0");
    qint32 last = 2;
    // The INSERT section goes in before note 1. The numbered section then edits old note 1, which
    // now sits at index 2.
    NoteMan::ApplyPluginAnswer(
        QStringLiteral("[#INSERT]\r\nLyric=n\r\nFlags=\r\n[#0001]\r\nNoteNum=70\r\n$x=1\r\n"), 1, last,
        song.Lengs, song.Words, song.Notes, song.Datas);
    // The inserted note is a copy of the note it was put before, merged with its section.
    EXPECT_EQ(song.Words, (QStringList{"0", "n", "1", "2", "3"}));
    // The inserted note copied note number 37 from the note it went before. NoteNum=70 becomes 46
    // because the 24 added in the text is taken back off.
    EXPECT_EQ(song.Notes, (QList<qint32>{36, 37, 46, 38, 39}));
    EXPECT_EQ(song.Lengs[2], 480);
    // "Flags=" with nothing after it empties the copied flags field, while every field the section
    // does not name stays as copied.
    EXPECT_EQ(song.Datas[1].toStdString(), "40:15\t100\t0\t\t\tenv=0 5 35 0 100 100 0");
    // A "$" key the record does not have is appended as a further option after kItemSeparator; the
    // rest of the record is unchanged.
    EXPECT_EQ(song.Datas[2].toStdString(), (QStringLiteral("40:15\t100\t0\t\tB50\tenv=0 5 35 0 100 100 0") +
                                            NoteMan::kItemSeparator + QStringLiteral("$x=1"))
                                               .toStdString());
    // last grows from 2 to 3 for the one inserted note.
    EXPECT_EQ(last, 3);
}

// RunPluginExchange hands the runner the plug-in's name and the exchange text, and applies the
// answer only when it is non-empty and differs from what was handed over. It then returns "True";
// otherwise it returns "" and the song stays as it was.
TEST(PluginExchangeTest, RunHandsTheTextOverAndAppliesOnlyARealAnswer) {
    struct Case {
        const char* name;
        bool echo;  // the plug-in leaves the file as it was
        QString answer;
        QString result, words;
    };
    const Case cases[] = {
        {"no plug-in or no answer", false, "", "", "0 1 2 3"},
        {"unchanged file", true, "", "", "0 1 2 3"},
        {"an answer", false, "[#0001]\r\nLyric=x\r\n", "True", "0 x 2 3"},
    };
    for (const Case& c : cases) {
        Song song(4);
        QString seenName, seenText;
        // Captures the case by reference to choose the answer, and records what the runner was
        // handed.
        const NoteMan::PluginRunner go = [&](const QString& pName, const QString& pDatas) {
            seenName = pName;
            seenText = pDatas;
            return c.echo ? pDatas : c.answer;
        };
        qint32 last = 2;
        const QString result = NoteMan::RunPluginExchange(
            go, QStringLiteral("調声"), QStringLiteral("C:\\voice\\標準"), QString(), 1, last, 120,
            song.Lengs, song.Words, song.Notes, song.Datas);
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(song.Words.join(u' '), c.words) << c.name;
        // None of these answers inserts or deletes a note, so last stays 2.
        EXPECT_EQ(last, 2) << c.name;
        EXPECT_EQ(seenName, QStringLiteral("調声")) << c.name;
        // The text handed over is exactly what PluginExchangeText builds for the same range and
        // tempo.
        EXPECT_EQ(seenText, Song(4).Text(1, 2)) << c.name;
    }
}

// The plug-in sees its file in CP932: values with characters CP932 has not reach it as "?". A line it
// gives back as it was shown keeps the song's value; what it changed is taken as it wrote it.
TEST(PluginExchangeTest, AValueThePlugInSawAsQuestionMarksIsKeptUnlessItChangedIt) {
    Song song(4);
    // Neither of these lyrics survives the trip through CP932 unchanged; the runner below finds
    // note 2's lyric as "?".
    song.Words[1] = QString::fromUtf16(u"😀");
    song.Words[2] = QString::fromUtf16(u"é");
    song.Datas[1] = QString::fromUtf16(u":\t\t\t\tB50한\t$memo=é");
    song.Datas[3] = QString::fromUtf16(u":\t\t\t\tg-5é\t");
    // Copy of the song before the exchange, for comparing the kept values against.
    const Song before = song;
    // Through CP932 and back, with note 2's lyric and note 3's flags changed by the plug-in.
    const NoteMan::PluginRunner go = [](const QString&, const QString& pDatas) {
        // Codepage::Shown gives the text as the plug-in reads it; only two lines are then altered.
        QString seen = Codepage::Shown(pDatas);
        seen.replace(QStringLiteral("[#0002]\r\nLength=120\r\nLyric=?"),
                     QStringLiteral("[#0002]\r\nLength=120\r\nLyric=y"));
        // Note 3 is the NEXT section of range 1..2, so its changed flags are merged as well.
        return seen.replace(QStringLiteral("Flags=g-5?"), QStringLiteral("Flags=g-6?"));
    };
    qint32 last = 2;
    EXPECT_EQ(NoteMan::RunPluginExchange(go, QStringLiteral("p"), QString::fromUtf16(u"/home/é"), QString(),
                                         1, last, 120, song.Lengs, song.Words, song.Notes, song.Datas),
              QStringLiteral("True"));
    EXPECT_EQ(song.Words,
              (QStringList{QStringLiteral("0"), before.Words[1], QStringLiteral("y"), QStringLiteral("3")}));
    // The whole record is kept, including the flags and the "$memo" option the plug-in saw in
    // CP932 form.
    EXPECT_EQ(song.Datas[1], before.Datas[1]);
    // Field 4 of the record is the flags. A changed line is taken as written, "?" included, so the
    // original character after "g-6" is gone.
    EXPECT_EQ(NoteMan::SplitRecord(song.Datas[3])[4], QStringLiteral("g-6?"));
}

}  // namespace
