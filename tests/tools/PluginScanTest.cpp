// Plug-in discovery: plugin.txt, the program fallback and the list the menu is built from.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <optional>

#include "../support/EditorSandbox.h"
#include "../support/TestFiles.h"
#include "PluginScan.h"
#include "RuntimeError.h"

namespace {

// A file to create below the plugins folder; executable adds the owner execute bits.
struct FileSpec {
    QString path;  // below the plugins folder
    QByteArray bytes;
    bool executable = false;
};

class PluginScanTest : public ::testing::Test {
protected:
    // The sandbox lives only from SetUp to TearDown.
    void SetUp() override { sandbox.emplace(dir.path()); }
    void TearDown() override {
        // PluginList is static and shared by every test, so it is emptied before the next one
        // runs.
        PluginScan::PluginList.clear();
        sandbox.reset();
    }
    QString Plugins() const { return PluginScan::PluginsFolder(); }
    void Put(const FileSpec& f) {
        const QString path = Plugins() + "/" + f.path;
        // f.path may name subfolders, which are created first.
        QDir().mkpath(QFileInfo(path).path());
        TestFiles::Write(path, f.bytes);
        if (f.executable) {
            QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeUser);
        }
    }
    // The entries with "<p>" standing for the plugins folder.
    QStringList Entries() const {
        QStringList out;
        // e is a copy taken by value, so the replace never touches PluginList itself.
        for (QString e : PluginScan::PluginList) out << e.replace(Plugins(), "<p>");
        return out;
    }

    QTemporaryDir dir;
    std::optional<EditorSandbox> sandbox;
};

TEST_F(PluginScanTest, NoPluginsFolderOrNoSubFolderFindsNothing) {
    // ScanPlugins returns the list size minus one; a filled list ends in an empty entry, so the
    // result is the plug-in count and -1 means an empty list.
    EXPECT_EQ(PluginScan::ScanPlugins(), -1);
    EXPECT_TRUE(PluginScan::PluginList.isEmpty());
    QDir().mkpath(Plugins());
    // A program lying directly in the plugins folder is not a plug-in; only subfolders are
    // scanned.
    Put({"loose.exe", "x"});
    EXPECT_EQ(PluginScan::ScanPlugins(), -1);
}

