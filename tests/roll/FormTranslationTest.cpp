// Every window applies its own translation file when it loads: its caption and a control's caption change.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>

#include "../support/EditorSandbox.h"
#include "../support/WidgetApp.h"
#include "Codepage.h"
#include "Dialog.h"
#include "EnvelopeModel.h"
#include "Form2.h"
#include "Form3.h"
#include "FormTexts.h"
#include "InputBoxDialog.h"
#include "ModEnc.h"
#include "ModalDialogs.h"
#include "ScriptedPrompts.h"
#include "SoundListOwner.h"
#include "frmAutoBibrato.h"
#include "frmAutoCombine.h"
#include "frmAutoPitch.h"
#include "frmDefaultProperty.h"
#include "frmEditBox.h"
#include "frmEditFreqList.h"
#include "frmFreqGen.h"
#include "frmFreqGenProgress.h"
#include "frmFromList.h"
#include "frmMode2.h"
#include "frmNotePropEx.h"
#include "frmNoteProperty.h"
#include "frmOmakase.h"
#include "frmOptions.h"
#include "frmOtoEdit.h"
#include "frmPluginExecute.h"
#include "frmPrefixmap.h"
#include "frmSelectTrack.h"
#include "frmShowRunning.h"
#include "frmSurffixBroker.h"
#include "frmVoiceProperty.h"
#include "frmVoicesetManager.h"
#include "frmVolumeFunctionizer.h"
#include "modResource.h"

namespace {

// Minimal SoundListOwner for frmFromList: OwnerWidget hands out the member window, the tempo box
// always reads 120, and InsertTonePub does nothing, so the dialog can be built without a main
// editor window.
class ListOwner : public SoundListOwner {
public:
    QWidget* OwnerWidget() override { return &window; }
    QString TempoBoxText() const override { return QStringLiteral("120"); }
    void InsertTonePub(QString&, qint32, qint32, bool) override {}
    // Lives as long as the ListOwner; the frmFromList form returned in the test is owned by it, so
    // that form goes away with listOwner at the end of the test.
    QWidget window;
};

// The first named button of a form, else its first named label: a control with a caption.
QWidget* CaptionedControl(QWidget& form) {
    // Buttons are searched before labels; unnamed children and those whose name starts with qt_
    // (Qt's own internal widgets) are skipped, since a translation file can only address a control
    // by name.
    for (auto* button : form.findChildren<QAbstractButton*>()) {
        if (!button->objectName().isEmpty() && !button->objectName().startsWith(u"qt_")) return button;
    }
    for (auto* label : form.findChildren<QLabel*>()) {
        if (!label->objectName().isEmpty() && !label->objectName().startsWith(u"qt_")) return label;
    }
    // Neither kind found: the caller asserts on this, so a form with no named button or label
    // fails the test.
    return nullptr;
}

// Precondition: control is a QAbstractButton or a QLabel, as CaptionedControl returns; the label
// branch does not check its cast.
QString CaptionOf(QWidget* control) {
    if (auto* button = qobject_cast<QAbstractButton*>(control)) return button->text();
    return qobject_cast<QLabel*>(control)->text();
}

// Each test gets a fresh temporary directory as the sandbox's program folder, with a res subfolder
// that holds the translation files the forms read.
class FormTranslationTest : public testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT here ends SetUp early, so sandbox stays empty and the test body does not
        // run.
        ASSERT_TRUE(dir.isValid());
        sandbox.emplace(dir.path());
        // Translate writes into res, and QFile::open does not create missing directories, so the
        // folder must exist first.
        QDir(sandbox->program).mkdir("res");
        // Routes each parsed entry from modResource to FormTexts::Apply with its control, property
        // and value; Apply's result is returned to modResource.
        modResource::SetTextApplier([](QObject* form, const modResource::FormText& text) {
            return FormTexts::Apply(form, text.control, text.property, text.value);
        });
    }
    // An empty applier is installed so that this fixture's lambda is not called by later tests.
    void TearDown() override { modResource::SetTextApplier({}); }
    // The form's translation file, naming its caption and the caption of control.
    void Translate(const QString& form, const QString& kind, const QString& control) {
        // The name comes from FormTextFileName for the form and kind, the same function the code
        // under test uses to pick a form's file.
        QFile file(sandbox->program + "/res/" + modResource::FormTextFileName(form, kind));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is UTF-16LE with CRLF line ends. For form Form2 and control btnOK it holds
        // "Caption=T Form2" and the encoded name of btnOK followed by ".Caption=C btnOK".
        file.write(Codepage::ToUtf16Le("Caption=T " + form + "\r\n" + ModEnc::EncodeResName(control) +
                                       ".Caption=C " + control + "\r\n"));
    }

    // Declared before sandbox, so the directory is destroyed after the sandbox that points into
    // it.
    QTemporaryDir dir;
    std::optional<EditorSandbox> sandbox;
    ScriptedPrompts prompts;
    // Built from prompts and declared after it, so scope is destroyed before the prompts it refers
    // to.
    ScopedPrompts scope{prompts};
};

