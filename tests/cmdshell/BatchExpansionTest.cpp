// Words are split before values are put in, so values never change how a line is read.
#include <gtest/gtest.h>

#include "BatchLexer.h"
#include "BatchScope.h"

namespace {

using Args = std::vector<std::string>;

// Tokenises the line before anything is expanded, and only then turns each token into arguments,
// so an expanded value can add words but never quotes or operators that change the split. A token
// may add no argument (%unset%), one, or several (an unquoted value with spaces).
Args Arguments(const BatchScope& scope, const std::string& line) {
    BatchLexer::Result lexed = BatchLexer::Tokenise(line);
    Args args;
    for (const BatchToken& token : lexed.tokens) scope.AppendArguments(token, args);
    return args;
}

// One scope for the tests below: values with spaces, literal quotes, shell characters and a nested
// %oto% reference, plus five parameters with a flag for each. The flagged empty fourth still
// yields an empty argument, while the unset %6 yields none.
BatchScope RenderScope() {
    BatchScope scope;
    scope.Set("oto", "/home/u/my bank");
    scope.Set("cachedir", "my song.cache");
    scope.Set("params", "100 0 !120 AB#3#");
    scope.Set("env", "0 5 35 0 100 100 0 20");
    scope.Set("flag", "\"\"");
    scope.Set("temp", "\"my song.cache\\3_a_C4_550.wav\"");
    scope.Set("risky", "a&b|c;d $(touch x) `id` 50% %oto%");
    scope.Set("half", "a\"b c");
    scope.SetParameters("helper.bat", {"/home/u/my bank\\a.wav", "C4", "480@120.00+10.0", "", "12.5"},
                        {true, false, false, true, false});
    return scope;
}

TEST(BatchExpansionTest, ProgramArgumentsFollowTheWrittenWords) {
    BatchScope scope = RenderScope();
    struct Case {
        const char* line;
        Args expected;
    } cases[] = {
        {"%params%", {"100", "0", "!120", "AB#3#"}},
        {"%env%", {"0", "5", "35", "0", "100", "100", "0", "20"}},
        {"%flag%", {""}},
        {"\"\"", {""}},
        {"x \"\" y", {"x", "", "y"}},
        {"%temp%", {"my song.cache\\3_a_C4_550.wav"}},
        {"\"%oto%\\R.wav\" 0", {"/home/u/my bank\\R.wav", "0"}},
        {"%1 %2 %3 %4 %5 %6", {"/home/u/my bank\\a.wav", "C4", "480@120.00+10.0", "", "12.5"}},
        {"%risky%", {"a&b|c;d", "$(touch", "x)", "`id`", "50%", "%oto%"}},
        {"\"%risky%\"", {"a&b|c;d $(touch x) `id` 50% %oto%"}},
        {"%half% next", {"ab c", "next"}},
        {"%unset% x", {"x"}},
        {"\"%unset%\" x", {"", "x"}},
        {"50% 100%%", {"50%", "100%"}},
        {"pre%params%post", {"pre100", "0", "!120", "AB#3#post"}},
    };
    // Among the cases, a value's own quotes (%flag%, %temp%) group its words and then vanish, and
    // the unmatched quote in %half% is dropped. %risky% is neither expanded again nor run. %%
    // becomes one % and a lone % stays. Text written next to %params% joins its first and last
    // words.
    for (const Case& c : cases) EXPECT_EQ(Arguments(scope, c.line), c.expected) << c.line;
}

// Operand gives one token as a single string: spaces stay even when unquoted (%params%), and
// quotes that came from a value are removed. %9 is unset here, so it adds nothing to the cache
// pattern.
TEST(BatchExpansionTest, OperandsStayWholeAndLoseValueQuotes) {
    BatchScope scope = RenderScope();
    struct Case {
        const char* word;
        const char* expected;
    } cases[] = {
        {"\"%cachedir%\\%9_*.wav\"", "my song.cache\\_*.wav"},
        {"%temp%", "my song.cache\\3_a_C4_550.wav"},
        {"%1", "/home/u/my bank\\a.wav"},
        {"%params%", "100 0 !120 AB#3#"},
    };
    for (const Case& c : cases) {
        BatchLexer::Result lexed = BatchLexer::Tokenise(c.word);
        ASSERT_EQ(lexed.tokens.size(), 1u) << c.word;
        EXPECT_EQ(scope.Operand(lexed.tokens[0]), c.expected) << c.word;
    }
}

// With nine parameters %9 is 13, so the pattern becomes 13_*.wav. ExpandText keeps quotes, expands
// each reference once (the %oto% inside %risky% stays as text), finds names in any case (%OTO%),
// and leaves %no name% as written.
TEST(BatchExpansionTest, SetValuesExpandOnceAndKeepTheirQuotes) {
    BatchScope scope = RenderScope();
    scope.SetParameters("helper.bat", {"1", "2", "3", "4", "5", "6", "7", "8", "13"}, {});
    EXPECT_EQ(scope.ExpandText("\"%cachedir%\\%9_*.wav\""), "\"my song.cache\\13_*.wav\"");
    EXPECT_EQ(scope.ExpandText("%risky%"), "a&b|c;d $(touch x) `id` 50% %oto%");
    EXPECT_EQ(scope.ExpandText("100% of %% and %no name% %OTO%"), "100% of % and %no name% /home/u/my bank");
}

// hasOperator looks only at the line as written and only outside quotes: & and | inside a quoted
// path, or inside a variable's value, do not count.
TEST(BatchExpansionTest, OperatorsCountOnlyOutsideQuotes) {
    EXPECT_TRUE(BatchLexer::Tokenise("\"%tool%\" a > b").hasOperator);
    EXPECT_TRUE(BatchLexer::Tokenise("\"%tool%\" a|b").hasOperator);
    EXPECT_FALSE(BatchLexer::Tokenise("call %helper% \"%oto%\\a&b|c.wav\" C4").hasOperator);
    EXPECT_FALSE(BatchLexer::Tokenise("\"%tool%\" %risky%").hasOperator);
}

}  // namespace
