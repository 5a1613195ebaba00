// The auto pitch dialog: glide settings for rising and falling boundaries, presets, and the run.
#include "frmAutoPitch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "Conventions.h"
#include "RuntimeError.h"
#include "Twips.h"
#include "modResource.h"

namespace {

// Presets store check boxes as "True" or "False", while the settings file stores them as "1" or
// "0".
QString BoolText(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }
QString CheckText(const QCheckBox* box) { return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); }
// The settings file gets each box's number as DoubleText gives Val of its text, not the text as
// typed.
QString NumberText(const QLineEdit* box) { return Conventions::DoubleText(Conventions::Val(box->text())); }

// A preset field that must be there; a short line stops with error 9 after the fields before it.
const QString& Field(const QStringList& fields, int k) {
    // The fields are read in order, so a line with too few fields has already changed the controls
    // before this index.
    if (k >= fields.size()) throw RuntimeError(ErrSubscript);
    return fields[k];
}

}  // namespace

frmAutoPitch::frmAutoPitch(QWidget* owner)
    : NoteToolDialog(owner, QStringLiteral("autopitch.ini"), QStringLiteral("オートピッチ")) {
    setObjectName(QStringLiteral("frmAutoPitch"));
    setWindowTitle(QStringLiteral("オートピッチベンド"));
    const auto px = [](int twips) { return Twips::ToPixels(twips); };
    setFixedSize(px(4800), px(5160));
    const auto label = [&](const QString& text, int x, int y, int w) {
        auto* l = new QLabel(text, this);
        l->setGeometry(px(x), px(y), px(w), px(300));
    };
    const auto edit = [&](const char* name, const QString& text, int x, int y) {
        auto* e = new QLineEdit(text, this);
        e->setObjectName(QString::fromLatin1(name));
        e->setGeometry(px(x), px(y), px(900), px(300));
        // Every edit box gets the filter, so eventFilter sees each one lose focus.
        e->installEventFilter(this);
        return e;
    };
    const auto check = [&](const char* name, const QString& text, bool on, int x, int y, int w) {
        auto* c = new QCheckBox(text, this);
        c->setObjectName(QString::fromLatin1(name));
        c->setChecked(on);
        c->setGeometry(px(x), px(y), px(w), px(300));
        return c;
    };
    Combo1->setGeometry(px(120), px(120), px(2280), px(315));
    cmdSave->setGeometry(px(2460), px(120), px(720), px(315));
    cmdLoad->setGeometry(px(3240), px(120), px(720), px(315));
    cmdDel->setGeometry(px(4020), px(120), px(660), px(315));

    chkUpper = check("chkUpper", QStringLiteral("上り"), true, 120, 600, 1200);
    label(QStringLiteral("開始"), 240, 960, 600);
    txtUpperStart = edit("txtUpperStart", QStringLiteral("-50"), 840, 960);
    label(QStringLiteral("幅"), 1920, 960, 480);
    txtUpperWidth = edit("txtUpperWidth", QStringLiteral("100"), 2400, 960);
    label(QStringLiteral("半音毎に拡張"), 240, 1320, 1500);
    // The extension boxes sit to the right of the start and width boxes above them.
    txtUpStartEx = edit("txtUpStartEx", QStringLiteral("-10"), 840 + 960, 1320);
    txtUpWidthEx = edit("txtUpWidthEx", QStringLiteral("20"), 2400 + 480, 1320);

    chkDown = check("chkDown", QStringLiteral("下り"), true, 120, 1800, 1200);
    label(QStringLiteral("開始"), 240, 2160, 600);
    txtDownStart = edit("txtDownStart", QStringLiteral("-50"), 840, 2160);
    label(QStringLiteral("幅"), 1920, 2160, 480);
    txtDownWidth = edit("txtDownWidth", QStringLiteral("100"), 2400, 2160);
    label(QStringLiteral("半音毎に拡張"), 240, 2520, 1500);
    txtDnStartEx = edit("txtDnStartEx", QStringLiteral("-10"), 840 + 960, 2520);
    txtDnWidthEx = edit("txtDnWidthEx", QStringLiteral("20"), 2400 + 480, 2520);

    chkReset = check("chkReset", QStringLiteral("処理前に曲線をリセットする"), false, 120, 3120, 4500);
    chkUseParams = check("chkUseParams", QStringLiteral("保存したパラメータを優先する"), true, 120, 3480, 4500);
    cmdSet->setGeometry(px(1680), px(4200), px(1440), px(420));

    // Each entry holds a box, its settings key, and the text that replaces non-numeric input. The
    // replacement texts are separate from the boxes' starting texts; for example, downwidth starts
    // at "100" but is replaced by "75".
    boxes_ = {{txtUpperStart, "upstart", "0"},    {txtUpperWidth, "upwidth", "100"},
              {txtUpStartEx, "upstartex", "0"},   {txtUpWidthEx, "upwidthex", "0"},
              {txtDownStart, "downstart", "0"},   {txtDownWidth, "downwidth", "75"},
              {txtDnStartEx, "downstartex", "0"}, {txtDnWidthEx, "downwidthex", "0"}};
    modResource::LoadOwnTexts(this);
}

