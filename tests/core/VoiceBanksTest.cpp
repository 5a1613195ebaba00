// The voice bank list and profile (character.txt) reading.
#include <gtest/gtest.h>

#include "GlobalSettings.h"
#include "TempBank.h"
#include "VoiceBanks.h"

using namespace VoiceBanks;

namespace {

// Holds every output of ReadCharacterTxt so a case can check them all together; folder goes in and
// comes out, since an alias replaces it.
struct ProfileRead {
    QString folder, name, image, sample, author, web, other;
};

// Name and image start as "stale" to show that the reader clears them. Sample and other start with
// the caller's values: sample is kept when no line sets it, and other is appended to. Author and
// web start empty.
ProfileRead Read(const QString& folder, const QString& sample = {}, const QString& other = {}) {
    ProfileRead p{folder, "stale", "stale", sample, {}, {}, other};
    ReadCharacterTxt(p.folder, p.name, p.image, p.sample, p.author, p.web, p.other);
    return p;
}

// Old-form lines are a key followed by an ASCII or full-width colon; key=value lines take
// precedence over them.
TEST(ReadCharacterTxt, KeyValueAndOldFormLines) {
    struct Case {
        const char* title;
        QStringList lines;
        QString name, image, sample, other;
    };
    // In the "old form only while empty" case, the old name line is skipped because name= already
    // filled it, and the second image line because the first one did. Sample is the exception: the
    // later line replaces both the seeded "kept" and s.wav. Unknown old-form lines are appended to
    // other with CR LF, while lines without a colon, blank lines and unknown key=value lines such
    // as x=y are dropped.
    const Case cases[] = {
        {"key=value",
         {"name=Aoi", "image=aoi.bmp", "sample=a.wav", "author=me", "web=http://x/?a=1&b=2", "x=y"},
         "Aoi",
         "aoi.bmp",
         "a.wav",
         ""},
        {"later name= wins", {"名前：旧", "name=新"}, "新", "", "", ""},
        {"a value ends at a second =", {"name=a=b", "image=x.bmp=y"}, "a", "x.bmp", "", ""},
        {"old form only while empty",
         {"name=新", "名前：旧", "画像:one.bmp", "イメージ：two.bmp"},
         "新",
         "one.bmp",
         "",
         ""},
        {"old form sample and other text",
         {"サンプル:s.wav", "声質：明るい", "no colon here", "", "サンプル：t.wav"},
         "",
         "",
         "t.wav",
         "声質：明るい\r\n"},
    };
    for (const Case& c : cases) {
        TempBank bank;
        bank.WriteAnsi("character.txt", c.lines);
        // "kept" and "before\r\n" are seeded so that each case checks the sample fallback and the
        // appending to other.
        const ProfileRead p = Read(bank.Path(), "kept", "before\r\n");
        EXPECT_EQ(p.folder, bank.Path()) << c.title;
        EXPECT_EQ(p.name, c.name) << c.title;
        EXPECT_EQ(p.image, c.image) << c.title;
        EXPECT_EQ(p.sample, c.sample.isEmpty() ? "kept" : c.sample) << c.title;
        EXPECT_EQ(p.other, "before\r\n" + c.other) << c.title;
    }
    // Author and web are checked separately, as the cases above do not compare them.
    TempBank bank;
    bank.WriteAnsi("character.txt", {"author=me", "web=http://x/?a=1&b=2"});
    const ProfileRead p = Read(bank.Path());
    EXPECT_EQ(p.author, "me");
    EXPECT_EQ(p.web, "http://x/?a");  // a value ends at its own "=", as every reader of the file cuts it
}

// charactar.txt and an upper-case CHARACTOR.TXT are also found, but character.txt wins where both
// exist, as in folder c. An empty folder and a missing one both leave the name empty, which clears
// the stale seed.
TEST(ReadCharacterTxt, OtherSpellingsAndMissingProfile) {
    TempBank bank;
    bank.WriteAnsi("a/charactar.txt", {"name=A"});
    bank.WriteAnsi("b/CHARACTOR.TXT", {"name=B"});
    bank.WriteAnsi("c/charactar.txt", {"name=wrong"});
    bank.WriteAnsi("c/character.txt", {"name=C"});
    bank.MakeFolder("d");
    const std::pair<QString, QString> cases[] = {
        {"a", "A"}, {"b", "B"}, {"c", "C"}, {"d", ""}, {"missing", ""}};
    for (const auto& [folder, name] : cases)
        EXPECT_EQ(Read(bank.Path(folder)).name, name) << folder.toStdString();
}

// Following an alias replaces the folder with the alias text as written. Name and image are read
// again there, author is kept from the first file, and other collects the lines of both files in
// order.
TEST(ReadCharacterTxt, FollowsAliasesAndStopsWhereAChainComesBack) {
    TempBank bank;
    const QString root = bank.Path();
    bank.WriteAnsi("from/character.txt",
                   {"name=From", "image=f.bmp", "author=A", "説明：一", "alias=" + root + "\\to"});
    bank.WriteAnsi("to/character.txt", {"name=To", "web=w", "説明：二"});
    const ProfileRead followed = Read(bank.Path("from"));
    EXPECT_EQ(followed.folder, root + "\\to");
    EXPECT_EQ(followed.name, "To");
    EXPECT_EQ(followed.image, "");    // read anew in the aliased folder
    EXPECT_EQ(followed.author, "A");  // kept where the alias does not set it
    EXPECT_EQ(followed.web, "w");
    EXPECT_EQ(followed.other, "説明：一\r\n説明：二\r\n");

    // A -> B -> a (another spelling of A) would go round for ever.
    bank.WriteAnsi("A/character.txt", {"name=A", "alias=" + root + "\\B"});
    bank.WriteAnsi("B/character.txt", {"name=B", "alias=" + root + "/a/"});
    bank.WriteAnsi("self/character.txt", {"name=S", "alias=" + root + "/self"});
    // The chain A, B, a is cut where it would come back to A under a different case with a
    // trailing slash, leaving B's folder and name. An alias to its own folder stops at once with
    // name S.
    const ProfileRead loop = Read(bank.Path("A"));
    EXPECT_EQ(loop.folder, root + "\\B");
    EXPECT_EQ(loop.name, "B");
    EXPECT_EQ(Read(bank.Path("self")).name, "S");
}

// An alias holding a NUL names no folder: the system would take its part before the NUL for the whole, and
// read the file there as the profile (a large one whole, at every start).
TEST(ReadCharacterTxt, AnAliasHoldingANulReadsNoFile) {
    TempBank bank;
    bank.WriteAnsi("to/character.txt", {"name=To", "web=w", "説明：二"});
    // Both a file path and a folder path are tried before the NUL, since either could be opened if
    // the text were cut there.
    for (const QString& named : {bank.Path("to/character.txt"), bank.Path("to")}) {
        const QByteArray alias = named.toUtf8() + '\0' + "\\character.txt";
        bank.WriteBytes("from/character.txt",
                        Codepage::ToAnsi("name=From\r\n説明：一\r\nalias=") + alias + "\r\n");
        const ProfileRead p = Read(bank.Path("from"));
        // The folder takes the alias text with its NUL, but nothing is read from it: name and web
        // stay empty and only the first file's other line remains.
        EXPECT_EQ(p.folder, QString::fromUtf8(alias)) << named.toStdString();
        EXPECT_EQ(p.name, "") << named.toStdString();
        EXPECT_EQ(p.web, "") << named.toStdString();
        EXPECT_EQ(p.other, "説明：一\r\n") << named.toStdString();
    }
}

// Builds a root with one folder of each kind, plus two banks elsewhere for OtoList. The global
// settings are saved and restored because VoiceRoot and OtoList are shared by every test.
class ScanTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = GlobalSettings::App();
        bank_.WriteBytes("root/plain/a.wav", "x");
        bank_.WriteAnsi("root/named/character.txt",
                        {"name=名前付き", "image=i.bmp", "sample=s.wav", "author=au", "web=we"});
        // The scan below does not list a folder with only charactar.txt, a folder with only an
        // .aiff, or a loose .wav at the root; it does list a folder holding a .wav.
        bank_.WriteAnsi("root/charactar only/charactar.txt", {"name=hidden"});
        bank_.WriteBytes("root/aiff only/a.aiff", "x");
        bank_.WriteBytes("root/file.wav", "x");
        bank_.WriteAnsi("elsewhere/reg/character.txt", {"author=r"});
        // Registered through OtoList, this bank is listed under the profile its alias reaches.
        bank_.WriteAnsi("elsewhere/aliased/character.txt", {"alias=" + bank_.Path("root/named")});
        GlobalSettings::App().VoiceRoot = bank_.Path("root");
    }
    void TearDown() override { GlobalSettings::App() = saved_; }

    TempBank bank_;
    AppSettings saved_;
};

