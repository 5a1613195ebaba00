// Trapping errors in command handlers.
#include <gtest/gtest.h>

#include <stdexcept>

#include "ErrorTrap.h"
#include "GlobalSettings.h"
#include "RuntimeError.h"

namespace {

// The message sink records each message as "title|text" in shown instead of displaying it;
// DebugMode is forced off before and after each test, and the sink is cleared in TearDown.
class ErrorTrapTest : public ::testing::Test {
protected:
    void SetUp() override {
        GlobalSettings::App().DebugMode = false;
        ErrorTrap::SetMessageSink(
            [this](const QString& text, const QString& title) { shown << title + u'|' + text; });
    }
    void TearDown() override {
        ErrorTrap::SetMessageSink({});
        GlobalSettings::App().DebugMode = false;
    }
    QStringList shown;
};

// TrapErrors returns true when the body finishes and false when it throws, then shows one message:
// a RuntimeError's own text, else the text for its number, a std::exception's what(), or a generic
// text for any other thrown value.
TEST_F(ErrorTrapTest, TrappedErrorsShowTheirDescription) {
    const struct {
        std::function<void()> body;
        QString title;
        bool completed;
        QStringList shown;
    } cases[] = {
        {[] {}, QString::fromUtf16(u"予期せぬエラー"), true, {}},
        {[] { throw RuntimeError(ErrSubscript); },
         QString::fromUtf16(u"予期せぬエラー"),
         false,
         {QString::fromUtf16(u"予期せぬエラー|Subscript out of range")}},
        {[] { throw RuntimeError(ErrPathAccess, QString::fromUtf16(u"書けません")); },
         QString::fromUtf16(u"予期しないエラー"),
         false,
         {QString::fromUtf16(u"予期しないエラー|書けません")}},
        {[] { throw std::runtime_error("boom"); }, "T", false, {"T|boom"}},
        {[] { throw 42; }, "T", false, {"T|Application-defined or object-defined error"}},
    };
    for (const auto& c : cases) {
        shown.clear();
        // The one-argument call covers the default title, and the two-argument call the others.
        const bool completed = c.title == QString::fromUtf16(u"予期せぬエラー") ? TrapErrors(c.body)
                                                                                : TrapErrors(c.body, c.title);
        EXPECT_EQ(completed, c.completed);
        EXPECT_EQ(shown, c.shown);
    }
}

// In debug mode a trapped error exits with code 1 and the description on stderr; the threadsafe
// style runs the death test in a re-executed child, so this process's shown list stays empty.
TEST_F(ErrorTrapTest, DebugModeEndsTheProgramWithTheErrorOnStderr) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            GlobalSettings::App().DebugMode = true;
            TrapErrors([] { throw RuntimeError(ErrDivZero); });
        },
        ::testing::ExitedWithCode(1), "Division by zero");
    EXPECT_TRUE(shown.isEmpty());
}

// Both stop the body at the throw, return false and show nothing, so after counts only the second
// call.
TEST_F(ErrorTrapTest, IgnoreAndSkipPassOverErrorsWithoutAMessage) {
    int after = 0;
    EXPECT_FALSE(IgnoreErrors([&] {
        throw RuntimeError(ErrFileNotFound);
        ++after;
    }));
    EXPECT_TRUE(IgnoreErrors([&] { ++after; }));
    EXPECT_FALSE(SkipErrors([] { throw std::runtime_error("x"); }));
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(shown.isEmpty());
}

// Debug mode ends the program for IgnoreErrors, while SkipErrors still swallows the error and
// returns false.
TEST_F(ErrorTrapTest, DebugModeEndsIgnoredErrorsButNotSkippedOnes) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    GlobalSettings::App().DebugMode = true;
    EXPECT_FALSE(SkipErrors([] { throw RuntimeError(ErrPathAccess); }));
    EXPECT_EXIT(IgnoreErrors([] { throw RuntimeError(ErrPathNotFound); }), ::testing::ExitedWithCode(1),
                "Path not found");
}

}  // namespace
