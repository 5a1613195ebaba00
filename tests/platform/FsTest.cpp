// Windows-style path mapping, listings and file operations.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "../support/Cp932Twins.h"
#include "../support/TestFiles.h"
#include "Fs.h"
#include "RuntimeError.h"

namespace {

class FsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Mixed-case names and a folder name with a space make the case-insensitive lookup
        // visible.
        ASSERT_TRUE(QDir(root()).mkpath("Voice/Ka Sub"));
        Touch("A.WAV");
        Touch("b.wav");
        Touch("readme.txt");
        Touch("Voice/Ka Sub/Ka.wav");
        Touch("Voice/oto.ini");
    }
    QString root() const { return dir.path(); }
    QString At(const QString& rel) const { return root() + u'/' + rel; }
    // Setup writes through Fs itself, so even the fixture's files go through its path mapping.
    void Touch(const QString& rel, const QByteArray& bytes = "x") { Fs::WriteAll(At(rel), bytes); }

    QTemporaryDir dir;
    // Names in CP932 bytes, which Qt cannot remove, go first.
    TestFiles::RemovedAtEnd removed{dir.path()};
};

TEST_F(FsTest, NativeMapsBackslashesAndFindsNamesInAnyCase) {
    const struct {
        QString asked, found;
    } cases[] = {
        {"A.WAV", "A.WAV"},
        {"a.wav", "A.WAV"},
        {"voice\\ka sub\\KA.WAV", "Voice/Ka Sub/Ka.wav"},
        {"VOICE/Oto.Ini", "Voice/oto.ini"},
        {"voice\\new.txt", "Voice/new.txt"},  // a new name keeps its case, its folder is found
        {"missing\\x.WAV", "missing/x.WAV"},  // nothing found: as written
        {"voice\\\\ka sub\\", "Voice/Ka Sub/"},
    };
    // Each component is looked up without regard to case. Backslashes become '/', a doubled one
    // counts once, and a trailing one stays.
    for (const auto& c : cases)
        EXPECT_EQ(Fs::Native(root() + u'\\' + c.asked), At(c.found)) << c.asked.toStdString();
}

// A name written in another letter case finds, of a UTF-8 name and its twin in CP932 bytes (which read
// the same), the UTF-8 one, whichever the folder lists first.
TEST_F(FsTest, AUtf8NameIsFoundBeforeItsCp932Twin) {
    const QByteArray folder = QFile::encodeName(At("Twins"));
    // Names Qt cannot remove go by their bytes.
    const struct Removal {
        QByteArray path;
        // std::filesystem takes the raw bytes, so it also removes names that are not valid text.
        ~Removal() { std::filesystem::remove_all(path.constData()); }
    } removal{folder};
    ASSERT_TRUE(QDir().mkpath(At("Twins")));
    int index = 0;
    for (const Cp932Twins::Twin& twin : Cp932Twins::kTwins) {
        const QByteArray utf8(twin.utf8), cp932(twin.cp932);
        // Utf8First decides per index which twin is created first, so both creation orders are
        // covered.
        for (const QByteArray& name :
             Cp932Twins::Utf8First(index++) ? QList{utf8, cp932} : QList{cp932, utf8}) {
            FILE* f = std::fopen((folder + '/' + name).constData(), "w");
            ASSERT_NE(f, nullptr);
            // The content tells which twin a later read reached.
            std::fputs(name == utf8 ? "utf-8" : "cp932", f);
            std::fclose(f);
        }
    }
    for (const Cp932Twins::Twin& twin : Cp932Twins::kTwins) {
        // The folder is asked for as "twins" and each name in its asked spelling, so every
        // component needs the lookup.
        const QString asked = root() + "\\twins\\" + QString::fromUtf8(twin.asked);
        EXPECT_EQ(Fs::ReadAll(asked).toStdString(), "utf-8") << twin.asked;
        EXPECT_EQ(Fs::Native(asked), At("Twins/" + QString::fromUtf8(twin.utf8))) << twin.asked;
    }
}

TEST_F(FsTest, RelativePathsAreLookedUpFromTheCurrentFolder) {
    const QString old = QDir::currentPath();
    QDir::setCurrent(root());
    // A relative path stays relative, with each part in its stored case.
    EXPECT_EQ(Fs::Native("voice\\KA SUB\\ka.wav"), "Voice/Ka Sub/Ka.wav");
    EXPECT_TRUE(Fs::IsFile("a.wav"));
    // Restores the current folder for the tests that follow.
    QDir::setCurrent(old);
}

