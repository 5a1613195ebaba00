// The voice bank profile: statistics, loading, the sample player, closing during the scan, the marker.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "../support/DialogUser.h"
#include "../support/FormLayout.h"
#include "../support/WidgetApp.h"
#include "ReadmeMarker.h"
#include "SampleFiles.h"
#include "SharedRandom.h"
#include "Twips.h"
#include "VoiceStatistics.h"
#include "VoicebankTestKit.h"
#include "frmVoiceProperty.h"

namespace {

// Expected statistics lines end in CR LF, because the text returned by VoiceStatistics::Text is
// compared as it is.
const QString kCrLf = "\r\n";

// Writes a one-frame table whose header average is the given value; the statistics read only that
// average, so one frame is enough.
void WriteTable(const QString& sample, double average) {
    FrqHeader header;
    header.frameCount = 1;
    header.averageFreq = average;
    SampleFiles::WriteFrqTable(header, {average, 1}, sample);
}

// Runs a whole scan of the folder at once: the first callback does nothing and the second answers
// false every time.
QString Statistics(const QString& folder) {
    VoiceStatistics::Scan scan;
    return VoiceStatistics::Text(folder, scan, [] {}, [] { return false; });
}

TEST(VoiceStatisticsTest, CountsSizesSharesAndPitch) {
    TempBank empty;
    EXPECT_EQ(Statistics(empty.Path()), "voices : 0" + kCrLf + "size : 0bytes" + kCrLf + "uses : unknown" + kCrLf +
                                            "freq avg : unknown" + kCrLf);
    // Four samples, two of them in a sub-folder and one with an upper-case name, so the count
    // takes in sub-folders and extensions in either case.
    TempBank bank;
    bank.WriteBytes("a.wav", QByteArray(1000, 'x'));
    bank.WriteBytes("B.WAV", QByteArray(234, 'x'));
    bank.WriteBytes("sub/c.wav", {});
    bank.WriteBytes("sub/d.wav", {});
    WriteTable(bank.Path("a.wav"), 200);
    WriteTable(bank.Path("sub/c.wav"), 220);
    WriteTable(bank.Path("sub/d.wav"), 240);
    // Worked numbers: size is 1000 + 234 + 0 + 0 = 1,234 bytes; three of four samples have a
    // table, so uses is 75.0%; freq avg is (200 + 220 + 240) / 3 = 220.0 Hz, shown with its note
    // name A3.
    EXPECT_EQ(Statistics(bank.Path()), "voices : 4" + kCrLf + "size : 1,234bytes" + kCrLf + "uses : 75.0%" + kCrLf +
                                           "freq avg : 220.0 Hz (A3)" + kCrLf);
}

TEST(VoiceStatisticsTest, SizesAbove2GiBAreCounted) {
    TempBank bank;
    for (const char* name : {"a.wav", "b.wav"}) {
        QFile file(bank.Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Each file is 1500 × 1024 × 1024 = 1,572,864,000 bytes, and the two together,
        // 3,145,728,000, exceed a 32-bit signed count, so the total has to be summed in a wider
        // type.
        ASSERT_TRUE(file.resize(1500LL * 1024 * 1024));  // sparse
    }
    EXPECT_TRUE(Statistics(bank.Path()).contains("size : 3,145,728,000bytes"));
    // Grouped puts a comma before every three digits, counted from the right.
    EXPECT_EQ(VoiceStatistics::Grouped(1234567), "1,234,567");
}

class ProfileTest : public ::testing::Test {
protected:
    // Points the marker code at a machine id file inside the temporary folder, so the marker tests
    // never read the real computer's id.
    void SetUp() override {
        ReadmeMarker::SetMachineIdFileForTests(machine.filePath("id"));
        TestFiles::Write(machine.filePath("id"), "computer-one\n");
    }
    // Puts back the default id file, so later tests are not affected.
    void TearDown() override { ReadmeMarker::SetMachineIdFileForTests({}); }

    // Opens the profile dialog on the fixture's bank and runs body on the open form through
    // DialogUser; showButtons picks the layout with OK and Cancel.
    bool Show(const std::function<void(frmVoiceProperty&)>& body, bool showButtons = false, QString name = "passed") {
        const DialogUser<frmVoiceProperty> user(body);
        QString folder = bank.Path();
        return frmVoiceProperty::ShowDialog(folder, name, showButtons, nullptr);
    }

    QTemporaryDir machine;
    PromptScript prompts;
    TempBank bank;
    double nextRandom = 0.6;
    // Every random draw made while the fixture lives returns nextRandom, which fixes which sample
    // the Sample link picks.
    SharedRandom::ScopedSource random{[this] { return nextRandom; }};
};

TEST_F(ProfileTest, LoadShowsNameReadmeHeightAndStatistics) {
    bank.WriteAnsi("character.txt", {"author=me", "web=http://x", "free line: yes"});
    // An empty readme.txt shows as "No file.", and "read me.txt" is not taken for the readme.
    bank.WriteBytes("readme.txt", {});
    bank.WriteAnsi("read me.txt", {"not shown"});
    Show([](frmVoiceProperty& f) {
        // The form height without buttons; the layout with buttons below expects 4875.
        EXPECT_EQ(Twips::Height(f), 4470);
        EXPECT_EQ(FormLayout::CutOffBelow(f), QStringList{}) << "no buttons, none half shown";
        EXPECT_FALSE(f.cmdOK->isVisibleTo(&f));
        EXPECT_TRUE(FormLayout::FitsItsText(*f.Label2)) << "the Sample link shows its whole word";
        EXPECT_EQ(f.txtName->text(), f.Folder.mid(f.Folder.lastIndexOf('/') + 1));
        EXPECT_EQ(f.txtReadme->toPlainText(), "No file.");
        // The statistics field is filled only when the timer handler runs the scan.
        f.Timer1_Timer();
        // The free line (its colon read as a full-width one), the statistics, then author and web.
        EXPECT_EQ(f.txtStatics->toPlainText(),
                  QString::fromUtf16(u"free line\uFF1A yes\n\nvoices : 0\nsize : 0bytes\n"
                                     u"uses : unknown\nfreq avg : unknown\n\n"
                                     u"author : me\nweb : http://x"));
    });
    Show(
        [](frmVoiceProperty& f) {
            EXPECT_EQ(Twips::Height(f), 4875);
            EXPECT_TRUE(f.cmdOK->isVisibleTo(&f));
            EXPECT_TRUE(f.cmdCancel->isVisibleTo(&f));
            EXPECT_EQ(FormLayout::CutOffBelow(f), QStringList{});
        },
        true);
}

TEST_F(ProfileTest, AliasTargetProvidesEverythingButTheMarkerFolder) {
    TempBank target;
    target.WriteAnsi("character.txt", {"name=Target"});
    target.WriteAnsi("readme.txt", {"hello"});
    target.WriteBytes("x.wav", {});
    // The bank's character.txt only names the target folder by alias, so name, readme and sample
    // count all come from the target.
    bank.WriteAnsi("character.txt", {"alias=" + target.Path()});
    bank.WriteAnsi("readme.txt", {"own"});
    Show([](frmVoiceProperty& f) {
        EXPECT_EQ(f.txtName->text(), "Target");
        EXPECT_EQ(f.txtReadme->toPlainText(), "hello\n");
        f.Timer1_Timer();
        EXPECT_TRUE(f.txtStatics->toPlainText().contains("voices : 1"));
    });
    // The read marker is written in the bank that was opened, not in the alias target.
    EXPECT_TRUE(QFile::exists(bank.Path("$read")));
    EXPECT_FALSE(QFile::exists(target.Path("$read")));
}

TEST_F(ProfileTest, SamplePlaysTheNamedSampleElseARandomEntry) {
    RecordingPlayer player;
    for (const char* name : {"a.wav", "b.wav", "c.wav"}) bank.WriteBytes(name, {});
    Show([&](frmVoiceProperty& f) {
        f.Label2_Click();  // nothing found yet: nothing plays
        EXPECT_TRUE(player.calls.isEmpty());
        // Running the scan fills the sample list; with three samples and the fixture's random
        // value 0.6, the expected pick is b.wav.
        f.Timer1_Timer();
        f.Label2_Click();
    });
    // The played path joins the folder and the file name with a backslash.
    EXPECT_EQ(player.calls, QStringList{"sound " + bank.Path() + "\\b.wav"});
    // A sample= line in character.txt names the sample directly, so the click plays it without any
    // scan.
    bank.WriteAnsi("character.txt", {"sample=a.wav"});
    player.calls.clear();
    Show([&](frmVoiceProperty& f) { f.Label2_Click(); });
    EXPECT_EQ(player.calls, QStringList{"sound " + bank.Path() + "\\a.wav"});
    // Neither playback shows a prompt.
    EXPECT_TRUE(prompts.Calls().empty());
}

TEST_F(ProfileTest, ClosingDuringTheScanStopsItAtTheNextEntry) {
    // 200 samples give the scan enough entries for the close to land before it finishes.
    for (int i = 0; i < 200; ++i) bank.WriteBytes(QString("s%1.wav").arg(i, 3, 10, QChar('0')), {});
    int counted = -1;
    Show([&](frmVoiceProperty& f) {
        int seen = 0;
        QObject::connect(f.Timer1, &QTimer::timeout, [] {});
        // Close from inside the scan, as a click while events run would.
        QTimer::singleShot(0, &f, [&] { f.cmdCancel_Click(); });
        // The single-shot close fires once the scan processes events, and the scan stops at its
        // next entry.
        f.Timer1_Timer();
        counted = f.Statistics.counted;
        (void)seen;
    });
    // At least one entry was counted before the close, and not all 200.
    EXPECT_GE(counted, 1);
    EXPECT_LT(counted, 200);
}

TEST_F(ProfileTest, MarkerRecordsThisComputerOnceAndOnlyWithAReadme) {
    // Without a readme, no marker file is written.
    Show([](frmVoiceProperty&) {});
    EXPECT_FALSE(QFile::exists(bank.Path("$read")));  // no readme, no marker
    bank.WriteAnsi("readme.txt", {"read me"});
    EXPECT_TRUE(ReadmeMarker::IsReadmeUnread(bank.Path()));
    Show([](frmVoiceProperty&) {});
    const QByteArray marker = bank.ReadBytes("$read");
    ASSERT_FALSE(marker.isEmpty());
    EXPECT_FALSE(marker.contains("computer-one"));  // a hash, never the id itself
    EXPECT_FALSE(ReadmeMarker::IsReadmeUnread(bank.Path()));
    // The modification time is kept to show that opening the profile again on the same computer
    // leaves the marker unwritten.
    const QFileInfo before(bank.Path("$read"));
    const QDateTime written = before.lastModified();
    Show([](frmVoiceProperty&) {});
    // The bytes and the time are the same, because this computer's line is already there.
    EXPECT_EQ(bank.ReadBytes("$read"), marker);
    EXPECT_EQ(QFileInfo(bank.Path("$read")).lastModified(), written);

    // Another computer: another line, so the readme is unread there.
    TestFiles::Write(machine.filePath("id"), "computer-two\n");
    // Once the id file names another computer, the same marker no longer marks the readme as read.
    EXPECT_TRUE(ReadmeMarker::IsReadmeUnread(bank.Path()));
}

}  // namespace
