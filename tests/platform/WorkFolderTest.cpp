// The work folder: private to the user, never a name someone else planted.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "../support/TestFiles.h"
#include "WorkFolder.h"

namespace {

// lstat reports a link's own mode, not its target's. If lstat fails, st stays zeroed and the
// function returns 0, so a missing path never looks like 0700.
int Mode(const QString& path) {
    struct stat st {};
    lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 0777;
}

// MakePrivate returns the path it settled on; for a fresh name that is the given path itself, with
// mode 0700.
TEST(WorkFolder, MakesANewFolderOnlyTheUserCanEnter) {
    QTemporaryDir dir;
    const QString path = dir.filePath("voko1");
    EXPECT_EQ(WorkFolder::MakePrivate(path), path);
    EXPECT_EQ(Mode(path), 0700);
    EXPECT_TRUE(WorkFolder::IsPrivate(path));
}

// Missing folders above the target are created too, and the test checks that they also get mode
// 0700.
TEST(WorkFolder, MakesTheFoldersAboveItWhenTheyAreMissing) {
    QTemporaryDir dir;
    const QString path = dir.filePath("home/.cache/voko1");
    EXPECT_EQ(WorkFolder::MakePrivate(path), path);
    EXPECT_TRUE(WorkFolder::IsPrivate(path));
    EXPECT_EQ(Mode(dir.filePath("home/.cache")), 0700);
}

// A real folder already at the name is reused: its mode 0755 is narrowed to 0700 and the files
// inside are kept.
TEST(WorkFolder, UsesAFolderLeftBehindAndKeepsItsFiles) {
    QTemporaryDir dir;
    const QString path = dir.filePath("voko1");
    QDir().mkdir(path);
    chmod(QFile::encodeName(path).constData(), 0755);
    TestFiles::Write(path + "/temp$$$.vos", "song");
    EXPECT_EQ(WorkFolder::MakePrivate(path), path);
    EXPECT_EQ(Mode(path), 0700);
    EXPECT_TRUE(QFileInfo::exists(path + "/temp$$$.vos"));
}

// voko1 is a symlink to a real folder and voko2 is a regular file. In both cases MakePrivate picks
// a new path that begins with the name followed by "-", and the planted name itself never passes
// IsPrivate.
TEST(WorkFolder, ANamePlantedAsLinkOrFileIsNotUsed) {
    QTemporaryDir dir;
    QDir().mkdir(dir.filePath("elsewhere"));
    QFile::link(dir.filePath("elsewhere"), dir.filePath("voko1"));
    TestFiles::Write(dir.filePath("voko2"), "x");
    for (const QString name : {"voko1", "voko2"}) {
        SCOPED_TRACE(name.toStdString());
        const QString path = dir.filePath(name);
        const QString made = WorkFolder::MakePrivate(path);
        EXPECT_NE(made, path);
        EXPECT_TRUE(made.startsWith(path + "-"));
        EXPECT_TRUE(WorkFolder::IsPrivate(made));
        EXPECT_FALSE(WorkFolder::IsPrivate(path));
    }
}

// Removed whole: closed folders are opened up, links go without their targets. A folder that is not
// private, or a link, is left alone.
TEST(WorkFolder, RemoveWholeTakesEverythingAndFollowsNoLink) {
    // The work folder is made private first, because RemoveWhole refuses a folder that is not
    // private.
    QTemporaryDir dir;
    const QString path = WorkFolder::MakePrivate(dir.filePath("voko1"));
    for (const QString& folder : {dir.filePath("outside"), path + "/a/b", dir.filePath("shared")})
        QDir().mkpath(folder);
    TestFiles::Write(dir.filePath("outside/keep.txt"), "x");
    TestFiles::Write(path + "/a/b/c.txt", "x");
    // One link points to a folder outside and one to a file outside; removal must delete the links
    // without touching what they point to.
    QFile::link(dir.filePath("outside"), path + "/a/link");
    QFile::link(dir.filePath("outside/keep.txt"), path + "/file-link");
    // With a/b at 0500 and a at 0, nothing inside can be listed or deleted until RemoveWhole
    // restores permissions on the way down.
    chmod(QFile::encodeName(path + "/a/b").constData(), 0500);
    chmod(QFile::encodeName(path + "/a").constData(), 0);
    EXPECT_TRUE(WorkFolder::RemoveWhole(path));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(QFile::exists(dir.filePath("outside/keep.txt")));

    const QString open = dir.filePath("shared");
    TestFiles::Write(open + "/y.txt", "x");
    // At 0755 the folder is not private, so RemoveWhole returns false and leaves y.txt in place.
    chmod(QFile::encodeName(open).constData(), 0755);
    EXPECT_FALSE(WorkFolder::RemoveWhole(open));
    EXPECT_TRUE(QFile::exists(open + "/y.txt"));
    // A link at the name is refused as well, and the folder it points to keeps its file.
    QFile::link(dir.filePath("outside"), dir.filePath("voko3"));
    EXPECT_FALSE(WorkFolder::RemoveWhole(dir.filePath("voko3")));
    EXPECT_TRUE(QFile::exists(dir.filePath("outside/keep.txt")));
}

}  // namespace
