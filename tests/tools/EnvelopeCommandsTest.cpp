// The envelope, cross-fade and correction commands on a song model: what they change, what they record
// and what they leave alone.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "../core/FakeWindowHost.h"
#include "../core/TempBank.h"
#include "../support/TestFiles.h"
#include "EnvelopeCommands.h"
#include "NoteConv.h"
#include "NoteMan.h"
#include "OtoSettings.h"
#include "RuntimeError.h"
#include "SampleFiles.h"
#include "SongModel.h"

namespace {

// Converts a UTF-16 literal to a QString for the kana history labels.
QString U(const char16_t* text) { return QString::fromUtf16(text); }

using EnvelopeCommands::Outcome;

// Five sung notes of 120 ms at tempo 125, each overlapping 12.5 ms, a cached render each.
class EnvelopeCommandsTest : public ::testing::Test {
protected:
    // The cache and the work folder are both the temporary directory, and every record holds
    // pre-utterance 30 and overlap 12.5 followed by five empty tab-separated fields.
    void SetUp() override {
        song.CacheDir = dir.path();
        song.TempFolder = dir.path();
        song.Tempo = 125;
        song.Lengs = QList<qint32>(5, 480);
        song.Words = {"a", "i", "u", "e", "o"};
        song.Notes = QList<qint32>(5, 60);
        song.Datas = QStringList(5, "30:12.5\t\t\t\t\t");
        song.NoteCount = 5;
        // One cache file per note, named by its index, so a test can tell from the file names
        // which notes' caches a commit deleted.
        for (int k = 0; k < 5; ++k) TestFiles::Write(dir.filePath(QString("%1_a.wav").arg(k)), "x");
    }
    // Start may be greater than end, and either may pass the last note; the cross-fade cases rely
    // on both.
    void Select(qint32 start, qint32 end) {
        song.SelStart = start;
        song.SelEnd = end;
    }
    QStringList Caches() const { return QDir(dir.path()).entryList({"*.wav"}, QDir::Files); }
    QString Env(int i) const { return NoteMan::GetNoteOption(song.Datas[i], "env"); }

    QTemporaryDir dir;
    FakeWindowHost host;
    // Members are built in declaration order, so dir and host exist before song is built on host,
    // and song is destroyed first.
    SongModel song{host};
};

TEST_F(EnvelopeCommandsTest, CrossFadesCoverThePairsEndingInTheSelection) {
    const struct {
        const char* name;
        qint32 start, end;
        QList<qint32> changed;
    } cases[] = {
        {"one note k > 0", 2, 2, {1, 2}},
        {"starting at note 0", 0, 1, {0, 1}},
        {"note 0 alone", 0, 0, {}},
        {"reversed, past the end", 9, 3, {2, 3, 4}},
        {"the caret after the last note", 5, 5, {}},
    };
    // The command changes notes k-1 and k for each note k of the selection that has a previous
    // note. For 2..2 that is notes 1 and 2. For 0..0 note 0 has no previous note, so nothing
    // changes. For 9..3 the range is taken as 3 to 4, giving the pairs (2,3) and (3,4), and the
    // caret at 5 has no note.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Select(c.start, c.end);
        EXPECT_EQ(EnvelopeCommands::CrossFadeEnvelope(song).changed, c.changed);
    }
}

TEST_F(EnvelopeCommandsTest, ACrossFadeIsOneStepThatUndoesWhole) {
    const QStringList before = song.Datas;
    Select(1, 2);
    const Outcome outcome = EnvelopeCommands::CrossFadeEnvelope(song);
    // With the first flag true, here and in CorrectParams, the changed notes' caches are deleted;
    // ResetEnvelope passes false and every cache stays.
    ASSERT_TRUE(EnvelopeCommands::Commit(song, outcome, U(u"クロスフェードのエンベロープ"), true, true));
    // Note 1 is changed by both of its pairs.
    EXPECT_EQ(Env(0), "0 5 12.5 0 100 100 0");
    EXPECT_EQ(Env(1), "0 12.5 12.5 0 100 100 0");
    EXPECT_EQ(Env(2), "0 12.5 35 0 100 100 0");
    // All three changed notes go into one history step, with one PROP entry each.
    EXPECT_EQ(song.History.Count(), 1);
    EXPECT_EQ(song.History.UndoText(0).count("PROP\t"), 3);
    // The caches of notes 0 to 2, the changed ones, are gone; 3 and 4 remain.
    EXPECT_EQ(Caches(), QStringList({"3_a.wav", "4_a.wav"}));
    EXPECT_TRUE(song.Modified);
    EXPECT_EQ(host.redraws, 1);

    // Commit returns false for an outcome that changes nothing, and then adds no history step.
    EXPECT_FALSE(
        EnvelopeCommands::Commit(song, EnvelopeCommands::CrossFadeEnvelope(song), "again", true, true))
        << "a second run changes nothing";
    EXPECT_EQ(song.History.Count(), 1);
    // A single Undo restores all three records.
    song.Undo();
    EXPECT_EQ(song.Datas, before);
}