TEST_F(FsTest, ExistsIsFileIsDir) {
    EXPECT_TRUE(Fs::Exists(At("a.wav")));
    EXPECT_TRUE(Fs::IsFile(root() + "\\voice\\oto.INI"));
    EXPECT_FALSE(Fs::IsDir(At("a.wav")));
    EXPECT_TRUE(Fs::IsDir(At("voice")));
    EXPECT_FALSE(Fs::IsFile(At("voice")));
    EXPECT_FALSE(Fs::Exists(At("c.wav")));
    // An empty path names nothing.
    EXPECT_FALSE(Fs::Exists(""));
}

TEST_F(FsTest, ListMatchesWildcardsInAnyCaseSorted) {
    // zDir shows that file listings leave folders out and folder listings leave files out.
    Fs::MakeDir(At("zDir"));
    const struct {
        QString pattern;
        bool dirs;
        QStringList names;
    } cases[] = {
        {"*.wav", false, {"A.WAV", "b.wav"}},
        {"?.WAV", false, {"A.WAV", "b.wav"}},
        {"*.*", false, {"A.WAV", "b.wav", "readme.txt"}},
        {"*", false, {"A.WAV", "b.wav", "readme.txt"}},
        {"read*", false, {"readme.txt"}},
        {"*.frq", false, {}},
        {"*", true, {"Voice", "zDir"}},
    };
    for (const auto& c : cases) {
        // Patterns match regardless of case, "?" stands for one character, and the names come back
        // sorted.
        EXPECT_EQ(Fs::List(root(), c.pattern, c.dirs), c.names) << c.pattern.toStdString();
    }
    // The folder given to List is looked up the same way.
    EXPECT_EQ(Fs::List(root() + "\\VOICE\\ka sub", "*.wav"), QStringList{"Ka.wav"});
}

TEST_F(FsTest, CopyOverwritesRenameRefusesToOverwrite) {
    Touch("c.wav", "new");
    // a.wav resolves to A.WAV, which is overwritten.
    EXPECT_TRUE(Fs::Copy(At("c.wav"), At("a.wav")));
    EXPECT_EQ(Fs::ReadAll(At("A.WAV")), QByteArray("new"));
    // b.wav exists, so the rename fails and leaves both files as they were.
    EXPECT_FALSE(Fs::Rename(At("c.wav"), At("b.wav")));
    EXPECT_EQ(Fs::ReadAll(At("b.wav")), QByteArray("x"));
    // A target that differs only in case is not refused as an existing file.
    EXPECT_TRUE(Fs::Rename(At("b.wav"), At("B.wav")));  // case only
    EXPECT_EQ(Fs::List(root(), "b*"), QStringList{"B.wav"});
    EXPECT_TRUE(Fs::Rename(At("c.wav"), At("d.wav")));
    EXPECT_FALSE(Fs::Exists(At("c.wav")));
}

TEST_F(FsTest, RemoveFilesAndEmptyFolders) {
    EXPECT_TRUE(Fs::Remove(At("a.wav")));
    EXPECT_FALSE(Fs::Exists(At("A.WAV")));
    // A second remove finds nothing to remove.
    EXPECT_FALSE(Fs::Remove(At("a.wav")));
    EXPECT_FALSE(Fs::Remove(At("Voice")));     // a folder is not a file
    EXPECT_FALSE(Fs::RemoveDir(At("voice")));  // not empty
    EXPECT_TRUE(Fs::MakeDir(At("x/y")));
    // Nested folders are made in one call, and an empty one can be removed when named in another
    // case.
    EXPECT_TRUE(Fs::RemoveDir(At("X/Y")));
}

TEST_F(FsTest, ReadAndWriteErrorsCarryTheirNumbers) {
    // Returns the RuntimeError number a call raises, or 0 if the call returns normally.
    auto number = [](auto f) {
        try {
            f();
        } catch (const RuntimeError& e) {
            return e.Number();
        }
        return 0;
    };
    EXPECT_EQ(number([&] { Fs::ReadAll(At("none.wav")); }), ErrFileNotFound);
    // Reading a folder gives a different number from reading a missing file.
    EXPECT_EQ(number([&] { Fs::ReadAll(At("voice")); }), ErrPathAccess);
    EXPECT_EQ(number([&] { Fs::WriteAll(At("no/x.txt"), "x"); }), ErrPathNotFound);
    EXPECT_EQ(number([&] { Fs::MakeTempFile(At("no"), "t"); }), ErrPathNotFound);
}