TEST_F(FormTranslationTest, EveryFormAppliesItsOwnFileWhenItLoads) {
    using Make = std::function<QWidget*()>;
    ListOwner listOwner;
    // frmOtoEdit takes this by reference; it is declared before keep, so it outlives every form
    // that keep deletes.
    frmVoicesetManager manager;
    const EnvelopeModel envelope(120, 480, "", "", "", 0, 0, 0, 0);
    // Owns every form passed to own, both probes and translated forms, and deletes them at the end
    // of the test; close() alone is not relied on to free them.
    std::vector<std::unique_ptr<QWidget>> keep;
    const auto own = [&](QWidget* form) {
        keep.emplace_back(form);
        return form;
    };
    // Calls Form_Load before taking ownership, for the forms whose texts come in on Form_Load
    // rather than during construction.
    const auto loaded = [&](auto* form) {
        form->Form_Load();
        return own(form);
    };
    // checkControl false skips the control check: only the form's objectName and window title are
    // compared.
    const struct {
        const char* name;
        Make make;
        bool checkControl = true;
    } forms[] = {
        {"Dialog", [&] { return own(new Dialog(QIcon())); }},
        {"Form2", [&] { return own(new Form2()); }},
        {"Form3",
         [&] {
             auto* f = new Form3();
             f->Form_Load("p", "p.wav", "", "", "", "", "");
             return own(f);
         }},
        {"InputBoxDialog", [&] { return own(new InputBoxDialog()); }},
        {"frmDefaultProperty", [&] { return loaded(new frmDefaultProperty()); }},
        {"frmEditBox", [&] { return own(new frmEditBox("x")); }, false},
        {"frmFromList",
         [&] {
             QString folder;
             qint32 tone = 0;
             // ShowDialog builds the form against listOwner; Current() returns it, and it is not
             // passed to own because listOwner's window already owns it.
             frmFromList::ShowDialog(folder, listOwner, tone);
             return frmFromList::Current();  // owned by listOwner's window
         }},
        {"frmMode2", [&] { return own(new frmMode2()); }},
        {"frmNotePropEx", [&] { return own(new frmNotePropEx(envelope)); }},
        {"frmOptions", [&] { return loaded(new frmOptions()); }},
        {"frmSelectTrack", [&] { return own(new frmSelectTrack({"1: a"})); }},
        {"frmShowRunning", [&] { return own(new frmShowRunning()); }},
        {"frmAutoBibrato", [&] { return own(new frmAutoBibrato()); }},
        {"frmAutoCombine", [&] { return own(new frmAutoCombine()); }},
        {"frmAutoPitch", [&] { return own(new frmAutoPitch()); }},
        {"frmOmakase", [&] { return own(new frmOmakase()); }},
        {"frmPluginExecute", [&] { return loaded(new frmPluginExecute()); }},
        {"frmSurffixBroker", [&] { return own(new frmSurffixBroker()); }},
        {"frmVolumeFunctionizer", [&] { return own(new frmVolumeFunctionizer()); }},
        {"frmEditFreqList", [&] { return own(new frmEditFreqList()); }},
        {"frmFreqGen", [&] { return own(new frmFreqGen()); }},
        // Its captions change as soon as its (empty) run ends.
        {"frmFreqGenProgress", [&] { return frmFreqGenProgress::Start({}, false); }, false},
        {"frmOtoEdit", [&] { return own(new frmOtoEdit(manager)); }},
        {"frmPrefixmap", [&] { return own(new frmPrefixmap()); }},
        {"frmVoiceProperty", [&] { return own(new frmVoiceProperty()); }},
        {"frmVoicesetManager", [&] { return loaded(new frmVoicesetManager()); }},
    };
    // For each form: build an untranslated probe to learn a control name, write the file, build
    // the form again and check the texts from the file.
    for (const auto& f : forms) {
        SCOPED_TRACE(f.name);
        QString control;
        if (f.checkControl) {
            // The control is found on a first, untranslated build of the form.
            QWidget* probe = f.make();
            QWidget* captioned = CaptionedControl(*probe);
            ASSERT_NE(captioned, nullptr);
            control = captioned->objectName();
            probe->close();
        }
        // When no control is checked, the file names a control called "none" and only its Caption
        // line is compared.
        Translate(f.name, "menu", control.isEmpty() ? QStringLiteral("none") : control);
        QWidget* form = f.make();
        ASSERT_NE(form, nullptr);
        // The objectName must match the table name, the same name Translate used to build the file
        // name.
        EXPECT_EQ(form->objectName(), f.name);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("T ") + f.name);
        if (f.checkControl) {
            EXPECT_EQ(CaptionOf(form->findChild<QWidget*>(control)), "C " + control);
        }
        form->close();
    }
}

// The note property dialog takes the other kind of file; the captions it sets for the notes win.
TEST_F(FormTranslationTest, TheNotePropertyDialogAppliesItsLabelButtonFile) {
    // This dialog reads the "labelbutton" kind of file rather than "menu".
    Translate("frmNoteProperty", "labelbutton", "chkNoFilter");
    // One note: pitch 60, length 480, lyric あ, with five tab-separated empty data fields.
    QList<qint32> notes{60}, lengs{480};
    QStringList words{QString::fromUtf16(u"あ")}, datas{"\t\t\t\t\t"};
    qint32 st = 0, en = 0;
    bool shown = false;
    // The hook receives the dialog that ShowProperty opens; shown proves it ran, and the checks
    // are made while the dialog is up.
    ModalDialogs::ScopedHook hook([&](QDialog& dialog) {
        shown = true;
        EXPECT_EQ(dialog.findChild<QCheckBox*>("chkNoFilter")->text(), "C chkNoFilter");
        // The translated title "T frmNoteProperty" is replaced by the dialog's own title for the
        // selected lyric.
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf16(u"音符「あ」のプロパティ"));
    });
    frmNoteProperty::ShowProperty(st, en, notes, lengs, words, datas, nullptr);
    EXPECT_TRUE(shown);
}

}  // namespace
