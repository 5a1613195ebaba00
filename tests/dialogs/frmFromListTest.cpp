// The sound list: its items, the note estimate of a frequency table, clicks and double clicks, and the
// chunked fill.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>
#include <vector>

#include "../support/EventWait.h"
#include "../support/TestFiles.h"
#include "../support/WidgetApp.h"
#include "ErrorTrap.h"
#include "OtoSettings.h"
#include "SampleFiles.h"
#include "SoundListOwner.h"
#include "SoundListRules.h"
#include "TextFile.h"
#include "frmFromList.h"

namespace {

// One recorded InsertTonePub call, with the word, note, length and replace flag it received. The
// defaulted == lets EXPECT_EQ compare whole vectors of them.
struct Insertion {
    QString word;
    qint32 note;
    qint32 leng;
    bool rep;
    bool operator==(const Insertion&) const = default;
};

// gtest finds this function by argument-dependent lookup. It prints an Insertion as {word, note,
// leng, rep} in failure messages instead of as raw bytes.
void PrintTo(const Insertion& i, std::ostream* out) {
    *out << '{' << i.word.toStdString() << ", " << i.note << ", " << i.leng << ", " << i.rep << '}';
}

// Stands in for the window that uses the list. It hands out a parent widget and a tempo text that
// each case sets. It records every insertion in a vector instead of placing a note, so tests can
// compare what a double click would insert.
class FakeOwner : public SoundListOwner {
public:
    QWidget* OwnerWidget() override { return &window; }
    QString TempoBoxText() const override { return tempo; }
    // The word arrives by non-const reference; the fake stores a copy of it with the other
    // arguments.
    void InsertTonePub(QString& word, qint32 note, qint32 leng, bool Rep) override {
        inserted.push_back({word, note, leng, Rep});
    }

