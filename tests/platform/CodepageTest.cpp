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

// One broken byte costs one "?", wherever it stands; the bytes after it read as they are.
TEST(Codepage, FromAnsiReadsBackAndReplacesBrokenBytes) {
    const AnsiCase cases[] = {
        {u"あ", QByteArray("\x82\xA0")},
        {u"歌声.wav", QByteArray("\x89\xCC\x90\xBA.wav")},
        {u"a?", QByteArray("a\x82")},  // lead byte cut off at the end
        {u"a? b", QByteArray("a\x82 b")},
        {u"a?b", QByteArray("a\xA0"
                            "b")},
        {u"a?\r\nあ", QByteArray("a\x82\r\n\x82\xA0")},
        {u"", QByteArray()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Codepage::FromAnsi(c.bytes), QString::fromUtf16(c.text)) << c.bytes.toHex().toStdString();
    }
}

// Files that hold paths stay CP932 while every character comes back from it as it was, and are UTF-8
// after a byte order mark otherwise, one-way mappings included ("¥" would come back as "\\").
TEST(Codepage, AnsiOrUtf8KeepsCp932WhileEveryCharacterRoundTrips) {
    const struct {
        const char16_t* text;
        bool fits;
    } cases[] = {
        {u"", true},         {u"C:\\音源\\髙橋①～ｶﾅ", true},
        {u"/home/é", false}, {u"한", false},
        {u"x😀y", false},     {u"¥", false},
        {u"〜", false},      {u"ゔ", false},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(Codepage::FitsAnsi(text), c.fits) << text.toStdString();
        const QByteArray bytes = Codepage::ToAnsiOrUtf8(text);
        EXPECT_EQ(bytes, c.fits ? Codepage::ToAnsi(text) : "\xEF\xBB\xBF" + text.toUtf8())
            << text.toStdString();
        EXPECT_EQ(Codepage::FromAnsiOrUtf8(bytes), text) << text.toStdString();
    }
    // Without the mark the bytes are CP932, whatever else they could be.
    EXPECT_EQ(Codepage::FromAnsiOrUtf8("\xC3\xA9"), Codepage::FromAnsi("\xC3\xA9"));
}

TEST(Codepage, Utf16LeWithAndWithoutByteOrderMark) {
    const QString text = QString::fromUtf16(u"aあ");
    EXPECT_EQ(Codepage::ToUtf16Le(text), QByteArray("\xFF\xFE\x61\x00\x42\x30", 6));
    EXPECT_EQ(Codepage::ToUtf16Le(text, false), QByteArray("\x61\x00\x42\x30", 4));
    EXPECT_EQ(Codepage::FromUtf16Le(Codepage::ToUtf16Le(text)), text);
    EXPECT_EQ(Codepage::FromUtf16Le(Codepage::ToUtf16Le(text, false)), text);
}

}  // namespace
