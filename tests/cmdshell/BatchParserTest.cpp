// Which lines a batch may hold: exactly those the render batch and its helper are made of.
#include <gtest/gtest.h>

#include "BatchError.h"
#include "BatchParser.h"

namespace {

using Kind = BatchCommand::Kind;

// Lines without a leading @ run with echo, except labels and empty lines. The & in the rem line
// and in the quoted set value makes no operator. A quoted program variable at the start of a line
// reads as Start.
TEST(BatchParserTest, ReadsTheLinesOfRenderBatches) {
    struct Case {
        const char* line;
        Kind kind;
        bool echo;
    } cases[] = {
        {"@rem project=my song & more", Kind::Nothing, false},
        {"@set flag=\"B50 & g-5\"", Kind::Set, false},
        {"@set env=", Kind::Set, false},
        {"", Kind::Nothing, false},
        {"@del \"%output%\"", Kind::Del, false},
        {"@mkdir \"%cachedir%\"", Kind::Mkdir, false},
        {"call %helper% \"%oto%\\a.wav\" C4 480@120.00+10.0 50 12.5 550 80.0 20.0 12", Kind::Call, true},
        {"\"%tool%\" \"%output%\" \"%oto%\\R.wav\" 0 480@120.00+0.0 0 0", Kind::Start, true},
        {"@\"%resamp%\" %1 %temp% %2 100 %flag% %5 %6 %7 %8 %params%", Kind::Start, false},
        {"@if exist %temp% goto A", Kind::IfExist, false},
        {"@if exist \"%cachedir%\\%9_*.wav\" del \"%cachedir%\\%9_*.wav\"", Kind::IfExist, false},
        {"@if not exist \"%output%.whd\" goto E", Kind::IfExist, false},
        {"copy /Y \"%output%.whd\" /B + \"%output%.dat\" /B \"%output%\"", Kind::Copy, true},
        {"copy /Y /B \"a.whd\" + /B \"a.dat\" \"a\"", Kind::Copy, true},
        {"del \"%output%.whd\"", Kind::Del, true},
        {":E", Kind::Label, false},
        {"goto E", Kind::Goto, true},
    };
    for (const Case& c : cases) {
        BatchCommand command = BatchParser::Parse(c.line);
        EXPECT_EQ(command.kind, c.kind) << c.line;
        EXPECT_EQ(command.echo, c.echo) << c.line;
    }
}

// The /Y and /B switches and the + are dropped, leaving the sources in order and the destination
// last; Literal gives each word without its quotes.
TEST(BatchParserTest, CopyKeepsSourcesThenDestination) {
    BatchCommand command = BatchParser::Parse("copy /Y \"o.whd\" /B + \"o.dat\" /B \"o\"");
    ASSERT_EQ(command.words.size(), 3u);
    EXPECT_EQ(command.words[0].Literal(), "o.whd");
    EXPECT_EQ(command.words[2].Literal(), "o");
}

// Parse throws BatchError for every other form: other commands, redirection and chaining, a
// program variable that is unquoted, unknown or joined to its argument, a literal program path,
// loops, set without name=value, call to a label, the wrong number of words, and other if forms.
TEST(BatchParserTest, RefusesEveryOtherLine) {
    const char* lines[] = {
        "echo hello",
        "@echo off",
        "dir",
        "start calc",
        "cmd /c calc",
        "\"%tool%\" a > log.txt",
        "\"%tool%\" a | more",
        "\"%tool%\" a & calc",
        "\"%tool%\" a && calc",
        "%tool% unquoted",
        "\"%other%\" x",
        "\"%tool%\"x y",
        "\"/bin/sh\" -c x",
        "for %%i in (*) do del %%i",
        "set /a x=1",
        "set",
        "set x y",
        "call :sub",
        "call",
        "goto",
        "goto A B",
        "del /S /Q x",
        "del",
        "mkdir",
        "copy a",
        "copy a + b",
        "copy /V a b",
        "copy a b c",
        "if exist x echo y",
        "if exist x",
        "if errorlevel 1 goto E",
        "if \"a\"==\"b\" goto E",
    };
    for (const char* line : lines) EXPECT_THROW(BatchParser::Parse(line), BatchError) << line;
}

}  // namespace
