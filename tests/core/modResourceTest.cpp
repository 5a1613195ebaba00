// Reading translation files: UTF-16LE "key=value" lines naming the window and its controls.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "../support/TestFiles.h"
#include "AppPaths.h"
#include "ModEnc.h"
#include "modResource.h"

namespace modResource {

// Google Test finds this PrintTo through the namespace of FormText, so a failed list comparison
// prints each text as {control, property, value} instead of raw bytes.
void PrintTo(const FormText& t, std::ostream* out) {
    *out << '{' << t.control.toStdString() << ", " << t.property.toStdString() << ", "
         << t.value.toStdString() << '}';
}

}  // namespace modResource

namespace {

using modResource::FormText;

// Each QChar's 16-bit code unit goes in as two little-endian bytes, so "A" becomes 0x41 0x00. No
// byte-order mark is added, so only the case that tests marks carries one.
QByteArray Utf16(const QString& text) {
    QByteArray bytes;
    for (QChar c : text) TestFiles::PutLe(bytes, c.unicode(), 2);
    return bytes;
}

// Files name controls in this encoded form, while the parsed FormText names the control plainly as
// "cmdOK". The cases therefore check that ParseFormTexts decodes the name, and that a hyphen
// inside the encoded name is ignored.
const QString cmdOK = ModEnc::EncodeResName("cmdOK");

TEST(modResource, ParsesTheLinesTheFormatAccepts) {
    const QString bom(QChar(0xFEFF));
    const QString frozen = QString(QChar(0x5BFF)) + QChar(0xFE30);
    const struct {
        const char* name;
        QString text;
        QList<FormText> texts;
    } cases[] = {
        {"window caption", "Caption=Main\r\n", {{"", "Caption", "Main"}}},
        {"quoted value", "Caption=\"Main\"\r\n", {{"", "Caption", "Main"}}},
        {"two quotes stay", "Caption=\"\"\r\n", {{"", "Caption", "\"\""}}},
        {"control texts",
         cmdOK + ".Caption=OK\r\n" + cmdOK + ".ToolTipText=Go\r\n",
         {{"cmdOK", "Caption", "OK"}, {"cmdOK", "ToolTipText", "Go"}}},
        {"hyphens in the name",
         cmdOK.left(3) + "-" + cmdOK.mid(3) + ".Caption=OK\r\n",
         {{"cmdOK", "Caption", "OK"}}},
        {"two equals signs", "Caption=a=b\r\n", {}},
        {"two dots", cmdOK + ".x.Caption=OK\r\n", {}},
        {"other property", cmdOK + ".Text=OK\r\n", {}},
        {"empty name", ".Caption=OK\r\n", {}},
        {"keys keep their case", "caption=x\r\n" + cmdOK + ".caption=x\r\n", {}},
        {"no line end on the last line", "Caption=A\r\nCaption=B", {{"", "Caption", "A"}}},
        {"byte-order marks anywhere", bom + "Cap" + bom + "tion=A\r\n", {{"", "Caption", "A"}}},
        {"the unit after CR is dropped",
         "Caption=A\rXCaption=B\r\n",
         {{"", "Caption", "A"}, {"", "Caption", "B"}}},
        {"any other character", "Caption=" + frozen + "\r\n", {{"", "Caption", frozen}}},
    };
    // SCOPED_TRACE tags any failing expectation with the case name, since every case runs in the
    // same loop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(modResource::ParseFormTexts(Utf16(c.text)), c.texts);
    }
}

class modResourceFiles : public ::testing::Test {
protected:
    // The program folder points at a fresh temporary directory, so the loaders look for the res
    // folder there and start with neither the folder nor its files.
    void SetUp() override { AppPaths::SetProgramFolderForTests(dir.path()); }
    // The program folder and the text applier are both global. Resetting them here keeps this
    // fixture's folder and recorder out of later tests.
    void TearDown() override {
        AppPaths::SetProgramFolderForTests({});
        modResource::SetTextApplier({});
    }
    QTemporaryDir dir;
};

TEST_F(modResourceFiles, AppliesTheFormsFileOfEachKindThroughTheWindowLayer) {
    QObject form;
    form.setObjectName("Form1");
    QStringList applied;
    // The recorder turns every applied text into "window|control|property|value". Returning true
    // reports each text as applied.
    modResource::SetTextApplier([&](QObject* target, const FormText& text) {
        applied << target->objectName() + "|" + text.control + "|" + text.property + "|" + text.value;
        return true;
    });
    // With no res folder and then no file, the loader applies nothing and does not fail, as the
    // empty list checked below shows.
    modResource::LoadMenuTexts(&form);  // no res folder
    QDir(dir.path()).mkdir("res");
    modResource::LoadMenuTexts(&form);  // no file
    EXPECT_TRUE(applied.isEmpty());
    // Each loader reads only its own kind of file. The two texts therefore arrive in call order,
    // and an empty control field stands for the window itself.
    TestFiles::Write(dir.filePath("res/balflcjzy.menustring.txt"), Utf16("Caption=Menu\r\n"));
    TestFiles::Write(dir.filePath("res/balflcjzy.labelbuttonstring.txt"), Utf16(cmdOK + ".Caption=OK\r\n"));
    modResource::LoadMenuTexts(&form);
    modResource::LoadLabelButtonTexts(&form);
    EXPECT_EQ(applied, QStringList({"Form1||Caption|Menu", "Form1|cmdOK|Caption|OK"}));
}

}  // namespace
