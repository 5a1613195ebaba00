// The work folder: private to the user, never a name someone else planted.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "../support/TestFiles.h"
#include "WorkFolder.h"

namespace {

int Mode(const QString& path) {
    struct stat st {};
    lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 0777;
}

TEST(WorkFolder, MakesANewFolderOnlyTheUserCanEnter) {
    QTemporaryDir dir;
    const QString path = dir.filePath("voko1");
    EXPECT_EQ(WorkFolder::MakePrivate(path), path);
    EXPECT_EQ(Mode(path), 0700);
    EXPECT_TRUE(WorkFolder::IsPrivate(path));
}

TEST(WorkFolder, MakesTheFoldersAboveItWhenTheyAreMissing) {
    QTemporaryDir dir;
    const QString path = dir.filePath("home/.cache/voko1");
    EXPECT_EQ(WorkFolder::MakePrivate(path), path);
    EXPECT_TRUE(WorkFolder::IsPrivate(path));
    EXPECT_EQ(Mode(dir.filePath("home/.cache")), 0700);
}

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

}  // namespace