TEST_F(EnvelopeCommandsTest, AResetRemovesOnlyEnvelopesThatAreThere) {
    Select(0, 4);
    // No record from SetUp has an env option, so nothing is removed.
    EXPECT_FALSE(EnvelopeCommands::ResetEnvelope(song).Changed());
    song.Datas[0] = "30:12.5";  // padded by any rewrite, yet without an envelope
    EXPECT_FALSE(EnvelopeCommands::ResetEnvelope(song).Changed());
    // The "\\n" is a literal backslash and n that separates the options in the last field; the
    // reset drops env and its separator and keeps tempo.
    song.Datas[3] = "30:12.5\t\t\t\t\ttempo=125\\nenv=1 2 3 4 5 6 7";
    const Outcome outcome = EnvelopeCommands::ResetEnvelope(song);
    EXPECT_EQ(outcome.changed, QList<qint32>{3});
    EXPECT_EQ(outcome.Datas[3], "30:12.5\t\t\t\t\ttempo=125");
    ASSERT_TRUE(EnvelopeCommands::Commit(song, outcome, U(u"エンベロープのリセット"), false, true));
    EXPECT_EQ(Caches().size(), 5);
}

TEST_F(EnvelopeCommandsTest, ATempoOptionHoldsForItsNoteAndTheNotesAfterIt) {
    // Each overlap reaches past the note's end, so it is cut to pre-utterance + length.
    song.Datas = QStringList(5, "10:200\t\t\t\t\tenv=0 5 35 0 100 100 0");
    // Note 2's tempo=250 halves its length to 60 ms, giving 10 + 60 = 70, and note 3 keeps that
    // tempo.
    song.Datas[2] += "\\ntempo=250";
    Select(1, 3);
    const Outcome outcome = EnvelopeCommands::CorrectParams(song);
    EXPECT_EQ(outcome.changed, QList<qint32>({1, 2, 3}));
    EXPECT_TRUE(outcome.Datas[1].startsWith("10:130\t"));
    EXPECT_TRUE(outcome.Datas[2].startsWith("10:70\t"));
    EXPECT_TRUE(outcome.Datas[3].startsWith("10:70\t"));
    ASSERT_TRUE(EnvelopeCommands::Commit(song, outcome, U(u"パラメータの補正"), true, false));
    // Notes 1 to 3 changed, so only the caches of notes 0 and 4 remain.
    EXPECT_EQ(Caches(), QStringList({"0_a.wav", "4_a.wav"}));
}

TEST_F(EnvelopeCommandsTest, AFailingCorrectionLeavesTheSongAsItWas) {
    // Both a zero tempo and an overflowing one must throw, and song.Datas must still equal its
    // copy taken before the call.
    for (const char* option : {"tempo=0", "tempo=1e300"}) {
        SCOPED_TRACE(option);
        song.Datas = QStringList(5, "10:200\t\t\t\t\t");
        song.Datas[3] += option;
        const QStringList before = song.Datas;
        Select(1, 4);
        EXPECT_THROW(EnvelopeCommands::CorrectParams(song), RuntimeError);
        EXPECT_EQ(song.Datas, before);
    }
}

