// The note defaults dialog: intensity, modulation and flags that new notes get.
#include "frmDefaultProperty.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <algorithm>

#include "Conventions.h"
#include "FlagsText.h"
#include "GlobalSettings.h"
#include "GothicFont.h"
#include "NoteMan.h"
#include "Twips.h"
#include "modResource.h"

namespace {

// Builds a QString from a UTF-16 literal for the Japanese captions.
QString U(const char16_t* text) { return QString::fromUtf16(text); }

// A number box's text as a slider value: the leading number rounded and held to the slider's range.
int SliderValue(const QString& text, const QSlider& slider) {
    // The clamp is done in double before the int conversion, so a huge typed number cannot
    // overflow int; on the volume slider (0 to 200) "250" gives 200 and "100.5" rounds half to
    // even to 100.
    const double v = Conventions::RoundHalfEven(Conventions::Val(text));
    return int(std::clamp(v, double(slider.minimum()), double(slider.maximum())));
}

// A flag's number as the loading reads it; a flag without a number takes the slider's start value.
int FlagSliderValue(const QString& number, const QSlider& slider, int start) {
    // A bare sign, or no number after the letter, returns start instead of the 0 a number read
    // would give: "Y" alone opens the Y slider at 100, not 0.
    if (number.isEmpty() || number == QStringLiteral("+") || number == QStringLiteral("-")) return start;
    return SliderValue(number, slider);
}

}  // namespace

// Only builds the controls; the texts and saved settings come from Form_Load, which the caller
// must run before showing the dialog.
frmDefaultProperty::frmDefaultProperty(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("frmDefaultProperty"));
    setWindowTitle(U(u"音符のデフォルト設定"));
    BuildControls();
}

