// Project kinds by extension, the cache folder of a project, and the stored path forms of song scripts.
#include <gtest/gtest.h>

#include "../support/TestFiles.h"
#include "ProjectPaths.h"

namespace {

using namespace ProjectPaths;

// Extension looks only past the last "/" or "\" and takes the part from the file name's last dot,
// lower-cased and with the dot; a dot in a folder name gives "". HasExtension compares in any
// letter case and matches only the final extension, so ".vos.bak" is not ".vos".
TEST(ProjectPathsTest, ExtensionsAreTheFileNamesOwnInAnyLetterCase) {
    const struct {
        QString path;
        QString extension;
    } cases[] = {
        {"/songs/a.vos", ".vos"},
        {"/songs/a.VOS", ".vos"},
        {"C:\\a\\b.WSQ", ".wsq"},
        {"/songs/a.b.Bat", ".bat"},
        {"/my.songs/take", ""},
        {"C:\\my.songs\\take", ""},
        {"take", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Extension(c.path), c.extension) << c.path.toStdString();
        // Every row is also a HasExtension check, including "" for a name with no extension.
        EXPECT_TRUE(HasExtension(c.path, c.extension)) << c.path.toStdString();
    }
    EXPECT_TRUE(HasExtension("/x/song.Vos", ".VOS"));
    EXPECT_FALSE(HasExtension("/x/song.vos.bak", ".vos"));
    EXPECT_FALSE(HasExtension("/x.vos/song", ".vos"));
}

// The file name's extension is replaced by ".cache", or ".cache" is appended when there is none.
// "^" is dropped from the file name only, so "/a^b/c^d.wsq" gives "/a^b/cd.cache". An empty
// project gives "".
TEST(ProjectPathsTest, TheCacheFolderReplacesOnlyTheFileNamesExtension) {
    const struct {
        QString project;
        QString cache;
    } cases[] = {
        {"/songs/a.vos", "/songs/a.cache"},
        {"C:\\x\\song.VOS", "C:\\x\\song.cache"},
        {"/songs/a.bat", "/songs/a.cache"},
        {"/songs/a.txt.bat", "/songs/a.txt.cache"},
        {"C:\\x\\my^song.vos", "C:\\x\\mysong.cache"},
        {"/my.songs/take", "/my.songs/take.cache"},
        {"C:\\v1.2\\take", "C:\\v1.2\\take.cache"},
        {"/a^b/c^d.wsq", "/a^b/cd.cache"},
        {"take", "take.cache"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(CacheFolderFor(c.project), c.cache) << c.project.toStdString();
}

// voiceList lines are a tab-separated name and folder, and a third field may follow. Twin and
// Twin2 share one folder, and the name Bank appears with two different folders.
PathContext Context() {
    PathContext c;
    c.programFolder = "/opt/voko";
    c.voiceRoot = "/opt/voko/voice/";
    c.home = "/home/u";
    c.voiceList = {"Alto\t/srv/banks/alto\timg", "Twin\t/srv/banks/twin", "Twin2\t/srv/banks/twin",
                   "Bank\t/srv/other", "Bank\t/srv/second"};
    return c;
}

// Each row: the folder as the project holds it and as the song script stores it; both directions.
TEST(ProjectPathsTest, VoiceFoldersAreStoredPortablyAndReadBack) {
    const struct {
        QString folder;
        QString stored;
    } cases[] = {
        {"/home/u/banks/x", "%HOME%/banks/x"},     {"/home/u", "%HOME%"},
        {"/opt/voko/voice/tenor", "%VOICE%tenor"}, {"/opt/voko/oto", "oto"},
        {"/opt/voko/oto\\sub", "oto\\sub"},        {"/srv/banks/alto", "*Alto"},
        {"/srv/banks/twin", "/srv/banks/twin"},  // two banks share it: no name can stand for it
        {"/opt/voko2/bank", "/opt/voko2/bank"},  // beside the program folder, not inside it
        {"/home/user2/bank", "/home/user2/bank"},  {"C:\\banks\\w", "C:\\banks\\w"},
    };
    const PathContext c = Context();
    for (const auto& row : cases) {
        EXPECT_EQ(StoreVoiceDir(row.folder, c), row.stored) << row.folder.toStdString();
        EXPECT_EQ(ExpandVoiceDir(row.stored, c), row.folder) << row.stored.toStdString();
    }
}

// ExpandVoiceDir replaces each "%HOME%", not only a leading one. A bank name found twice takes its
// first folder, and an unknown name loses only its "*".
TEST(ProjectPathsTest, StoredVoiceFoldersFromElsewhereExpand) {
    PathContext c = Context();
    const struct {
        QString stored;
        QString folder;
    } cases[] = {
        {"*Bank", "/srv/other"},  // the first bank of that name
        {"*Nobody", "Nobody"},    // no such bank: the bare name stays
        {"%HOME%\\a\\%HOME%", "/home/u\\a\\/home/u"},
        {"", ""},  // no voice folder stays none, not the program folder
        {"\\\\server\\bank", "\\\\server\\bank"},
        {"%VOICE%", "/opt/voko/voice/"},
    };
    for (const auto& row : cases)
        EXPECT_EQ(ExpandVoiceDir(row.stored, c), row.folder) << row.stored.toStdString();

    // The home folder comes first even for a voice root inside it.
    c.voiceRoot = "/home/u/voices/";
    // The voice root lies inside home here, and home still wins.
    EXPECT_EQ(StoreVoiceDir("/home/u/voices/a", c), "%HOME%/voices/a");
    c.home.clear();
    // With no home folder set, the voice root rule applies instead.
    EXPECT_EQ(StoreVoiceDir("/home/u/voices/a", c), "%VOICE%a");
}

// Tool paths become relative only inside the program folder; a sibling folder whose name merely
// starts the same stays absolute, and each stored form expands back to the path.
TEST(ProjectPathsTest, ToolsAreStoredRelativeToTheProgramFolderOnlyWhenInside) {
    const struct {
        QString path;
        QString stored;
    } cases[] = {
        {"/opt/voko/resampler", "resampler"},
        {"/opt/voko/tools/warbler", "tools/warbler"},
        {"/opt/voko2/resampler", "/opt/voko2/resampler"},
        {"/usr/bin/splicer", "/usr/bin/splicer"},
        {"C:\\tools\\x.exe", "C:\\tools\\x.exe"},
    };
    const PathContext c = Context();
    for (const auto& row : cases) {
        EXPECT_EQ(StoreToolPath(row.path, c), row.stored) << row.path.toStdString();
        EXPECT_EQ(ExpandToolPath(row.stored, c), row.path) << row.stored.toStdString();
    }
}

// Outputs are stored relative to the project file's folder, with "\" paths as well as "/" ones. A
// project with no folder leaves the path as it is, and both directions round-trip.
TEST(ProjectPathsTest, OutputsAreStoredRelativeToTheProjectsFolder) {
    const struct {
        QString project;
        QString path;
        QString stored;
    } cases[] = {
        {"/songs/a.vos", "/songs/a.wav", "a.wav"},
        {"/songs/a.vos", "/songs/out/a.wav", "out/a.wav"},
        {"/songs/a.vos", "/other/a.wav", "/other/a.wav"},
        {"C:\\songs\\a.vos", "C:\\songs\\a.wav", "a.wav"},
        {"a.vos", "a.wav", "a.wav"},  // no folder: stays as it is
    };
    for (const auto& row : cases) {
        EXPECT_EQ(StoreInProjectFolder(row.path, row.project), row.stored) << row.path.toStdString();
        EXPECT_EQ(ExpandInProjectFolder(row.stored, row.project), row.path) << row.stored.toStdString();
    }
}

}  // namespace
