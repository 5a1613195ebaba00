// The project settings rules: written-back names, the flag filter, the cache rule and deletion, the voice bank list.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "../support/TestFiles.h"
#include "ProjectSettings.h"
#include "ReadmeMarker.h"

namespace {

using namespace ProjectSettings;

// ".wav" is appended unless the name already ends in it, ignoring case, so "song.wavx" gets
// another extension.
TEST(ProjectSettings, OutputNameEndsInWav) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"", ".wav"}, {"song.WAV", "song.WAV"}, {"song.wavx", "song.wavx.wav"}, {"a", "a.wav"}};
    for (const auto& c : cases) EXPECT_EQ(OutputName(c.in), c.out) << c.in;
}

// Either slash separates components, and a name with no separator is returned whole.
TEST(ProjectSettings, OtoNameIsTheLastComponent) {
    EXPECT_EQ(OtoName(QStringLiteral("/banks/uta")), "uta");
    EXPECT_EQ(OtoName(QStringLiteral("C:\\voice\\uta")), "uta");
    EXPECT_EQ(OtoName(QStringLiteral("デフォルト")), QStringLiteral("デフォルト"));
}

TEST(ProjectSettings, FlagsLoseTheThirteenCharacters) {
    EXPECT_EQ(FilterFlags("B 50"), "B50");
    EXPECT_EQ(FilterFlags(" ;:\"<>|&/\\*?%g-5Y"), "g-5Y");
}

// Any one of the three pairs differing makes the cache stale. An empty folder falls back to the
// second path joined with a backslash and "temp.cache".
TEST(ProjectSettings, CacheIsStaleForVoiceFlagsOrResampler) {
    EXPECT_FALSE(CacheIsStale("v", "v", "f", "f", "r", "r"));
    EXPECT_TRUE(CacheIsStale("v", "w", "f", "f", "r", "r"));
    EXPECT_TRUE(CacheIsStale("v", "v", "f", "g", "r", "r"));
    EXPECT_TRUE(CacheIsStale("v", "v", "f", "f", "r", "s"));
    EXPECT_EQ(CacheFolder("", "/tmp/voko1"), "/tmp/voko1\\temp.cache");
    EXPECT_EQ(CacheFolder("/c", "/tmp/voko1"), "/c");
}

// Only the name shaped like a note render is deleted; another .wav and a text file stay. A second
// pass finds nothing to delete.
TEST(ProjectSettings, DeletesOnlyCachedNoteRenders) {
    QTemporaryDir dir;
    for (const QString& name : {QStringLiteral("3_か_C4_x.wav"), QStringLiteral("notes.txt"), QStringLiteral("mix.wav")})
        TestFiles::Write(dir.filePath(name), "x");
    EXPECT_TRUE(HasCachedRenders(dir.path()));
    const CacheDeletion result = DeleteCacheFiles(dir.path());
    EXPECT_EQ(result.deleted, 1);
    EXPECT_EQ(result.failed, 0);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("3_か_C4_x.wav"))));
    EXPECT_TRUE(QFile::exists(dir.filePath("notes.txt")));
    EXPECT_TRUE(QFile::exists(dir.filePath("mix.wav")));
    EXPECT_FALSE(HasCachedRenders(dir.path()));
    EXPECT_EQ(DeleteCacheFiles(dir.path()).deleted, 0);
}

// An empty path and the root are refused before anything is deleted or counted.
TEST(ProjectSettings, NeverDeletesInAnEmptyOrRootFolder) {
    EXPECT_EQ(DeleteCacheFiles("").deleted + DeleteCacheFiles("").failed, 0);
    EXPECT_FALSE(HasCachedRenders("/"));
    EXPECT_EQ(DeleteCacheFiles("/").deleted + DeleteCacheFiles("/").failed, 0);
}

// Empty lines and lines without a tab are skipped. A path not in the list is appended under the
// given name, or under the path itself when no name is given.
TEST(ProjectSettings, AnUnknownFolderIsAppendedByNameOrPath) {
    VoiceFolders list;
    list.Fill({"a\t/banks/a\t\t\t\t", "", "broken", "b\t/banks/b"});
    EXPECT_EQ(list.Names, (QStringList{"a", "b"}));
    EXPECT_EQ(list.Select("/banks/b", "x"), 1);
    EXPECT_EQ(list.Select("/else/c", ""), 2);
    EXPECT_EQ(list.Names[2], "/else/c");
    EXPECT_EQ(list.Select("/else/d", "d"), 3);
    EXPECT_EQ(list.Names[3], "d");
}

// The marker file counts only when its line names this computer; marking writes that name with
// CRLF, in Latin-1.
TEST(ReadmeMarker, AReadmeIsUnreadUntilMarkedOnThisComputer) {
    QTemporaryDir dir;
    EXPECT_FALSE(ReadmeMarker::IsReadmeUnread(dir.path()));
    TestFiles::Write(dir.filePath("read me.txt"), "hello");
    EXPECT_TRUE(ReadmeMarker::IsReadmeUnread(dir.path()));
    // A marker brought from another computer does not count here.
    TestFiles::Write(dir.filePath("$read"), "another-computer\n");
    EXPECT_TRUE(ReadmeMarker::IsReadmeUnread(dir.path()));
    EXPECT_TRUE(ReadmeMarker::MarkReadmeShown(dir.path()));
    EXPECT_FALSE(ReadmeMarker::IsReadmeUnread(dir.path()));
    // Its one line is this computer's.
    EXPECT_EQ(TestFiles::Read(dir.filePath("$read")), (ReadmeMarker::ThisComputer() + "\r\n").toLatin1());
}

}  // namespace
