// The auto vibrato dialog: share, depth, length limit, cycle, bias and ride, presets, and the run.
#include "frmAutoBibrato.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include "Conventions.h"
#include "RuntimeError.h"
#include "Twips.h"
#include "modResource.h"

namespace {

using Conventions::Val;

// This turns a box's text into the number text DoubleText gives for Val of it, so the file and the
// boxes hold the same form.
QString NumberText(const QString& text) { return Conventions::DoubleText(Val(text)); }
qint32 Whole(const QString& text) { return Conventions::CLng(Val(text)); }

// The slider refuses a value outside its range (error 380) instead of clamping it.
void SetSlider(QSlider* slider, qint32 value) {
    // The range check runs before setValue, so a bad value leaves the slider as it was.
    if (value < slider->minimum() || value > slider->maximum()) throw RuntimeError(ErrInvalidProperty);
    slider->setValue(value);
}

}  // namespace

frmAutoBibrato::frmAutoBibrato(QWidget* owner)
    : NoteToolDialog(owner, QStringLiteral("autobibrato.ini"), QStringLiteral("オートビブラート")) {
    setObjectName(QStringLiteral("frmAutoBibrato"));
    setWindowTitle(QStringLiteral("ピッチを波打たせる"));
    // Every position and size below is in twips and is converted to pixels here.
    const auto px = [](int twips) { return Twips::ToPixels(twips); };
    setFixedSize(px(4800), px(4080));
    const auto label = [&](const QString& text, int x, int y, int w) {
        auto* l = new QLabel(text, this);
        l->setGeometry(px(x), px(y), px(w), px(300));
    };
    // Each row has a caption at x 240, a box at 1200 and a unit label at 2400, all 300 twips high.
    // The box is returned so it can be stored in a member.
    const auto row = [&](const char* name, const QString& caption, const QString& text, const QString& unit,
                         int y) {
        label(caption, 240, y, 900);
        auto* e = new QLineEdit(text, this);
        e->setObjectName(QString::fromLatin1(name));
        e->setGeometry(px(1200), px(y), px(1080), px(300));
        label(unit, 2400, y, 900);
        return e;
    };
    // Combo1 and the three preset buttons are not created in this file; only their places are set
    // here.
    Combo1->setGeometry(px(120), px(120), px(2280), px(315));
    cmdSave->setGeometry(px(2460), px(120), px(720), px(315));
    cmdLoad->setGeometry(px(3240), px(120), px(720), px(315));
    cmdDel->setGeometry(px(4020), px(120), px(660), px(315));
    txtStart = row("txtStart", QStringLiteral("割合"), QStringLiteral("70"), QStringLiteral("%"), 600);
    txtDepth = row("txtDepth", QStringLiteral("深さ"), QStringLiteral("100"), QStringLiteral("cent"), 960);
    txtLimit = row("txtLimit", QStringLiteral("長さ"), QStringLiteral("480"), QStringLiteral("以上"), 1320);
    txtLength = row("txtLength", QStringLiteral("周期"), QStringLiteral("150"), QStringLiteral("msec"), 1680);
    label(QStringLiteral("上下の比率"), 240, 2100, 1500);
    label(QStringLiteral("-"), 240, 2460, 200);
    Slider1 = new QSlider(Qt::Horizontal, this);
    Slider1->setObjectName(QStringLiteral("Slider1"));
    // Preset and settings values outside -10 to 10 make SetSlider throw instead of being clamped.
    Slider1->setRange(-10, 10);
    Slider1->setSingleStep(1);
    Slider1->setPageStep(5);
    Slider1->setValue(0);
    Slider1->setTickPosition(QSlider::TicksBelow);
    Slider1->setGeometry(px(480), px(2400), px(3600), px(420));
    label(QStringLiteral("+"), 4200, 2460, 200);
    chkRideFlag = new QCheckBox(QStringLiteral("既存の曲線に上乗せする"), this);
    chkRideFlag->setObjectName(QStringLiteral("chkRideFlag"));
    chkRideFlag->setGeometry(px(240), px(2940), px(4200), px(300));
    cmdSet->setGeometry(px(1680), px(3420), px(1440), px(420));
    modResource::LoadOwnTexts(this);
}

AutoVibrato::Params frmAutoBibrato::ReadParams() const {
    // These are given by position in the order of AutoVibrato::Params: start, depth, limit,
    // length, slider, ride. Limit comes before length here, but not in the preset and settings
    // orders.
    return {Val(txtStart->text()), Val(txtDepth->text()), Val(txtLimit->text()),
            Val(txtLength->text()), Slider1->value(),     chkRideFlag->isChecked()};
}

QStringList frmAutoBibrato::PresetFields() const {
    const auto t = [](const QLineEdit* box) { return ToolSettings::PresetField(box->text()); };
    // The preset order is start, depth, length, limit, ride, slider. LoadPreset reads them back
    // from position 1 in this same order.
    return {t(txtStart), t(txtDepth), t(txtLength), t(txtLimit),
            chkRideFlag->isChecked() ? QStringLiteral("1") : QStringLiteral("0"), QString::number(Slider1->value())};
}

void frmAutoBibrato::LoadPreset(const QStringList& given) {
    QStringList fields = given;
    while (fields.size() < 7) fields << QString();
    txtStart->setText(NumberText(fields[1]));
    txtDepth->setText(NumberText(fields[2]));
    txtLength->setText(NumberText(fields[3]));
    txtLimit->setText(NumberText(fields[4]));
    chkRideFlag->setChecked(Whole(fields[5]) != 0);
    // The slider is set last. A value out of range throws after the four boxes and the check box
    // have already been changed.
    SetSlider(Slider1, Whole(fields[6]));
}

QList<ToolSettings::Line> frmAutoBibrato::SettingLines() const {
    // The numbers are written after passing through Val and DoubleText, so a box holding text that
    // is not a number is saved as DoubleText gives Val of it.
    return {{QStringLiteral("start"), NumberText(txtStart->text())},
            {QStringLiteral("depth"), NumberText(txtDepth->text())},
            {QStringLiteral("length"), NumberText(txtLength->text())},
            {QStringLiteral("limit"), NumberText(txtLimit->text())},
            {QStringLiteral("rideflag"), chkRideFlag->isChecked() ? QStringLiteral("1") : QStringLiteral("0")},
            {QStringLiteral("updownrate"), QString::number(Slider1->value())}};
}

// Each key is tested on its own and unknown keys are ignored. For a key given twice, the later
// line wins.
void frmAutoBibrato::ReadSetting(const QString& key, const QString& value) {
    // Values are put into the boxes as read, without NumberText.
    if (key == u"start") txtStart->setText(value);
    if (key == u"depth") txtDepth->setText(value);
    if (key == u"length") txtLength->setText(value);
    if (key == u"limit") txtLimit->setText(value);
    if (key == u"rideflag") chkRideFlag->setChecked(Whole(value) != 0);
    // An out-of-range "updownrate" throws out of ReadSetting, after the settings read before it
    // have been applied.
    if (key == u"updownrate") SetSlider(Slider1, Whole(value));
}