TEST_F(EnvelopeCommandsTest, TheStretchSkipsSamplesWithoutAFrequencyTable) {
    TempBank bank;
    // Both samples give pre-utterance 60 and overlap 20.
    bank.WriteAnsi("oto.ini", {"a.wav=a,0,0,0,60,20", "i.wav=i,0,0,0,60,20"});
    OtoSettings::LoadOtoIni(bank.Path());
    OtoSettings::LoadPrefixMap(bank.Path());
    song.VoiceDir = bank.Path();
    Select(0, 1);
    // Neither sample has a frequency table yet, so both notes are skipped.
    EXPECT_FALSE(EnvelopeCommands::ForStretch(song).Changed());
    FrqHeader header;
    // The table's average frequency is that of note 48, twelve semitones below the sung note 60.
    header.averageFreq = NoteConv::NoteNumberToFreq(48);
    header.frameCount = 1;
    ASSERT_TRUE(SampleFiles::WriteFrqTable(header, {130.8, 1000}, bank.Path("i.wav")));
    const Outcome outcome = EnvelopeCommands::ForStretch(song);
    EXPECT_EQ(outcome.changed, QList<qint32>{1});
    // Only note 1, whose sample now has a table, changes; its bank values 60 and 20 are halved to
    // 30 and 10.
    EXPECT_EQ(outcome.Datas[1], "30:10\t\t\t\t\t");
    // Clears the bank loaded above so later tests do not see it.
    OtoSettings::ResetVoiceIndex();
}

// The envelope dialog sees the note's texts and the banks' values, and what it confirms is stored.
TEST_F(EnvelopeCommandsTest, TheEnvelopeDialogEditsTheOneSelectedNote) {
    TempBank bank;
    bank.WriteAnsi("oto.ini", {"a.wav=a,0,0,0,60,20"});
    OtoSettings::LoadOtoIni(bank.Path());
    OtoSettings::LoadPrefixMap(bank.Path());
    // The pre-utterance text is "20.50" and the overlap text is empty.
    song.Datas[0] = "20.50:\t\t\t\t\ttempo=125\\nenv=1 2 3 4 5 6 7";
    song.Datas[1] = "44:22\t\t\t\t\t";
    Select(0, 0);
    int shown = 0;
    // The callback receives the note's tempo, length, envelope, pre-utterance and overlap texts,
    // then the bank's values and the next note's values. It changes the texts through its
    // references and returns true to confirm.
    const Outcome outcome = EnvelopeCommands::EditEnvelope(
        song, [&](float& Tempo, qint32& Length, QString& env, QString& pre, QString& ovl, float& pre0,
                  float& ovl0, float& pre1, float& ovl1) {
            ++shown;
            EXPECT_EQ(Tempo, 125.0f);
            EXPECT_EQ(Length, 480);
            EXPECT_EQ(env, "1 2 3 4 5 6 7");
            // The shown pre-utterance is "20.5", with the trailing zero of "20.50" dropped.
            EXPECT_EQ(pre, "20.5");
            EXPECT_EQ(ovl, "");
            EXPECT_EQ(std::pair(pre0, ovl0), std::pair(60.0f, 20.0f));
            // The next note's values come from note 1's record "44:22", not from the bank.
            EXPECT_EQ(std::pair(pre1, ovl1), std::pair(44.0f, 22.0f));
            env = "";
            ovl = "8";
            return QVariant(true);
        });
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(outcome.changed, QList<qint32>{0});
    // Clearing env drops the option but keeps the trailing separator after tempo, and the record
    // now carries the normalised pre-utterance and the new overlap.
    EXPECT_EQ(outcome.Datas[0], "20.5:8\t\t\t\t\ttempo=125\\n");
    OtoSettings::ResetVoiceIndex();
}

TEST_F(EnvelopeCommandsTest, TheEnvelopeDialogChangesNothingUnlessConfirmedOnOneNote) {
    // Each callback counts its calls in shown, sets an envelope and returns the given answer, so
    // any change it caused would show in Changed().
    const auto answering = [&](QVariant answer, int* shown) {
        return [answer, shown](float&, qint32&, QString& env, QString&, QString&, float&, float&, float&,
                               float&) {
            ++*shown;
            env = "1 1 1 1 1 1 1";
            return answer;
        };
    };
    const struct {
        const char* name;
        qint32 start, end;
        QVariant answer;
        int shown;
    } cases[] = {
        {"two notes selected", 1, 2, true, 0},
        {"the caret after the last note", 5, 5, true, 0},
        {"cancelled", 1, 1, false, 1},
        {"not shown for a zero length", 1, 1, QVariant(), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Select(c.start, c.end);
        int shown = 0;
        // With two notes or the caret past the last note the dialog is never shown; a false answer
        // or an empty QVariant shows it once and changes nothing.
        EXPECT_FALSE(EnvelopeCommands::EditEnvelope(song, answering(c.answer, &shown)).Changed());
        EXPECT_EQ(shown, c.shown);
    }
}

}  // namespace
