// The lyric line's words and the length and pitch tokens between them.
#include <gtest/gtest.h>

#include "LyricLineScan.h"

namespace LyricLineScan {
// Lets gtest print a LyricWord as word/length/note in failure output; argument-dependent lookup
// finds it because it is in LyricLineScan.
void PrintTo(const LyricWord& w, std::ostream* os) { *os << w.word.toStdString() << "/" << w.length << "/" << w.note; }
}  // namespace LyricLineScan

namespace {

QString U(const char16_t* text) { return QString::fromUtf16(text); }

// One input line and the full list of words Scan must return, in order.
struct ScanCase {
    QString line;
    std::vector<LyricLineScan::LyricWord> words;
};

TEST(LyricLineScan, SplitsWordsAndAppliesTokens) {
    // With no tokens every word gets the start length 1920 and note 36. /L sets the length for the
    // words that follow: L8 gives 960, L16 gives 480, L1 gives 7680, while L5 and L64 leave it at
    // 1920. /D4 gives 38.
    const ScanCase cases[] = {
        {U(u" あ/L8か/D4さ "), {{U(u"あ"), 1920, 36}, {U(u"か"), 960, 36}, {U(u"さ"), 960, 38}}},
        {U(u"きゃ"), {{U(u"きゃ"), 1920, 36}}},
        {U(u"き ゃ"), {{U(u"き"), 1920, 36}, {U(u"ゃ"), 1920, 36}}},
        {U(u"\"ありがとう\"か"), {{U(u"ありがとう"), 1920, 36}, {U(u"か"), 1920, 36}}},
        {U(u"\"\"か"), {{QString(), 1920, 36}, {U(u"か"), 1920, 36}}},
        {U(u"\"abc"), {{U(u"ab"), 1920, 36}}},
        {U(u"/L5か/L64き"), {{U(u"か"), 1920, 36}, {U(u"き"), 1920, 36}}},
        {U(u"/L16か/L1き"), {{U(u"か"), 480, 36}, {U(u"き"), 7680, 36}}},
        {U(u"/c4か"), {{U(u"4"), 1920, 36}, {U(u"か"), 1920, 36}}},
        {U(u"/F#3か/Eb5き/Cxく"), {{U(u"か"), 1920, 30}, {U(u"き"), 1920, 51}, {U(u"く"), 1920, 51}}},
        {U(u"か/C"), {{U(u"か"), 1920, 36}}},
        {U(u"か/C#"), {{U(u"か"), 1920, 36}}},
        {U(u"/Xか"), {{U(u"か"), 1920, 36}}},
        {U(u"か/"), {{U(u"か"), 1920, 36}, {U(u"/"), 1920, 36}}},
        // A character beyond the basic plane is one character: a word, or the one a token consumes.
        {U(u"a😀b𠮷c"),
         {{"a", 1920, 36}, {U(u"😀"), 1920, 36}, {"b", 1920, 36}, {U(u"𠮷"), 1920, 36}, {"c", 1920, 36}}},
        {U(u"𠮷ゃ😀"), {{U(u"𠮷ゃ"), 1920, 36}, {U(u"😀"), 1920, 36}}},
        {U(u"/😀か/L😀き/C😀く"), {{U(u"か"), 1920, 36}, {U(u"き"), 1920, 36}, {U(u"く"), 1920, 36}}},
        {U(u"\"ab😀"), {{"ab", 1920, 36}}},
        {U(u"か😀"), {{U(u"か"), 1920, 36}, {U(u"😀"), 1920, 36}}},
        {U(u"/L8"), {}},
        {U(u"   "), {}},
    };
    // 1920 is the starting length passed to Scan; the line is printed on failure to tell the cases
    // apart.
    for (const auto& c : cases) EXPECT_EQ(LyricLineScan::Scan(c.line, 1920), c.words) << c.line.toStdString();
}

}  // namespace
