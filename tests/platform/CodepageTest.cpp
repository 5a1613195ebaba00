// CP932 and UTF-16LE conversions.
#include <gtest/gtest.h>

#include "Codepage.h"

namespace {

struct AnsiCase {
    const char16_t* text;
    QByteArray bytes;
};

TEST(Codepage, ToAnsiMapsEachCharacterOrWritesQuestionMark) {
    const AnsiCase cases[] = {
        {u"あ", QByteArray("\x82\xA0")},
        {u"A\\~", QByteArray("A\\~")},
        {u"ｱ", QByteArray("\xB1")},
        {u"～", QByteArray("\x81\x60")},
        {u"€", QByteArray("?")},
        {u"a€b", QByteArray("a?b")},
        {u"x😀y", QByteArray("x?y")},  // a surrogate pair is one character
        {u"歌声.wav", QByteArray("\x89\xCC\x90\xBA.wav")},
    };
    for (const auto& c : cases) {
        QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(Codepage::ToAnsi(text), c.bytes) << text.toStdString();
    }
}

TEST(Codepage, FromAnsiReadsBackAndReplacesBrokenBytes) {
    EXPECT_EQ(Codepage::FromAnsi(QByteArray("\x82\xA0")), QString::fromUtf16(u"あ"));
    EXPECT_EQ(Codepage::FromAnsi(QByteArray("\x89\xCC\x90\xBA.wav")), QString::fromUtf16(u"歌声.wav"));
    EXPECT_EQ(Codepage::FromAnsi(QByteArray("a\x82")), QStringLiteral("a?"));  // lead byte cut off at the end
    EXPECT_EQ(Codepage::FromAnsi(QByteArray()), QString());
}

TEST(Codepage, Utf16LeWithAndWithoutByteOrderMark) {
    const QString text = QString::fromUtf16(u"aあ");
    EXPECT_EQ(Codepage::ToUtf16Le(text), QByteArray("\xFF\xFE\x61\x00\x42\x30", 6));
    EXPECT_EQ(Codepage::ToUtf16Le(text, false), QByteArray("\x61\x00\x42\x30", 4));
    EXPECT_EQ(Codepage::FromUtf16Le(Codepage::ToUtf16Le(text)), text);
    EXPECT_EQ(Codepage::FromUtf16Le(Codepage::ToUtf16Le(text, false)), text);
}

}  // namespace