// Each entry is name, folder, image, sample, author and web joined by tabs. Root banks use the
// root joined with a backslash, and a folder without a profile name is named after itself.
TEST_F(ScanTest, ListsRootBanksThenRegisteredOnes) {
    const QString root = bank_.Path("root") + "\\", other = bank_.Path("elsewhere");
    // The empty entry adds nothing, and the same folder given with the other separator is listed
    // twice. An entry with no name takes its folder's name, and the aliased entry shows the name
    // and folder it reaches rather than the registered name. 登録 stays because that profile has no
    // name.
    GlobalSettings::App().OtoList = {"", "登録\t" + other + "/reg", "\t" + other + "\\reg",
                                     "別名\t" + other + "/aliased"};
    EXPECT_EQ(ScanVoiceBanks(), 5);
    EXPECT_EQ(VoiceList(), (QStringList{
                               "名前付き\t" + root + "named\ti.bmp\ts.wav\tau\twe",
                               "plain\t" + root + "plain\t\t\t\t",
                               "登録\t" + other + "/reg\t\t\tr\t",
                               "reg\t" + other + "\\reg\t\t\tr\t",
                               "名前付き\t" + bank_.Path("root/named") + "\ti.bmp\ts.wav\tau\twe",
                           }));
}

// A root that does not exist adds nothing, but the registered entries are still listed.
TEST_F(ScanTest, MissingRootLeavesTheRegisteredBanks) {
    GlobalSettings::App().VoiceRoot = bank_.Path("nowhere");
    GlobalSettings::App().OtoList = {"登録\t" + bank_.Path("elsewhere") + "/reg"};
    EXPECT_EQ(ScanVoiceBanks(), 1);
    EXPECT_TRUE(VoiceList()[0].startsWith("登録\t"));
}

}  // namespace
