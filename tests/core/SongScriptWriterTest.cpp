// The song script writer: setting lines, note sections, option lines, bytes on disk.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "Fs.h"
#include "NoteMan.h"
#include "SongScript.h"

namespace {

const QString S = NoteMan::kItemSeparator;

TEST(SongScriptWriterTest, NoteSections) {
    struct Case {
        qint32 length;
        QString lyric;
        qint32 note;
        QString record, expected;
    };
    // Record fields are split on tabs. A first field with a colon, such as 40:15, becomes
    // PreUtterance and VoiceOverlap, and PreUtterance= is written even when empty. An empty
    // record, or an empty first field with no colon, writes neither line. A pitch field without Q
    // comes out as PBType=OldData.
    const Case cases[] = {
        {480, QStringLiteral("あ"), 36, QString(),
         QStringLiteral("[#0003]\r\nLength=120\r\nLyric=あ\r\nNoteNum=60\r\n")},
        {7, QString(), 0, QStringLiteral(":\t\t\t\t\t"),
         QStringLiteral("[#0003]\r\nLength=1\r\nLyric=\r\nNoteNum=24\r\nPreUtterance=\r\n")},
        {1920, QStringLiteral("か"), 38, QStringLiteral("40:15\t100\t-20\t0Q120 5 -3\tB50g-3\t"),
         QStringLiteral("[#0003]\r\nLength=480\r\nLyric=か\r\nNoteNum=62\r\nPreUtterance=40\r\n"
                        "VoiceOverlap=15\r\nIntensity=100\r\nModuration=-20\r\nPBType=5\r\n"
                        "Piches=0,5,-3\r\nFlags=B50g-3\r\n")},
        {480, QStringLiteral("R"), 36, QStringLiteral(":12\t\t\t0 5 -3\t\t"),
         QStringLiteral("[#0003]\r\nLength=120\r\nLyric=R\r\nNoteNum=60\r\nPreUtterance=\r\n"
                        "VoiceOverlap=12\r\nPBType=OldData\r\nPiches=0,5,-3\r\n")},
        // Only whole option keys are renamed; spaces in any option become commas.
        {480, QStringLiteral("さ"), 36,
         QStringLiteral("\t\t\t\t\ttempo=130.00") + S + QStringLiteral("stp=20") + S +
             QStringLiteral("env=0 5 35 0 100 100 0") + S + QStringLiteral("$environ=a b") + S +
             QStringLiteral("VBR=65 180 35"),
         QStringLiteral("[#0003]\r\nLength=120\r\nLyric=さ\r\nNoteNum=60\r\nTempo=130.00\r\nStartPoint=20\r\n"
                        "Envelope=0,5,35,0,100,100,0\r\n$environ=a,b\r\nVBR=65,180,35\r\n")},
    };
    // The record is streamed on failure because it is the part that differs between cases.
    for (const Case& c : cases) {
        EXPECT_EQ(NoteMan::FormatNoteSection(QStringLiteral("0003"), c.length, c.lyric, c.note, c.record),
                  c.expected)
            << c.record.toStdString();
    }
}

// Settings and note text are expected as bytes in the ANSI code page, not as UTF-8. The tempo is
// written with two decimals, so 120 gives 120.00 and 95.5 gives 95.50.
TEST(SongScriptWriterTest, WholeFileInTheAnsiCodePage) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/song.vos");
    NoteMan::WriteSongScript(path, QStringLiteral("歌"), QStringLiteral("C:\\v"), QStringLiteral("o.wav"),
                             QString(), QStringLiteral("t1"), QStringLiteral("t2"), QStringLiteral("g-5"),
                             120, true, {480}, {QStringLiteral("あ")}, {36}, {QString()});
    // The one note gets section [#0000] and the file ends with [#TRACKEND]. Mode2=True and Flags=
    // follow Tool2 here but are absent from the second write, where the mode is false and the
    // flags are empty.
    const QByteArray expected =
        "[#SETTING]\r\nTempo=120.00\r\nTracks=1\r\nProjectName=\x89\xcc\r\nVoiceDir=C:\\v\r\nOutFile=o."
        "wav\r\n"
        "CacheDir=\r\nTool1=t1\r\nTool2=t2\r\nMode2=True\r\nFlags=g-5\r\n"
        "[#0000]\r\nLength=120\r\nLyric=\x82\xa0\r\nNoteNum=60\r\n[#TRACKEND]\r\n";
    // Fs::ReadAll returns the raw bytes, so this checks the encoding as well as the text.
    EXPECT_EQ(Fs::ReadAll(path), expected);

    // An empty song (one spare element) writes no note section.
    NoteMan::WriteSongScript(path, QString(), QString(), QString(), QString(), QString(), QString(),
                             QString(), 95.5f, false, {0}, {}, {0}, {QString()});
    EXPECT_EQ(Fs::ReadAll(path),
              QByteArray("[#SETTING]\r\nTempo=95.50\r\nTracks=1\r\nProjectName=\r\nVoiceDir=\r\nOutFile=\r\n"
                         "CacheDir=\r\nTool1=\r\nTool2=\r\n[#TRACKEND]\r\n"));
}

}  // namespace