AutoPitch::Params frmAutoPitch::ReadParams() const {
    const auto v = [](const QLineEdit* box) { return Conventions::Val(box->text()); };
    return {chkUpper->isChecked(),   v(txtUpperStart), v(txtUpperWidth), v(txtUpStartEx), v(txtUpWidthEx),
            chkDown->isChecked(),    v(txtDownStart),  v(txtDownWidth),  v(txtDnStartEx), v(txtDnWidthEx),
            chkReset->isChecked(),   chkUseParams->isChecked()};
}

void frmAutoPitch::TextBox_LostFocus(QLineEdit* box) {
    for (const Box& b : boxes_) {
        double x = 0;
        // Only the entry for this box can match, and text that TryStrict accepts is left as typed.
        if (b.edit == box && !Conventions::TryStrict(box->text(), x)) box->setText(QString::fromLatin1(b.replacement));
    }
}

QStringList frmAutoPitch::PresetFields() const {
    const auto t = [](const QLineEdit* box) { return ToolSettings::PresetField(box->text()); };
    // The field order is upper, its four numbers, down, its four numbers, reset, useparams.
    // LoadPreset reads them from position 1, because position 0 is the preset name.
    return {BoolText(chkUpper->isChecked()), t(txtUpperStart), t(txtUpperWidth), t(txtUpStartEx),
            t(txtUpWidthEx),                 BoolText(chkDown->isChecked()),     t(txtDownStart),
            t(txtDownWidth),                 t(txtDnStartEx),  t(txtDnWidthEx),  BoolText(chkReset->isChecked()),
            BoolText(chkUseParams->isChecked())};
}

void frmAutoPitch::LoadPreset(const QStringList& fields) {
    // Only the exact text "True" ticks a box; any other text clears it.
    chkUpper->setChecked(Field(fields, 1) == u"True");
    txtUpperStart->setText(Field(fields, 2));
    txtUpperWidth->setText(Field(fields, 3));
    txtUpStartEx->setText(Field(fields, 4));
    txtUpWidthEx->setText(Field(fields, 5));
    chkDown->setChecked(Field(fields, 6) == u"True");
    txtDownStart->setText(Field(fields, 7));
    txtDownWidth->setText(Field(fields, 8));
    txtDnStartEx->setText(Field(fields, 9));
    txtDnWidthEx->setText(Field(fields, 10));
    chkReset->setChecked(Field(fields, 11) == u"True");
    chkUseParams->setChecked(Field(fields, 12) == u"True");
}

QList<ToolSettings::Line> frmAutoPitch::SettingLines() const {
    QList<ToolSettings::Line> lines;
    // The eight boxes are written in the order of boxes_, followed by the two check boxes.
    for (const Box& b : boxes_) lines.append({QString::fromLatin1(b.key), NumberText(b.edit)});
    lines.append({QStringLiteral("resetpitch"), CheckText(chkReset)});
    lines.append({QStringLiteral("useparams"), CheckText(chkUseParams)});
    return lines;
}

void frmAutoPitch::ReadSetting(const QString& key, const QString& value) {
    for (const Box& b : boxes_) {
        // The value is put into the box as read; non-numeric text is only replaced when the box
        // loses focus.
        if (key == QLatin1String(b.key)) b.edit->setText(value);
    }
    // Any value whose number is nonzero ticks the box.
    if (key == u"resetpitch") chkReset->setChecked(Conventions::CLng(Conventions::Val(value)) != 0);
    if (key == u"useparams") chkUseParams->setChecked(Conventions::CLng(Conventions::Val(value)) != 0);
}

bool frmAutoPitch::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        // qobject_cast lets only the line edits through, since only they have this filter.
        if (auto* box = qobject_cast<QLineEdit*>(watched)) TextBox_LostFocus(box);
    }
    // The event is passed on, not consumed, so the focus change goes on as usual.
    return ToolPresetDialog::eventFilter(watched, event);
}