void frmDefaultProperty::BuildControls() {
    setFixedSize(Twips::ToPixels(6045), Twips::ToPixels(3855));
    // Puts each caption in a 1300 by 240 twip box at the given corner; only the Gothic captions
    // get the 9-point Gothic font.
    auto label = [this](const char* name, const QString& text, int left, int top, bool gothic = true) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        if (gothic) l->setFont(GothicFont(9));
        Twips::Move(*l, left, top, 1300, 240);
        // This system's font is wider than the one the place was made for: a caption keeps its whole text.
        l->resize(l->size().expandedTo(l->sizeHint()));
        return l;
    };
    // Every slider shares one column at 2280 twips, 2400 wide, with a step of 1 and ticks every
    // 10; large is the page step.
    auto slider = [this](const char* name, int min, int max, int start, int large, int top) {
        auto* s = new QSlider(Qt::Horizontal, this);
        s->setObjectName(QLatin1String(name));
        s->setRange(min, max);
        s->setValue(start);
        s->setSingleStep(1);
        s->setPageStep(large);
        s->setTickInterval(10);
        s->setTickPosition(QSlider::TicksBelow);
        Twips::Move(*s, 2280, top, 2400, 300);
        return s;
    };
    auto check = [this](const char* name, const QString& text, int top, bool gothic = false) {
        auto* c = new QCheckBox(text, this);
        c->setObjectName(QLatin1String(name));
        if (gothic) c->setFont(GothicFont(9));
        Twips::Move(*c, 1080, top, gothic ? 2400 : 1020, 270);
        return c;
    };
    auto number = [this](const char* name, const QString& text, int top) {
        auto* t = new QLineEdit(text, this);
        t->setObjectName(QLatin1String(name));
        t->setFont(GothicFont(9));
        t->setAlignment(Qt::AlignRight);
        // Clear of the longest caption, "モジュレーション".
        Twips::Move(*t, 1680, top, 555, 270);
        // The dialog filters the box so that leaving it runs the matching lost-focus handler
        // through eventFilter.
        t->installEventFilter(this);
        return t;
    };
    Label1 = label("Label1", U(u"音量"), 120, 180);
    txtVolume = number("txtVolume", QStringLiteral("100"), 120);
    sldVolume = slider("sldVolume", 0, 200, 100, 10, 120);
    cmdClear = new QPushButton(U(u"クリア"), this);
    cmdClear->setObjectName(QStringLiteral("cmdClear"));
    // Not auto-default, so cmdOK stays the button that answers Enter.
    cmdClear->setAutoDefault(false);
    Twips::Move(*cmdClear, 4800, 120, 1095, 315);
    Label2 = label("Label2", U(u"モジュレーション"), 120, 540);
    txtModulation = number("txtModulation", QStringLiteral("0"), 480);
    sldModulation = slider("sldModulation", -100, 200, 0, 5, 480);
    sldModulation->setTickInterval(10);
    Label16 = label("Label16", QStringLiteral("Flags"), 120, 900, false);
    // lblFlagResult shows the composed flag string; OK saves exactly this text.
    lblFlagResult = label("lblFlagResult", QString(), 1080, 900, false);
    lblFlagResult->setStyleSheet(QStringLiteral("color: blue;"));
    Twips::SetWidth(*lblFlagResult, 4800);
    Label4 = label("Label4", QStringLiteral("(BRE)"), 120, 1260);
    chkBre = check("chkBre", QStringLiteral("B"), 1260);
    // B runs 0 to 100 from 50, g -100 to 100 from 0 and Y 0 to 100 from 100; Form_Load and
    // cmdClear_Click use the same starts.
    sldBre = slider("sldBre", 0, 100, 50, 5, 1230);
    chkNoFilter = check("chkNoFilter", QStringLiteral("No Formant Filter"), 1620, true);
    chkGFactor = check("chkGFactor", QStringLiteral("g0"), 1980);
    sldGFactor = slider("sldGFactor", -100, 100, 0, 5, 1950);
    chkYFlag = check("chkYFlag", QStringLiteral("Y100"), 2340);
    sldYFlag = slider("sldYFlag", 0, 100, 100, 5, 2310);
    Label3 = label("Label3", U(u"その他"), 120, 2760);
    txtOtherFlags = new QLineEdit(this);
    txtOtherFlags->setObjectName(QStringLiteral("txtOtherFlags"));
    Twips::Move(*txtOtherFlags, 1080, 2700, 3600, 270);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    Twips::Move(*cmdOK, 3480, 3240, 1155, 375);
    cmdCancel = new QPushButton(U(u"ｷｬﾝｾﾙ"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    Twips::Move(*cmdCancel, 4740, 3240, 1155, 375);

    // Moving a slider rewrites its box, so the box always shows the slider's value; typed text
    // goes back to the slider only when the box loses focus.
    connect(sldVolume, &QSlider::valueChanged, this, [this](int v) {
        txtVolume->setText(QString::number(v));
        RebuildFlags();
    });
    connect(sldModulation, &QSlider::valueChanged, this, [this](int v) {
        txtModulation->setText(QString::number(v));
        RebuildFlags();
    });
    connect(sldBre, &QSlider::valueChanged, this, [this](int v) {
        // The check box caption carries the current value, "B50" at the start.
        chkBre->setText(u'B' + QString::number(v));
        RebuildFlags();
    });
    connect(sldGFactor, &QSlider::valueChanged, this, [this](int v) {
        chkGFactor->setText(u'g' + FlagsText::SignedText(v));
        RebuildFlags();
    });
    connect(sldYFlag, &QSlider::valueChanged, this, [this](int v) {
        chkYFlag->setText(u'Y' + QString::number(v));
        RebuildFlags();
    });
    // Each flag check box enables its slider; an unchecked flag's slider keeps its value, and both
    // the state and the value go to RebuildFlags.
    const std::pair<QCheckBox*, QSlider*> pairs[] = {{chkBre, sldBre}, {chkGFactor, sldGFactor}, {chkYFlag, sldYFlag}};
    for (auto [box, s] : pairs) {
        connect(box, &QCheckBox::toggled, this, [this, s](bool on) {
            s->setEnabled(on);
            RebuildFlags();
        });
    }
    connect(chkNoFilter, &QCheckBox::toggled, this, [this] { RebuildFlags(); });
    connect(txtOtherFlags, &QLineEdit::textChanged, this, [this] { RebuildFlags(); });
    connect(cmdClear, &QPushButton::clicked, this, &frmDefaultProperty::cmdClear_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmDefaultProperty::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmDefaultProperty::cmdCancel_Click);
}

// Overwrites the construction starts with the saved settings; it must run before the dialog is
// shown.
void frmDefaultProperty::Form_Load() {
    modResource::LoadOwnTexts(this);
    const AppSettings& s = GlobalSettings::App();
    txtVolume->setText(QString::number(s.DefaultVolume));
    // Each stored number passes through its lost-focus handler, so a setting beyond the slider's
    // range opens clamped: a stored volume of 300 shows as 200.
    txtVolume_LostFocus();
    txtModulation->setText(QString::number(s.DefaultModulation));
    txtModulation_LostFocus();
    // Works on a copy: each recognised flag is cut out of it, and whatever is left becomes the
    // text of txtOtherFlags.
    QString flags = s.DefaultFlags;
    // A flag letter without a number, or with one beyond its slider, opens at the start value or
    // the range's end, so a hand-edited setting never locks the dialog.
    auto loadFlag = [&flags](const QString& letter, QCheckBox* box, QSlider* slider, int start) {
        const bool present = flags.contains(letter);
        box->setChecked(present);
        slider->setEnabled(present);
        if (!present) return;
        slider->setValue(FlagSliderValue(NoteMan::GetFlagValue(flags, letter), *slider, start));
        NoteMan::CutFlag(flags, letter);
    };
    loadFlag(QStringLiteral("B"), chkBre, sldBre, 50);
    // N takes no number: only its check box is set before the letter is cut.
    if (flags.contains(u'N')) {
        chkNoFilter->setChecked(true);
        NoteMan::CutFlag(flags, QStringLiteral("N"));
    }
    loadFlag(QStringLiteral("g"), chkGFactor, sldGFactor, 0);
    loadFlag(QStringLiteral("Y"), chkYFlag, sldYFlag, 100);
    txtOtherFlags->setText(flags);
    // Slider and check box signals fire only on a change, so this call makes the label match the
    // loaded state even when nothing changed.
    RebuildFlags();
}

// Gathers every check state and slider value plus the free text into FlagsText::Defaults;
// FlagsText::Build turns them into the string the label shows.
void frmDefaultProperty::RebuildFlags() {
    FlagsText::Defaults d;
    d.Bre = chkBre->isChecked();
    d.BreValue = sldBre->value();
    d.NoFilter = chkNoFilter->isChecked();
    d.GFactor = chkGFactor->isChecked();
    d.GValue = sldGFactor->value();
    d.YFlag = chkYFlag->isChecked();
    d.YValue = sldYFlag->value();
    d.Other = txtOtherFlags->text();
    lblFlagResult->setText(FlagsText::Build(d));
}

// The write-back is needed because setValue emits nothing when the value stays the same: typing
// 300 while the slider is already at 200 leaves it at 200, and only the next line turns the box
// back to "200".
void frmDefaultProperty::txtVolume_LostFocus() {
    sldVolume->setValue(SliderValue(txtVolume->text(), *sldVolume));
    txtVolume->setText(QString::number(sldVolume->value()));
    RebuildFlags();
}

// The same as the volume over -100 to 200: "-150" becomes -100.
void frmDefaultProperty::txtModulation_LostFocus() {
    sldModulation->setValue(SliderValue(txtModulation->text(), *sldModulation));
    txtModulation->setText(QString::number(sldModulation->value()));
    RebuildFlags();
}

// Restores the construction starts; the sliders', check boxes' and text box's signals then refresh
// the captions and lblFlagResult.
void frmDefaultProperty::cmdClear_Click() {
    sldVolume->setValue(100);
    sldModulation->setValue(0);
    sldBre->setValue(50);
    chkBre->setChecked(false);
    chkNoFilter->setChecked(false);
    sldGFactor->setValue(0);
    chkGFactor->setChecked(false);
    sldYFlag->setValue(100);
    chkYFlag->setChecked(false);
    txtOtherFlags->clear();
}

void frmDefaultProperty::cmdOK_Click() {
    AppSettings& s = GlobalSettings::App();
    // The sliders, not the boxes, are stored; their ranges lie within -100 to 200, so the qint16
    // casts cannot overflow.
    s.DefaultVolume = qint16(sldVolume->value());
    s.DefaultModulation = qint16(sldModulation->value());
    s.DefaultFlags = lblFlagResult->text();
    DialogResult = 1;
    accept();
}

void frmDefaultProperty::cmdCancel_Click() {
    DialogResult = 0;
    reject();
}

// Only FocusOut on the two number boxes is acted on; the event then goes on to
// QDialog::eventFilter, whose answer is returned.
bool frmDefaultProperty::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        if (watched == txtVolume) txtVolume_LostFocus();
        if (watched == txtModulation) txtModulation_LostFocus();
    }
    return QDialog::eventFilter(watched, event);
}