TEST_F(FsTest, TempFilesAreNewPrivateFiles) {
    const QString a = Fs::MakeTempFile(root() + "\\voice", "tmp");
    const QString b = Fs::MakeTempFile(root() + "\\voice", "tmp");
    EXPECT_NE(a, b);
    // The name starts with the prefix, inside the folder found as Voice.
    EXPECT_TRUE(a.startsWith(At("Voice/tmp")));
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(a).constData(), &st), 0);
    // Only the owner may read and write the new file.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(Fs::Size(a), 0);
}

TEST_F(FsTest, SizeAndModified) {
    Touch("s.bin", QByteArray(1234, 'x'));
    EXPECT_EQ(Fs::Size(At("S.BIN")), 1234);
    EXPECT_EQ(Fs::Size(At("none")), -1);
    EXPECT_TRUE(Fs::Modified(At("s.bin")).isValid());
    EXPECT_FALSE(Fs::Modified(At("none")).isValid());
}

// Every file and folder below folder with each file's bytes, hidden ones too.
QStringList Tree(const QString& folder) {
    QStringList tree;
    // Hidden and system entries count too. Sorting makes two trees comparable whatever order the
    // iterator gives.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        tree << path + u'=' + QString::fromUtf8(TestFiles::Read(path));
    }
    tree.sort();
    return tree;
}

// A path read from a file may hold a NUL, where the system would end it: the part before would stand for
// the whole. Every call answers as for a missing file or folder and touches nothing, not even in the
// current folder (where a name made of the empty name's template would land).
TEST_F(FsTest, APathHoldingANulNamesNoFile) {
    Fs::MakeDir(At("Empty"));
    Fs::MakeDir(At("here"));
    // A one-character string holding only NUL, appended to otherwise valid paths.
    const QString nul(QChar(u'\0'));
    // Booleans become text, so every call's answer compares as a string.
    const auto said = [](bool yes) { return yes ? QStringLiteral("true") : QStringLiteral("false"); };
    const struct {
        const char* call;
        std::function<QString(const QString&)> answer;
        QString missing;  // what a missing file or folder gets
    } calls[] = {
        {"Exists", [&](const QString& p) { return said(Fs::Exists(p)); }, "false"},
        {"IsFile", [&](const QString& p) { return said(Fs::IsFile(p)); }, "false"},
        {"IsDir", [&](const QString& p) { return said(Fs::IsDir(p)); }, "false"},
        {"ReadAll", [&](const QString& p) { return QString::fromUtf8(Fs::ReadAll(p)); }, "error 53"},
        {"ReadRegularFile", [&](const QString& p) { return QString::fromUtf8(Fs::ReadRegularFile(p, 100)); },
         "error 53"},
        {"List files", [&](const QString& p) { return Fs::List(p, "*").join(u'|'); }, ""},
        {"List folders", [&](const QString& p) { return Fs::List(p, "*", true).join(u'|'); }, ""},
        {"WriteAll",
         [&](const QString& p) {
             Fs::WriteAll(p, "new");
             return QString();
         },
         "error 76"},
        {"WriteAllAtomic's backup",
         [&](const QString& p) {
             // The path goes in as the backup name for an atomic write of an existing file.
             Fs::WriteAllAtomic(At("b.wav"), "new", p);
             return QString();
         },
         "error 76"},
        {"Copy from", [&](const QString& p) { return said(Fs::Copy(p, At("here/copy"))); }, "false"},
        {"Copy to", [&](const QString& p) { return said(Fs::Copy(At("b.wav"), p)); }, "false"},
        {"Remove", [&](const QString& p) { return said(Fs::Remove(p)); }, "false"},
        {"RemoveDir", [&](const QString& p) { return said(Fs::RemoveDir(p)); }, "false"},
        {"MakeDir", [&](const QString& p) { return said(Fs::MakeDir(p)); }, "false"},
        {"Rename from", [&](const QString& p) { return said(Fs::Rename(p, At("here/renamed"))); }, "false"},
        {"Rename to", [&](const QString& p) { return said(Fs::Rename(At("b.wav"), p)); }, "false"},
        {"MakeTempFile in", [&](const QString& p) { return Fs::MakeTempFile(p, "t"); }, "error 76"},
        {"MakeTempFile named", [&](const QString& p) { return Fs::MakeTempFile({}, p); }, "error 76"},
        {"Size", [&](const QString& p) { return QString::number(Fs::Size(p)); }, "-1"},
        {"Modified", [&](const QString& p) { return said(Fs::Modified(p).isValid()); }, "false"},
    };
    const QString old = QDir::currentPath();
    // The current folder lies under root, so anything a call writes there shows up in the tree
    // comparison.
    QDir::setCurrent(At("here"));
    // A file, a folder, an empty one, and a name no file has yet, each with what may follow the NUL.
    for (const QString& named : {At("readme.txt"), At("Voice"), At("Empty"), At("new")}) {
        for (const QString& path : {named + nul, named + nul + "\\oto.ini"}) {
            for (const auto& c : calls) {
                // The tree is taken before each call, so any file that call makes or changes is
                // caught.
                const QStringList before = Tree(root());
                QString answer;
                try {
                    answer = c.answer(path);
                } catch (const RuntimeError& e) {
                    // A thrown error becomes its number as text and is compared like a returned
                    // answer.
                    answer = "error " + QString::number(e.Number());
                }
                // NUL is shown as \0 in the failure message.
                const std::string trace = c.call + (" on " + QString(path).replace(nul, "\\0")).toStdString();
                EXPECT_EQ(answer, c.missing) << trace;
                EXPECT_EQ(Tree(root()), before) << trace;
            }
        }
    }
    // Restores the current folder for the tests that follow.
    QDir::setCurrent(old);
}

