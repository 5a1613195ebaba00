// The automatic correction of one note, the stretch of the bank's values by pitch, and storing an
// edited envelope into a record.
#include <gtest/gtest.h>

#include "../core/TempBank.h"
#include "NoteConv.h"
#include "NoteCorrection.h"
#include "NoteMan.h"
#include "OtoSettings.h"
#include "RuntimeError.h"
#include "SampleFiles.h"

namespace {

QString U(const char16_t* text) { return QString::fromUtf16(text); }

// At tempo 125 a note of 4n ticks lasts n ms.
constexpr float kTempo = 125;

struct Song {
    QList<qint32> Notes, Lengs;
    QStringList Words, Datas;
    // Notes of ms length each, with these records.
    Song(const QList<qint32>& ms, const QStringList& records) : Datas(records) {
        for (qint32 m : ms) {
            Notes << 60;
            Lengs << m * 4;
            Words << "a";
        }
    }
    bool Correct(qint32 i, float tempo = kTempo) {
        return NoteCorrection::AutoCorrectNote(i, tempo, Notes, Lengs, Words, Datas);
    }
};

TEST(AutoCorrectNote, TheConsonantTakesAtMostHalfOfThePreviousNote) {
    Song song({120, 480}, {"50:10\t\t\t\t\t", "100:20\t\t\t\t\t"});
    EXPECT_TRUE(song.Correct(1));
    // g = 60 / 80: the start point grows by a quarter of 100, pre and overlap shrink to three quarters;
    // the missing envelope becomes the default (480 + 75 ms is room enough for it).
    EXPECT_EQ(song.Datas[1], "75:15\t\t\t\t\tstp=25\\nenv=0 5 35 0 100 100 0");
    // An existing start point grows by the same amount, rounded down to thousandths.
    song.Datas[1] = "100:20\t\t\t\t\tstp=1.23456\\nenv=0 5 35 0 100 100 0";
    EXPECT_TRUE(song.Correct(1));
    EXPECT_EQ(song.Datas[1], "75:15\t\t\t\t\tstp=26.234\\nenv=0 5 35 0 100 100 0");
}

TEST(AutoCorrectNote, TheOverlapEndsWithinTheNotesOwnLength) {
    const QString env = "\t\t\t\t\tenv=0 5 35 0 100 100 0";
    const struct {
        const char* name;
        QList<qint32> ms;
        QStringList records;
        QString field0;
    } cases[] = {
        // The last note has no next-note terms: Le = Li = 120.
        {"the last note", {120}, {"10:200" + env}, "10:130"},
        // A next note whose consonant takes 60 ms leaves 60 ms.
        {"before a note", {120, 480}, {"10:200" + env, "60:0" + env}, "10:70"},
        // A next consonant over half this note is shrunk first: 100 -> 60.
        {"before a long consonant", {120, 480}, {"10:200" + env, "100:0" + env}, "10:70"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Song song(c.ms, c.records);
        EXPECT_TRUE(song.Correct(0));
        EXPECT_EQ(NoteMan::SplitRecord(song.Datas[0])[0], c.field0);
    }
}

TEST(AutoCorrectNote, ANoteThatNeedsNothingKeepsItsRecord) {
    for (const QString& record : {QString("50.0:10\t100\t0\t\t\tenv=0 5 35 0 100 100 0"),
                                  QString("50:10\t\t\t\t\tenv=0 5 35 0 100 100 0\\ntempo=125")}) {
        Song song({480, 480}, {record, "50:10" + record.mid(record.indexOf('\t'))});
        EXPECT_FALSE(song.Correct(0));
        EXPECT_EQ(song.Datas[0], record);
    }
    // Only a missing envelope: fitted to the note and counted.
    Song song({480}, {"50:10\t\t\t\t\t"});
    EXPECT_TRUE(song.Correct(0));
    EXPECT_EQ(NoteMan::GetNoteOption(song.Datas[0], "env"), "0 5 35 0 100 100 0");
    EXPECT_FALSE(song.Correct(1));
    EXPECT_FALSE(song.Correct(-1));
}

TEST(AutoCorrectNote, ATempoOfZeroIsAnErrorAndChangesNothing) {
    Song song({120, 480}, {"50:10\t\t\t\t\t", "100:20\t\t\t\t\t"});
    const QStringList before = song.Datas;
    try {
        song.Correct(1, 0);
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), ErrDivZero);
    }
    EXPECT_EQ(song.Datas, before);
}

class StretchNoteTest : public ::testing::Test {
protected:
    void SetUp() override {
        bank.WriteAnsi("oto.ini", {U(u"ka.wav=か,0,0,0,60,20"), U(u"ki.wav=き,0,0,0,60,20")});
        OtoSettings::LoadOtoIni(bank.Path());
        OtoSettings::LoadPrefixMap(bank.Path());
        // か was recorded on note 60.
        FrqHeader header;
        header.averageFreq = NoteConv::NoteNumberToFreq(60);
        header.frameCount = 1;
        ASSERT_TRUE(SampleFiles::WriteFrqTable(header, {261.6, 1000}, bank.Path("ka.wav")));
    }
    void TearDown() override { OtoSettings::ResetVoiceIndex(); }

    TempBank bank;
};

TEST_F(StretchNoteTest, AnOctaveAboveTheSampleHalvesTheBanksValues) {
    QStringList Datas{"5:5\t100\t\t\t\t", "5:5\t\t\t\t\t"};
    const QStringList Words{U(u"か"), U(u"き")};
    EXPECT_TRUE(NoteCorrection::StretchNote(0, bank.Path(), {72, 72}, Words, Datas));
    EXPECT_EQ(Datas[0], "30:10\t100\t\t\t\t");
    EXPECT_TRUE(NoteCorrection::StretchNote(0, bank.Path(), {48, 72}, Words, Datas));
    EXPECT_EQ(Datas[0], "120:40\t100\t\t\t\t");
    // き has no frequency table.
    EXPECT_FALSE(NoteCorrection::StretchNote(1, bank.Path(), {72, 72}, Words, Datas));
    EXPECT_EQ(Datas[1], "5:5\t\t\t\t\t");
}

TEST(StoreEnvelope, TheEnvItemsTakeTheNewEnvelope) {
    const struct {
        const char* name;
        QString record, env, pre, ovl, stored;
    } cases[] = {
        {"an empty envelope leaves an empty item", "50:10\t1\t2\t3\t4\ttempo=120\\nenv=1 2 3", "", "", "",
         ":\t1\t2\t3\t4\ttempo=120\\n"},
        {"a record without options", "", "1 2 3 4 5 6 7", "20", "10", "20:10\t\t\t\t\tenv=1 2 3 4 5 6 7"},
        {"appended after the options", "\t\t\t\t\ttempo=120", "1 2 3 4 5 6 7", "", "5",
         ":5\t\t\t\t\ttempo=120\\nenv=1 2 3 4 5 6 7"},
        {"every env item", "\t\t\t\t\tenv=1\\nstp=3\\nenv=2", "9 9 9 9 9 9 9", "1", "2",
         "1:2\t\t\t\t\tenv=9 9 9 9 9 9 9\\nstp=3\\nenv=9 9 9 9 9 9 9"},
        {"nothing to remove", "\t\t\t\t\tstp=3", "", "", "", ":\t\t\t\t\tstp=3"},
        {"a TAB typed into a box", "", "1\t2", "2\t0", "", "2 0:\t\t\t\t\tenv=1 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString record = c.record;
        NoteCorrection::StoreEnvelope(record, c.env, c.pre, c.ovl);
        EXPECT_EQ(record, c.stored);
    }
}

}  // namespace