    QWidget window;
    // The tempo text the list reads. Cases replace it to drive the tempo rules through the dialog.
    QString tempo = QStringLiteral("120.00");
    std::vector<Insertion> inserted;
};

// A table whose average frequency is avg, with frames frames.
void WriteTable(const QString& sample, double avg, qint32 frames) {
    FrqHeader header;
    std::copy_n("FREQ0003", 8, header.magic);
    header.samplesPerFrame = 256;
    header.averageFreq = avg;
    header.frameCount = frames;
    // The size is widened to qsizetype before doubling, so the product is computed in that type.
    ASSERT_TRUE(SampleFiles::WriteFrqTable(header, QList<double>(qsizetype(frames) * 2, avg), sample));
}

class SoundListTest : public testing::Test {
protected:
    // Creates an empty bank folder with an empty sub folder. It swaps the static PlaySample for a
    // recorder, so a click lists the path instead of playing it. It routes error messages into
    // errors, which TearDown checks.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        bank = dir.filePath("bank");
        QDir().mkpath(bank + "/sub");
        // PlaySample is static and shared by every test, so the former player is kept here and
        // restored in TearDown.
        formerPlayer = frmFromList::PlaySample;
        frmFromList::PlaySample = [this](const QString& path) { played.append(path); };
        ErrorTrap::SetMessageSink([this](const QString& text, const QString&) { errors.append(text); });
    }
    // An open list is closed and its deletion settled first, so it is gone before the player and
    // the message sink are put back.
    void TearDown() override {
        if (frmFromList* list = frmFromList::Current()) list->close();
        Settle();
        frmFromList::PlaySample = formerPlayer;
        ErrorTrap::SetMessageSink({});
        OtoSettings::ResetVoiceIndex();
        // Any message caught during the test fails it, with all messages joined one per line.
        EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    }
    // Runs what is queued, the deferred deletion of a closed list included.
    static void Settle() {
        QCoreApplication::processEvents();
        // processEvents alone leaves deleteLater requests waiting. Sending the DeferredDelete
        // events destroys a closed list, which the QPointer checks below depend on.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // ShowDialog returns an empty string when the list opens, and the window is then reached
    // through Current. The list is returned unfilled; the fill starts with Timer1_Timer.
    frmFromList& Open(const QString& folder) {
        QString path = folder;
        qint32 toneNum = 0;
        EXPECT_TRUE(frmFromList::ShowDialog(path, owner, toneNum).isEmpty());
        frmFromList* list = frmFromList::Current();
        EXPECT_NE(list, nullptr);
        return *list;
    }
    // Opens the list and lets it fill completely.
    frmFromList& OpenFilled(const QString& folder) {
        frmFromList& list = Open(folder);
        // The timer handler is called directly to start the fill without waiting for the timer to
        // fire.
        list.Timer1_Timer();
        EXPECT_TRUE(FillEnds(list)) << "the fill never ended";
        return list;
    }
    static bool FillEnds(const frmFromList& list) {
        // Later chunks run from the event loop, so this waits until Filling turns false and
        // reports whether it did.
        return EventWait::Until([&] { return !list.Filling(); });
    }
    static QStringList Items(const frmFromList& list) {
        QStringList items;
        for (int i = 0; i < list.List1->count(); ++i) items << list.List1->item(i)->text();
        return items;
    }
    static void Pick(frmFromList& list, const QString& item) {
        // Exactly one item must match the text exactly; a missing or duplicated item stops the
        // test.
        const QList<QListWidgetItem*> found = list.List1->findItems(item, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << item.toStdString();
        list.List1->setCurrentItem(found[0]);
    }
    // Writes a one-byte file holding "x". As the chunk test shows, such a sample lists and
    // estimates as note 36, length 0.
    void Touch(const QString& name) { TestFiles::Write(bank + "/" + name, "x"); }

    QTemporaryDir dir;
    QString bank;
    FakeOwner owner;
    QStringList played;
    QStringList errors;
    std::function<void(const QString&)> formerPlayer;
};

TEST_F(SoundListTest, ItemsAreAliasesAndAnItemFindsItsSample) {
    TextFile::WriteAnsiLines(bank + "/oto.ini",
                             {QStringLiteral("ka.wav=か,10,20,-30,5,2"), "bare.wav=,1,2,3,4,5"});
    TextFile::WriteAnsiLines(bank + "/sub/oto.ini", {QStringLiteral("sa.wav=さ,0,0,0,0,0")});
    // One call reads both oto.ini files, so the entry in sub is found under "sub\\sa.wav" with a
    // backslash separator.
    OtoSettings::LoadOtoIni(bank);
    const struct {
        const char* file;
        const char* item;
        const char* sample;
    } cases[] = {
        {"ka.wav", "か", "ka.wav"},
        {"sub\\sa.wav", "さ", "sub\\sa.wav"},
        {"bare.wav", "bare", "bare.wav"},          // an entry without an alias shows the file's name
        {"none.wav", "none", "none.wav"},          // no entry: the name, played as ".wav"
        {"song.aiff", "song", "song.wav"},         // no entry: an AIFF's item is looked for as ".wav"
        {"LOUD.WAV", "LOUD.WAV", "LOUD.WAV.wav"},  // only the exact extension is removed
    };
    // Each case goes from file to item and from that item back to a sample, so the round trip is
    // checked as well as each direction.
    for (const auto& c : cases) {
        const QString item = SoundListRules::ItemOfFile(QString::fromUtf8(c.file));
        EXPECT_EQ(item, QString::fromUtf8(c.item)) << c.file;
        EXPECT_EQ(SoundListRules::SampleOfItem(item), QString::fromUtf8(c.sample)) << c.file;
    }
}

TEST_F(SoundListTest, TheEstimateComesFromTheTablesHeader) {
    // All four tables have 441 frames and differ only in average and extension. missing.wav has no
    // table at all.
    WriteTable(bank + "/a4.wav", 440, 441);
    WriteTable(bank + "/low.wav", 20, 441);
    WriteTable(bank + "/silent.wav", 0, 441);
    WriteTable(bank + "/voice.aiff", 440, 441);
    const struct {
        const char* sample;
        float tempo;
        SoundListRules::NoteEstimate expected;
    } cases[] = {
        {"a4.wav", 120, {45, 9830}},  // 441 frames of 256 samples: 2.56 s, 5.12 beats
        {"a4.wav", 60, {45, 4915}},
        {"low.wav", 120, {36, 9830}},  // a note below C1 falls back, the length stays
        {"silent.wav", 120, {36, 0}},
        {"missing.wav", 120, {36, 0}},
        {"voice.aiff", 120, {36, 0}},  // only a ".wav" sample's table is read
    };
    // Halving the tempo halves the length. Going by the expected values, both match beats × 1920
    // with the fraction dropped: 5.12 × 1920 = 9830.4 gives 9830, and 2.56 × 1920 = 4915.2 gives
    // 4915.
    for (const auto& c : cases) {
        EXPECT_EQ(SoundListRules::EstimateNote(bank + "\\" + c.sample, c.tempo), c.expected)
            << c.sample << " " << c.tempo;
    }
    const struct {
        const char* text;
        float tempo;
    } tempos[] = {{"0", 120}, {"", 120}, {"abc", 120}, {"96", 96}, {"140.50", 140.5f}};
    // A tempo text that reads as zero, is empty or is not a number gives 120. Other texts give
    // their value with the fraction kept, so "140.50" gives 140.5.
    for (const auto& t : tempos) EXPECT_EQ(SoundListRules::EstimateTempo(t.text), t.tempo) << t.text;
}

TEST_F(SoundListTest, AnEmptyFolderGivesAnEmptyList) {
    // The sub folder holds no samples, yet the list still opens, shows itself and carries its
    // title.
    frmFromList& list = OpenFilled(bank + "/sub");
    EXPECT_EQ(list.List1->count(), 0);
    EXPECT_EQ(list.windowTitle(), QStringLiteral("リストから挿入"));
    EXPECT_TRUE(list.isVisible());
}

TEST_F(SoundListTest, AClickPlaysAndADoubleClickInsertsTheItemsSample) {
    // The bank holds three samples. ka.wav and ai.aiff have aliases; plain.wav has none and its
    // table averages 0. oto.ini itself never becomes an item.
    TextFile::WriteAnsiLines(
        bank + "/oto.ini", {QStringLiteral("ka.wav=か,0,0,0,0,0"), QStringLiteral("ai.aiff=あい,0,0,0,0,0")});
    OtoSettings::LoadOtoIni(bank);
    for (const char* name : {"ka.wav", "ai.aiff", "plain.wav"}) Touch(name);
    WriteTable(bank + "/ka.wav", 440, 441);
    WriteTable(bank + "/plain.wav", 0, 441);
    const struct {
        const char* item;
        const char* tempo;
        bool silent;
        bool replace;
        const char* played;  // nullptr: nothing
        Insertion inserted;
    } cases[] = {
        {"か", "120.00", false, false, "ka.wav", {"か", 45, 9830, false}},
        {"か", "0", true, true, nullptr, {"か", 45, 9830, true}},  // a tempo reading 0 estimates at 120
        {"か", "60", false, false, "ka.wav", {"か", 45, 4915, false}},
        {"plain", "120", false, false, "plain.wav", {"plain", 36, 0, false}},
        {"あい", "120", false, false, "ai.aiff", {"あい", 36, 0, false}},
    };
    // Each case sets its own tempo text and switches, then clicks and double-clicks one item. With
    // chkSilent checked nothing is played, while the insertion still happens with the replace flag
    // taken from chkReplace.
    for (const auto& c : cases) {
        played.clear();
        owner.inserted.clear();
        owner.tempo = c.tempo;
        // The list left open by the previous case is reused by ShowDialog (the reopening test
        // checks this) and filled again.
        frmFromList& list = OpenFilled(bank);
        ASSERT_EQ(list.List1->count(), 3);
        list.chkSilent->setChecked(c.silent);
        list.chkReplace->setChecked(c.replace);
        Pick(list, QString::fromUtf8(c.item));
        list.List1_Click();
        list.List1_DblClick();
        // The played path is the bank folder, a backslash and the sample's file name. For あい that
        // file is ai.aiff, although its estimate is 36, 0 because only ".wav" tables are read.
        EXPECT_EQ(played, c.played ? QStringList{bank + "\\" + c.played} : QStringList()) << c.item;
        EXPECT_EQ(owner.inserted, std::vector<Insertion>{c.inserted}) << c.item;
        // After the double click, LastItem holds the text of the item that was used.
        EXPECT_EQ(list.LastItem, QString::fromUtf8(c.item));
    }
}

TEST_F(SoundListTest, WithoutASelectionClicksDoNothing) {
    Touch("ka.wav");
    frmFromList& list = OpenFilled(bank);
    // With no current item, neither handler plays nor inserts anything.
    list.List1->setCurrentItem(nullptr);
    list.List1_Click();
    list.List1_DblClick();
    EXPECT_TRUE(played.isEmpty());
    EXPECT_TRUE(owner.inserted.empty());
}

TEST_F(SoundListTest, TheFillRunsInChunksThatAClickCanInterrupt) {
    // 450 samples named s000 to s449 make the fill take more than one chunk. The first
    // Timer1_Timer lists some of them but not all.
    for (int i = 0; i < 450; ++i) Touch(QStringLiteral("s%1.wav").arg(i, 3, 10, QLatin1Char('0')));
    frmFromList& list = Open(bank);
    list.Timer1_Timer();
    ASSERT_TRUE(list.Filling());
    const int first = list.List1->count();
    ASSERT_GT(first, 0);
    ASSERT_LT(first, 450);
    // What is listed already can be played and inserted while the rest is still to come.
    Pick(list, "s000");
    list.List1_Click();
    list.List1_DblClick();
    EXPECT_EQ(played, QStringList{bank + "\\s000.wav"});
    // s000 is a one-byte "x" file, so it estimates as note 36, length 0.
    EXPECT_EQ(owner.inserted, (std::vector<Insertion>{{"s000", 36, 0, false}}));
    ASSERT_TRUE(FillEnds(list)) << "the fill never ended";
    EXPECT_EQ(list.List1->count(), 450);
}

TEST_F(SoundListTest, ClosingOrOpeningAgainStopsTheFillInProgress) {
    for (int i = 0; i < 450; ++i) Touch(QStringLiteral("s%1.wav").arg(i, 3, 10, QLatin1Char('0')));
    Touch("sub/only.wav");
    QDir().mkpath(dir.filePath("other"));
    TestFiles::Write(dir.filePath("other/o1.wav"), "x");

    // A second opening lists its own folder; chunks of the first fill add nothing to it.
    frmFromList& list = Open(bank);
    // A fill of the bank is started and left in progress before the second opening.
    list.Timer1_Timer();
    ASSERT_TRUE(list.Filling());
    frmFromList& again = OpenFilled(dir.filePath("other"));
    // The second opening reuses the same window rather than creating a new one.
    EXPECT_EQ(&again, &list);
    // Twenty rounds of the event loop give any leftover chunk of the first fill the chance to run.
    // The list must still hold only o1.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(Items(list), QStringList{"o1"});

    // Closing part way stops it before the next item; the close box drops the window.
    QPointer<frmFromList> closing = &Open(bank);
    closing->Timer1_Timer();
    const int listed = closing->List1->count();
    // 451 counts the 450 top-level samples plus sub/only.wav, since files in sub folders are
    // listed too.
    ASSERT_LT(listed, 451);
    // Closing sets StopFill, ends Filling, clears Current and adds no further item. The window
    // itself lasts until Settle runs its deferred deletion.
    closing->close();
    EXPECT_TRUE(closing->StopFill);
    EXPECT_FALSE(closing->Filling());
    EXPECT_EQ(frmFromList::Current(), nullptr);
    EXPECT_EQ(closing->List1->count(), listed);
    Settle();
    EXPECT_TRUE(closing.isNull());
}

TEST_F(SoundListTest, CloseAndEscapeDropTheOwner) {
    Touch("ka.wav");
    // The Cancel button and reject, the Escape path, are each checked on a freshly filled list.
    for (bool escape : {false, true}) {
        QPointer<frmFromList> list = &OpenFilled(bank);
        // LastItem is set by hand so that its clearing on close can be seen.
        list->LastItem = "ka";
        if (escape) {
            list->reject();
        } else {
            list->CancelButton->click();
        }
        EXPECT_TRUE(list->LastItem.isEmpty());
        EXPECT_EQ(list->OwnerWindow, nullptr);
        EXPECT_EQ(frmFromList::Current(), nullptr);
        Settle();
        EXPECT_TRUE(list.isNull());
    }
}

}  // namespace