TEST(FsNames, FileNameAndFolderSplitOnEitherSeparator) {
    const struct {
        QString path, folder, name;
    } cases[] = {
        {"C:\\voice\\a.wav", "C:\\voice", "a.wav"},
        {"/home/u/b.vos", "/home/u", "b.vos"},
        {"sub/ka\\a.wav", "sub/ka", "a.wav"},
        {"a.wav", "", "a.wav"},
        {"dir\\", "dir", ""},
    };
    // Either separator splits the path. With no separator the folder is empty, and with a trailing
    // one the name is empty.
    for (const auto& c : cases) {
        EXPECT_EQ(Fs::FolderOf(c.path), c.folder) << c.path.toStdString();
        EXPECT_EQ(Fs::FileName(c.path), c.name) << c.path.toStdString();
    }
}

// Banks unpacked from Windows archives keep CP932 bytes in their file names.
TEST_F(FsTest, NamesStoredAsCp932BytesAreListedAndFoundByTheirText) {
    const QByteArray cp932 = QFile::encodeName(At("Voice/")) + "\x82\xa0.wav";  // あ.wav
    const QByteArray stray = QFile::encodeName(At("Voice/")) + "\xff\x41.wav";  // no text at all
    // Created through fopen with raw bytes, since Qt would encode the names as UTF-8.
    for (const QByteArray& name : {cp932, stray}) {
        FILE* f = std::fopen(name.constData(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("data", f);
        std::fclose(f);
    }
    // Both odd names are listed, the CP932 one as its decoded text.
    const QStringList listed = Fs::List(At("voice"), "*.wav");
    ASSERT_EQ(listed.size(), 2);
    EXPECT_TRUE(listed.contains(QString::fromUtf8("あ.wav")));
    for (const QString& name : listed) {
        // Whatever text a name is listed as, asking for it reaches the same file.
        EXPECT_TRUE(Fs::IsFile(root() + "\\voice\\" + name)) << name.toStdString();
        EXPECT_EQ(Fs::ReadAll(root() + "\\voice\\" + name), "data");
    }
    // Writing under the text name writes into the file stored under CP932 bytes, as the read below
    // checks.
    Fs::WriteAllAtomic(root() + QString::fromUtf8("\\voice\\あ.wav"), "new");
    FILE* f = std::fopen(cp932.constData(), "r");
    ASSERT_NE(f, nullptr);
    // At most seven bytes go into a zeroed eight-byte buffer, which keeps a terminator for the
    // string comparison.
    char text[8] = {};
    std::fread(text, 1, 7, f);
    std::fclose(f);
    EXPECT_STREQ(text, "new");
}

}  // namespace
