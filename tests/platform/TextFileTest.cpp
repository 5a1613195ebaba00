// ANSI and UTF-16 text files: line splitting, CR LF writing, atomic replacement.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "Codepage.h"
#include "Fs.h"
#include "RuntimeError.h"
#include "TextFile.h"

namespace {

// Each of CR LF, a lone LF and a lone CR ends one line, and a line end at the very end adds no
// empty line after it. So "" gives no lines, "\r\n" gives one empty line, and "a\n\rb" gives an
// empty line between "a" and "b", because an LF followed by a CR counts as two line ends and not
// one pair.
TEST(TextFile, SplitLinesOnAnyLineEnd) {
    const struct {
        const char* text;
        QStringList lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\rb\r\n\r\n", {"a", "b", ""}},
        {"\r\n", {""}},
        {"a\n\rb", {"a", "", "b"}},
    };
    // The input text is streamed with each failure, so the failing case is named in the output.
    for (const auto& c : cases)
        EXPECT_EQ(TextFile::SplitLines(QString::fromLatin1(c.text)), c.lines) << c.text;
}

// Each test gets its own temporary folder, which QTemporaryDir removes when the fixture is
// destroyed.
class TextFileOnDisk : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString Path(const QString& name) { return dir.path() + u'/' + name; }
};

// Every line is written with CR LF after it, the last one too. Three lines give three CR LF pairs,
// and reading the file back returns the same three lines, the empty last line included.
TEST_F(TextFileOnDisk, AnsiLinesWriteCrLfInCp932AndReadBack) {
    const QStringList lines = {QString::fromUtf16(u"歌"), "b", ""};
    TextFile::WriteAnsiLines(Path("a.txt"), lines);
    EXPECT_EQ(Fs::ReadAll(Path("a.txt")), QByteArray("\x89\xCC\r\nb\r\n\r\n"));
    EXPECT_EQ(TextFile::ReadAnsiLines(Path("a.txt")), lines);
    // A character that CP932 cannot encode is written as '?', so "x€" is stored as the two bytes
    // "x?".
    TextFile::WriteAnsiText(Path("b.txt"), QString::fromUtf16(u"x€"));
    EXPECT_EQ(Fs::ReadAll(Path("b.txt")), QByteArray("x?"));
}

// A missing file is reported as a RuntimeError whose number is ErrFileNotFound and whose
// description is "File not found".
TEST_F(TextFileOnDisk, MissingFileIsErrorFileNotFound) {
    try {
        TextFile::ReadAnsiLines(Path("none.txt"));
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), ErrFileNotFound);
        EXPECT_EQ(e.Description(), QStringLiteral("File not found"));
    }
}

// The old text is longer than the new one, so reading back exactly "new" shows the file was
// replaced rather than overwritten in place. Listing hidden files as well shows that no temporary
// file was left next to it.
TEST_F(TextFileOnDisk, AtomicWriteReplacesWholeFileAndKeepsItsMode) {
    TextFile::WriteAnsiText(Path("s.ini"), "old text that is longer");
    ::chmod(QFile::encodeName(Path("s.ini")).constData(), 0640);
    TextFile::WriteAnsiText(Path("s.ini"), "new");
    EXPECT_EQ(Fs::ReadAll(Path("s.ini")), QByteArray("new"));
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(Path("s.ini")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"s.ini"});
}

// A target in a missing folder throws, and the folder stays empty, with no hidden temporary file
// either.
TEST_F(TextFileOnDisk, AtomicWriteIntoMissingFolderFailsAndLeavesNothing) {
    EXPECT_THROW(TextFile::WriteAnsiText(Path("no/s.ini"), "x"), RuntimeError);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

// The trailing CR LF adds no empty line, and the first line read back starts with its own text,
// with no byte order mark in front of it.
TEST_F(TextFileOnDisk, Utf16LinesDropByteOrderMark) {
    Fs::WriteAll(Path("t.txt"), Codepage::ToUtf16Le(QString::fromUtf16(u"Caption=開く\r\nx=y\r\n")));
    EXPECT_EQ(TextFile::ReadUtf16Lines(Path("t.txt")),
              (QStringList{QString::fromUtf16(u"Caption=開く"), "x=y"}));
}

}  // namespace
