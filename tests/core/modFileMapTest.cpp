// The instance number and the work folder it names.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "../support/TestFiles.h"
#include "WorkFolder.h"
#include "modFileMap.h"

namespace {

// TEMP and XDG_CACHE_HOME are saved and restored, and the counter is moved into the temporary
// folder, so no test touches the real ones. TempFolder() is cleared afterwards because
// MakeTempFolder leaves the folder it made there.
class modFileMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        oldTemp = qgetenv("TEMP");
        oldCache = qgetenv("XDG_CACHE_HOME");
        modFileMap::SetCounterFolderForTests(dir.filePath("counter"));
    }
    void TearDown() override {
        qputenv("TEMP", oldTemp);
        qputenv("XDG_CACHE_HOME", oldCache);
        modFileMap::SetCounterFolderForTests({});
        modFileMap::TempFolder().clear();
    }
    QTemporaryDir dir;
    QByteArray oldTemp, oldCache;
};

// The work folder is named voko followed by the instance number, under TEMP.
TEST_F(modFileMapTest, TheWorkFolderIsNamedAfterTheInstanceNumber) {
    qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.filePath("cache")));
    qputenv("TEMP", QFile::encodeName(dir.filePath("T")));
    EXPECT_EQ(modFileMap::TempFolderPath(1), dir.filePath("T/voko1"));
    EXPECT_EQ(modFileMap::TempFolderPath(2), dir.filePath("T/voko2"));
    // Without TEMP the user's cache folder stands in for it, not the program folder.
    qputenv("TEMP", "");
    EXPECT_EQ(modFileMap::TempFolderPath(1), dir.filePath("cache/voko1"));
}

// The counter hands out 1 first. After CloseInstanceCounter the number is free again, so the next
// start gets 1 and reuses voko1 without emptying it.
TEST_F(modFileMapTest, StartUpTakesANumberAndMakesItsPrivateFolder) {
    qputenv("TEMP", QFile::encodeName(dir.path()));
    const qint32 first = modFileMap::IncrementInstanceCount();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(modFileMap::MakeTempFolder(first), dir.filePath("voko1"));
    EXPECT_EQ(modFileMap::TempFolder(), dir.filePath("voko1"));
    EXPECT_TRUE(WorkFolder::IsPrivate(modFileMap::TempFolder()));
    // A recovery file left in the folder survives its next use.
    TestFiles::Write(dir.filePath("voko1/temp$$$.vos"), "song");
    modFileMap::CloseInstanceCounter();
    EXPECT_EQ(modFileMap::IncrementInstanceCount(), 1);
    EXPECT_EQ(modFileMap::MakeTempFolder(1), dir.filePath("voko1"));
    EXPECT_TRUE(QFile::exists(dir.filePath("voko1/temp$$$.vos")));
    // Closing again releases the number so that it is not held once the test ends.
    modFileMap::CloseInstanceCounter();
}

}  // namespace