TEST_F(PluginScanTest, EntriesFollowPluginTxtAndTheProgramFallback) {
    const struct {
        const char* name;
        std::vector<FileSpec> files;
        QStringList entries;
    } cases[] = {
        {"only a program", {{"t/tool.exe", "x"}}, {"tool.exe\t<p>/t\\tool.exe\t\t\t<p>/t", ""}},
        {"name and type without execute",
         {{"f/plugin.txt", "name=Foo\r\ntype=x\r\n"}, {"f/a.exe", "x"}},
         {"Foo\t<p>/f\\a.exe\t\t\t<p>/f", ""}},
        {"execute with a blank",
         {{"m/plugin.txt", "execute=my tool.exe\r\n"}},
         {"my tool.exe\t\"<p>/m\\my tool.exe\"\t\t\t<p>/m", ""}},
        {"key in capitals, value cut at a second =",
         {{"c/plugin.txt", "EXECUTE=x=y\r\n"}},
         {"x\t<p>/c\\x\t\t\t<p>/c", ""}},
        {"a key with a leading blank is no key", {{"b/plugin.txt", " execute=x\r\n"}}, {}},
        {"setup with a blank",
         {{"s/plugin.txt", "execute=run\r\nsetup=set up.exe\r\ntype=t\r\n"}},
         {"run\t<p>/s\\run\tt\t\"<p>/s\\set up.exe\"\t<p>/s", ""}},
        {"last value wins, other keys, blank lines, stray bytes, byte-order mark, lone CR and LF",
         {{"w/plugin.txt", "\xEF\xBB\xBFname=A\r\n\r\nfoo=bar\n\xFF\xFE\rname=B\nexecute=go\n"}},
         {"B\t<p>/w\\go\t\t\t<p>/w", ""}},
        {"UTF-8 after a byte-order mark",
         {{"j/plugin.txt", "\xEF\xBB\xBFname=\xE6\xAD\x8C\xE3\x81\x86\r\nexecute=go\r\n"}},
         {"歌う\t<p>/j\\go\t\t\t<p>/j", ""}},
        {"CP932 without a mark",
         {{"k/plugin.txt", "name=\x89\xCC\x82\xA4\r\nexecute=go\r\n"}},
         {"歌う\t<p>/k\\go\t\t\t<p>/k", ""}},
        {"neither plugin.txt nor a program", {{"n/readme.txt", "x"}}, {}},
        {"a dot folder", {{".p/a.exe", "x"}}, {}},
        {"an executable text file without #!", {{"x/run", "echo\n", true}}, {}},
        {"scripts and programs by their start, only with the execute bit",
         {{"y/a", "#!x", false}, {"y/b", "#!/bin/sh\n", true}},
         {"b\t<p>/y\\b\t\t\t<p>/y", ""}},
        {"an ELF image",
         {{"z/.hidden",
           "\x7F"
           "ELF",
           true},
          {"z/prog",
           "\x7F"
           "ELF",
           true}},
         {"prog\t<p>/z\\prog\t\t\t<p>/z", ""}},
        // TAB, CR and LF never split an entry: names keep a blank, a program is never another one.
        {"a TAB in the name",
         {{"t/plugin.txt", "name=x\tsh\r\nexecute=go\r\n"}},
         {"x sh\t<p>/t\\go\t\t\t<p>/t", ""}},
        {"a TAB in the name over the program fallback",
         {{"q/plugin.txt", "name=x\tsh\r\n"}, {"q/a.exe", "x"}},
         {"x sh\t<p>/q\\a.exe\t\t\t<p>/q", ""}},
        {"a TAB in execute gives no entry, not the fallback",
         {{"e/plugin.txt", "execute=run\tsh\r\n"}, {"e/a.exe", "x"}},
         {}},
        {"TABs in type and setup",
         {{"u/plugin.txt", "execute=go\r\ntype=a\tb\r\nsetup=s\tt\r\n"}},
         {"go\t<p>/u\\go\ta b\t\"<p>/u\\s t\"\t<p>/u", ""}},
        {"folders named with a TAB, a line feed or a backslash",
         {{"a\tsh/tool.exe", "x"}, {"b\nc/tool.exe", "x"}, {"d\\e/tool.exe", "x"}},
         {}},
        {"programs named with a TAB or a backslash", {{"f/a\tb.exe", "x"}, {"f/c\\d.exe", "x"}}, {}},
        {"two folders in name order",
         {{"b2/plugin.txt", "name=Two\r\nexecute=x.exe\r\n"}, {"a1/one.EXE", "x"}},
         {"one.EXE\t<p>/a1\\one.EXE\t\t\t<p>/a1", "Two\t<p>/b2\\x.exe\t\t\t<p>/b2", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case rebuilds the plugins folder from nothing, so files never leak between cases.
        QDir(Plugins()).removeRecursively();
        QDir().mkpath(Plugins());
        for (const FileSpec& f : c.files) Put(f);
        // Compares with the case's entry count less the trailing empty entry.
        EXPECT_EQ(PluginScan::ScanPlugins(), qint32(c.entries.size()) - 1);
        EXPECT_EQ(Entries(), c.entries);
    }
}

// Linux folders carry no read-only, hidden-by-attribute, system or archive marks: a folder whose mode
// forbids writing is an ordinary plug-in folder.
TEST_F(PluginScanTest, AReadOnlyFolderIsListed) {
    Put({"ro/tool.exe", "x"});
    QFile::setPermissions(Plugins() + "/ro", QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_EQ(PluginScan::ScanPlugins(), 1);
    // Write permission is restored so the temporary folder can be removed afterwards.
    QFile::setPermissions(Plugins() + "/ro", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Whatever the list holds, only a program below the plug-in's own folder is started.
TEST_F(PluginScanTest, AProgramOutsideThePluginsFolderIsNeverStarted) {
    // The text handed over is a shell command, so a program that did start would create this
    // marker file.
    const QString marker = dir.filePath("ran");
    const QString folder = Plugins() + "/p";
    QDir().mkpath(folder);
    // A bare name, a system path, a file outside the plugins folder, and a path whose folder "px"
    // only shares a prefix with the plug-in's folder "p".
    for (const QString& program : QStringList{"sh", "/bin/sh", dir.filePath("run"), folder + "x\\run"}) {
        SCOPED_TRACE(program.toStdString());
        PluginScan::PluginList = QStringList{"P\t" + program + "\t\t\t" + folder, ""};
        try {
            PluginScan::RunPluginByName("P", "touch " + marker + "\r\n");
            // Reaching this line means RunPluginByName started nothing yet raised no error.
            ADD_FAILURE() << "ran";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.Number(), ErrFileNotFound);
            EXPECT_TRUE(e.Description().startsWith(QString::fromUtf16(u"プラグイン「P」: ")))
                << e.Description().toStdString();
        }
        EXPECT_FALSE(QFile::exists(marker));
    }
}

TEST_F(PluginScanTest, TheFirstEntryOfANameIsFound) {
    Put({"a/plugin.txt", "name=Same\r\nexecute=one.exe\r\n"});
    Put({"b/plugin.txt", "name=Same\r\nexecute=two.exe\r\n"});
    PluginScan::ScanPlugins();
    // value(1) is the program field; the first of two entries with the same name wins.
    EXPECT_EQ(PluginScan::FindPlugin("Same").value(1), Plugins() + "/a\\one.exe");
    // Name lookup is case-sensitive.
    EXPECT_TRUE(PluginScan::FindPlugin("same").isEmpty());
    // An unknown name gives an empty answer without raising.
    EXPECT_EQ(PluginScan::RunPluginByName("none", "x"), "");
}

}  // namespace
