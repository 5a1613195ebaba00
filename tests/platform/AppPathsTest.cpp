// Program, writable and temporary folders.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "AppPaths.h"
#include "Fs.h"

namespace {

// Sets an environment variable for one scope.
class EnvVar {
public:
    // Keeps the old value if there was one. A null value unsets the variable, while an empty one
    // sets it to empty.
    EnvVar(const char* name, const char* value) : name_(name) {
        if (const char* old = getenv(name)) old_ = old, had_ = true;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    // Restores the old value, or unsets the variable if it had none.
    ~EnvVar() { had_ ? setenv(name_, old_.c_str(), 1) : unsetenv(name_); }

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

class AppPathsTest : public ::testing::Test {
protected:
    // Drops the override so that later tests see the real program folder.
    void TearDown() override { AppPaths::SetProgramFolderForTests({}); }
    QTemporaryDir dir;
};

TEST_F(AppPathsTest, ProgramFolderIsTheExecutablesFolder) {
    // Wherever the test program was copied to.
    const QString self = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
    EXPECT_EQ(QDir(AppPaths::ProgramFolder()).canonicalPath(), QDir(self).canonicalPath());
}

TEST_F(AppPathsTest, WritableProgramFolderHoldsEverything) {
    AppPaths::SetProgramFolderForTests(dir.path());
    EXPECT_EQ(AppPaths::WritableFolder(), dir.path());
    EXPECT_EQ(AppPaths::WritePath("setting.ini"), dir.path() + "/setting.ini");
    EXPECT_EQ(AppPaths::ReadPath("setting.ini"), dir.path() + "/setting.ini");
}

TEST_F(AppPathsTest, UnwritableProgramFolderWritesToConfigAndStillReadsItsOwnFiles) {
    const QString program = dir.path() + "/program-not-writable";  // a missing folder cannot be written
    // The config folder points into the temporary folder, so nothing is written outside it.
    EnvVar config("XDG_CONFIG_HOME", QFile::encodeName(dir.path() + "/config").constData());
    AppPaths::SetProgramFolderForTests(program);
    const QString writable = dir.path() + "/config/voko";
    EXPECT_EQ(AppPaths::WritableFolder(), writable);
    // Asking for the writable folder creates it.
    EXPECT_TRUE(Fs::IsDir(writable));
    EXPECT_EQ(AppPaths::WritePath("autopitch.ini"), writable + "/autopitch.ini");
    // Until the writable folder holds the file, reads go to the program folder.
    EXPECT_EQ(AppPaths::ReadPath("autopitch.ini"), program + "/autopitch.ini");
    Fs::WriteAll(writable + "/autopitch.ini", "x");
    EXPECT_EQ(AppPaths::ReadPath("autopitch.ini"), writable + "/autopitch.ini");
}

TEST_F(AppPathsTest, TempRootFallsBackFromTempToCacheFolders) {
    const struct {
        const char *temp, *cache, *home;
        QString root;
    } cases[] = {
        {"/t/temp", "/t/cache", "/t/home", "/t/temp"},
        {"", "/t/cache", "/t/home", "/t/cache"},
        {nullptr, nullptr, "/t/home", "/t/home/.cache"},
    };
    for (const auto& c : cases) {
        // Each round sets all three variables. An empty TEMP counts as unset, and with neither
        // TEMP nor a cache folder the root is .cache under HOME.
        EnvVar temp("TEMP", c.temp), cache("XDG_CACHE_HOME", c.cache), home("HOME", c.home);
        EXPECT_EQ(AppPaths::TempRoot(), c.root);
        EXPECT_EQ(AppPaths::HomeFolder(), "/t/home");
    }
}

}  // namespace
