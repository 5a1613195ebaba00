// The volume functionizer window: a gain in dB, as text and slider, applied to the intensities of a range.
#include "frmVolumeFunctionizer.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include "Conventions.h"
#include "ErrorTrap.h"
#include "LyricSuffix.h"
#include "ModalDialogs.h"
#include "RuntimeError.h"
#include "ToolSettings.h"
#include "Twips.h"
#include "modResource.h"

namespace {

const QString kIni = QStringLiteral("volumefunc.ini");
int Px(int twips) { return Twips::ToPixels(twips); }

}  // namespace

// The text starts at "0.0" and the slider at 0, so the two agree before any settings are loaded.
// The slider holds whole dB from -24 to 24. Each control's change handler updates the other, and
// syncing_ stops the echo.
frmVolumeFunctionizer::frmVolumeFunctionizer(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmVolumeFunctionizer"));
    setWindowTitle(QStringLiteral("VolumeFunctionizer"));
    setFixedSize(Px(4200), Px(1980));
    txtMul = new QLineEdit(QStringLiteral("0.0"), this);
    txtMul->setObjectName(QStringLiteral("txtMul"));
    txtMul->setAlignment(Qt::AlignRight);
    txtMul->setGeometry(Px(1200), Px(120), Px(1200), Px(300));
    auto* label = new QLabel(QStringLiteral("dB"), this);
    label->setGeometry(Px(2460), Px(120), Px(600), Px(300));
    Slider1 = new QSlider(Qt::Horizontal, this);
    Slider1->setObjectName(QStringLiteral("Slider1"));
    Slider1->setRange(-24, 24);
    Slider1->setTickPosition(QSlider::TicksBelow);
    Slider1->setGeometry(Px(120), Px(540), Px(3960), Px(420));
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdOK->setGeometry(Px(1500), Px(1260), Px(1200), Px(420));
    cmdCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(Px(2820), Px(1260), Px(1200), Px(420));
    connect(Slider1, &QSlider::valueChanged, this, [this] { Slider1_Change(); });
    connect(txtMul, &QLineEdit::textChanged, this, [this] { txtMul_Change(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    modResource::LoadOwnTexts(this);
}

bool frmVolumeFunctionizer::ShowDialog(qint32 st, qint32 en, QStringList& Words, QStringList& Datas,
                                       QWidget* owner) {
    frmVolumeFunctionizer form(owner);
    form.Form_Load();
    ModalDialogs::Exec(form);
    // The gain comes from the text, not the slider, so a fractional value such as 1.5 dB is
    // applied as typed.
    if (form.result_) {
        // Datas is replaced only when ApplyGainRange returns normally.
        QStringList datas = Datas;
        LyricSuffix::ApplyGainRange(st, en, Words, datas, Conventions::Val(form.txtMul->text()));
        Datas = datas;
    }
    form.Form_Unload();
    return form.result_;
}

// If the file has several "Mul" entries, the last one wins. Setting the text runs txtMul_Change,
// which moves the slider. A saved value outside the slider's range shows that handler's error and
// leaves the slider where it is.
void frmVolumeFunctionizer::Form_Load() {
    TrapErrors([this] {
        const auto lines = ToolSettings::ReadIni(kIni);
        if (!lines) return;
        for (const auto& [key, value] : *lines) {
            if (key == u"Mul") txtMul->setText(value);
        }
    });
}

void frmVolumeFunctionizer::Form_Unload() {
    TrapErrors([this] {
        // The text is parsed and then rewritten by DoubleText, so the file holds the number as Val
        // read it, not the raw text.
        ToolSettings::WriteIni(kIni,
                               {{QStringLiteral("Mul"), Conventions::DoubleText(Conventions::Val(txtMul->text()))}});
    });
}

// Writes the slider's whole value as text with one decimal, for example 3 becomes "3.0". syncing_
// keeps the resulting textChanged from running txtMul_Change.
void frmVolumeFunctionizer::Slider1_Change() {
    if (syncing_) return;
    syncing_ = true;
    txtMul->setText(Conventions::Format(Slider1->value(), QStringLiteral("0.0")));
    syncing_ = false;
}

// A gain the slider cannot show is refused by it: the error is shown, the slider stays, the text stands.
void frmVolumeFunctionizer::txtMul_Change() {
    if (syncing_) return;
    syncing_ = true;
    TrapErrors([this] {
        // The slider takes only whole numbers, so the text is converted with CLng before the range
        // check.
        const qint32 value = Conventions::CLng(Conventions::Val(txtMul->text()));
        // For example, "30" is above 24, so the error is raised and the slider keeps its value.
        if (value < Slider1->minimum() || value > Slider1->maximum()) throw RuntimeError(ErrInvalidProperty);
        Slider1->setValue(value);
    });
    // TrapErrors handles the error, so this line is reached and the flag is cleared after a
    // refused value as well.
    syncing_ = false;
}

void frmVolumeFunctionizer::cmdOK_Click() {
    result_ = true;
    done(QDialog::Accepted);
}

void frmVolumeFunctionizer::cmdCancel_Click() {
    result_ = false;
    done(QDialog::Rejected);
}
