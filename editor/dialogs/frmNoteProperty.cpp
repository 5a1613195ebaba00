// The note property dialog: lyric, key, length, intensity, modulation, pre-utterance, overlap and flags
// of one note or of a range.
#include "frmNoteProperty.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPalette>
#include <QPushButton>
#include <initializer_list>

#include "Conventions.h"
#include "ErrorTrap.h"
#include "GlobalSettings.h"
#include "GothicFont.h"
#include "ModalDialogs.h"
#include "NoteConv.h"
#include "OtoSettings.h"
#include "ScrollBar.h"
#include "ThreeStateBox.h"
#include "Twips.h"
#include "frmEditBox.h"
#include "modResource.h"

namespace {

constexpr int kWidth = 4215;
constexpr int kHeightShown = 5370;
constexpr int kHeightHidden = 3675;
// The grey background marks a box whose value is not applied; in a range, that is a box whose
// value differs across the notes. The applied state is kept only in the box's Base colour.
const QColor kMixedBack(224, 224, 224);

// The Base colour of the active palette. isVEnableText compares against it, so the applied test
// follows the current application palette.
QColor AppliedBack() { return QApplication::palette().color(QPalette::Active, QPalette::Base); }

QString U(const char16_t* text) { return QString::fromUtf16(text); }

// The shown options text of cmdOthers: one option a line, commas inside values.
QString OptionsToLines(QString options) {
    options.replace(QStringLiteral("\\n"), QStringLiteral("\r\n"));
    options.replace(u' ', u',');
    return options;
}

// Reverses OptionsToLines. Typed spaces are dropped, commas become spaces and CRLF breaks become a
// literal backslash-n. For example, `a,b` CRLF `c` gives back `a b\nc`. Commas inside a value
// therefore come back as spaces.
QString LinesToOptions(QString text) {
    text.remove(u' ');
    text.replace(u',', u' ');
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
    return text;
}

}  // namespace

// noteIndex is the note's index in the one-note mode and -1 for a range. It decides the grey step
// of chkNoFilter, whether double-clicks toggle boxes, and whether cmdGen is shown.
frmNoteProperty::frmNoteProperty(qint16 noteIndex, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      NoteIndex(noteIndex) {
    setObjectName(QStringLiteral("frmNoteProperty"));
    BuildControls();
    Form_Load();
}

void frmNoteProperty::BuildControls() {
    // A font size of 0 keeps the dialog's default font; the "%" and link labels use this.
    auto label = [this](const char* name, const QString& text, int left, int top, double font = 9) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        if (font > 0) l->setFont(GothicFont(font));
        l->adjustSize();
        Twips::SetLeft(*l, left);
        Twips::SetTop(*l, top);
        return l;
    };
    // Every box gets the event filter, so a double-click can toggle its applied state in the range
    // mode.
    auto text = [this](const char* name, int left, int top, int width, int height, bool right, bool gothic = true) {
        auto* t = new QLineEdit(this);
        t->setObjectName(QLatin1String(name));
        if (gothic) t->setFont(GothicFont(9));
        if (right) t->setAlignment(Qt::AlignRight);
        Twips::Move(*t, left, top, width, height);
        t->installEventFilter(this);
        return t;
    };
    auto button = [this](const char* name, const QString& caption, int left, int top, int width, int height) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        Twips::Move(*b, left, top, width, height);
        return b;
    };
    // The bars hold the negated value, so the up arrow raises the number.
    auto spin = [this](const char* name, int max, int left, int top) {
        auto* bar = new ScrollBar(Qt::Vertical, this);
        bar->setObjectName(QLatin1String(name));
        // Bar range is -200 up to max. The volume bar (max 0) maps to text 0..200, and the
        // modulation bar (max 200) to -200..200. The start value -100 shows as 100.
        bar->SetMin(-200);
        bar->SetMax(max);
        bar->SetValue(-100);
        Twips::Move(*bar, left, top, 255, 255);
        return bar;
    };
    Label8 = label("Label8", U(u"詞"), 180, 180);
    txtWord = text("txtWord", 480, 120, 735, 270, false);
    Label9 = label("Label9", U(u"キー"), 1320, 180);
    cboNote = new QComboBox(this);
    cboNote->setObjectName(QStringLiteral("cboNote"));
    cboNote->setFont(GothicFont(9));
    Twips::Move(*cboNote, 1740, 120, 915, 300);
    Label7 = label("Label7", U(u"長さ"), 2820, 180);
    txtLeng = text("txtLeng", 3240, 120, 675, 270, false);
    Label1 = label("Label1", U(u"音量"), 180, 780);
    txtVolume = text("txtVolume", 1620, 720, 615, 270, true);
    vscrlVolume = spin("vscrlVolume", 0, 2220, 720);
    Label5 = label("Label5", QStringLiteral("%"), 2520, 780, 0);
    Label2 = label("Label2", U(u"モジュレーション"), 180, 1140);
    txtModulation = text("txtModulation", 1620, 1080, 615, 255, true);
    vscrlModulation = spin("vscrlModulation", 200, 2220, 1080);
    Label6 = label("Label6", QStringLiteral("%"), 2520, 1140, 0);
    Label3 = label("Label3", U(u"先行発声"), 180, 1500);
    txtOffset = text("txtOffset", 1620, 1440, 615, 270, true);
    Label4 = label("Label4", U(u"ミリ秒"), 2280, 1500);
    cmdClear = button("cmdClear", U(u"クリア"), 3060, 1440, 855, 255);
    Label13 = label("Label13", U(u"オーバーラップ"), 180, 1860);
    txtOverlap = text("txtOverlap", 1620, 1800, 615, 270, true);
    Label12 = label("Label12", U(u"ミリ秒"), 2280, 1860);
    cmdGen = button("cmdGen", U(u"原音値"), 3060, 1800, 855, 255);
    OKButton = button("OKButton", QStringLiteral("OK"), 1560, 2820, 1155, 315);
    OKButton->setDefault(true);
    CancelButton = button("CancelButton", U(u"ｷｬﾝｾﾙ"), 2880, 2820, 1155, 315);
    lblDetail = label("lblDetail", U(u"▽詳細"), 180, 3060, 0);
    QFont detailFont = GothicFont(8.25);
    detailFont.setUnderline(true);
    lblDetail->setFont(detailFont);
    lblDetail->setStyleSheet(QStringLiteral("color: rgb(0, 0, 128);"));
    lblDetail->setCursor(Qt::PointingHandCursor);
    Twips::Move(*lblDetail, 180, 3060, 1275, 195);
    lblDetail->installEventFilter(this);
    Label10 = label("Label10", QStringLiteral("BRE"), 360, 3540);
    txtBre = text("txtBre", 840, 3480, 435, 270, true);
    Label15 = label("Label15", U(u"0～100(normal=50)"), 1320, 3540);
    chkNoFilter = new ThreeStateBox(QStringLiteral("No Formant Filter"), this);
    chkNoFilter->setObjectName(QStringLiteral("chkNoFilter"));
    chkNoFilter->setFont(GothicFont(9));
    Twips::Move(*chkNoFilter, 840, 3840, 1935, 255);
    // The grey third step is offered only for a range, where Fill sets value 2 when the notes
    // disagree.
    chkNoFilter->SetGreyStep(NoteIndex < 0);
    Label16 = label("Label16", QStringLiteral("Flags"), 300, 4260, 0);
    txtFlags = text("txtFlags", 840, 4200, 2835, 270, false, false);
    lblCommand = label("lblCommand", QStringLiteral("STP"), 300, 4620, 0);
    txtOtherCommands = text("txtOtherCommands", 840, 4560, 585, 270, true, false);
    cmdOthers = button("cmdOthers", QStringLiteral("Others..."), 2880, 4560, 855, 255);
    for (int y : {540, 2640, 3300}) {
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        Twips::Move(*line, 120, y, 3960, 30);
    }
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Sunken);
    Twips::Move(*frame, 120, 1380, 3975, 735);
    // Sent behind the Pre and Ovl rows so it does not cover their controls.
    frame->lower();

    connect(OKButton, &QPushButton::clicked, this, &frmNoteProperty::OKButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &frmNoteProperty::CancelButton_Click);
    connect(cmdOthers, &QPushButton::clicked, this, &frmNoteProperty::cmdOthers_Click);
    connect(cmdClear, &QPushButton::clicked, this, &frmNoteProperty::cmdClear_Click);
    connect(cmdGen, &QPushButton::clicked, this, &frmNoteProperty::cmdGen_Click);
    // activated fires only on a user's choice, not on setCurrentIndex in Fill. Only the user can
    // re-mark the key as applied.
    connect(cboNote, &QComboBox::activated, this, &frmNoteProperty::cboNote_Click);
    connect(vscrlVolume, &ScrollBar::Change, this, &frmNoteProperty::vscrlVolume_Change);
    connect(vscrlModulation, &ScrollBar::Change, this, &frmNoteProperty::vscrlModulation_Change);
    // Volume and modulation also drive their bars through SpinTextChange. The other boxes below
    // only mark themselves applied.
    connect(txtVolume, &QLineEdit::textChanged, this, &frmNoteProperty::txtVolume_Change);
    connect(txtModulation, &QLineEdit::textChanged, this, &frmNoteProperty::txtModulation_Change);
    for (QLineEdit* t : {txtWord, txtLeng, txtOffset, txtOverlap, txtBre, txtFlags, txtOtherCommands}) {
        connect(t, &QLineEdit::textChanged, this, [this, t] { TextChange(t); });
    }
    // The width is fixed here. ShowDetail sets and fixes the height.
    setFixedWidth(Twips::ToPixels(kWidth));
    Twips::SetWidth(*this, kWidth);
}

// Each step runs under its own IgnoreErrors, so one failing step does not stop the rest.
void frmNoteProperty::Form_Load() {
    IgnoreErrors([this] {
        // Item 0 is blank, and items 1..96 name notes 95 down to 0. Key k is therefore at index 96
        // - k; for example, key 60 is index 36.
        cboNote->addItem(QString());
        for (int n = 95; n >= 0; --n) cboNote->addItem(NoteConv::NoteNumberToName(n));
    });
    // The bank values behind cmdGen are read only for one note, so the button is hidden for a
    // range.
    IgnoreErrors([this] { cmdGen->setVisible(NoteIndex >= 0); });
    IgnoreErrors([this] { ShowDetail(GlobalSettings::App().PropExpandDetail); });
    IgnoreErrors([this] { modResource::LoadLabelButtonTexts(this); });
}

// The boxes whose applied state a double-click can toggle.
QList<QLineEdit*> frmNoteProperty::TextBoxes() const {
    return {txtWord, txtLeng, txtOffset, txtOverlap, txtVolume, txtModulation, txtBre, txtFlags, txtOtherCommands};
}

bool frmNoteProperty::isVEnableText(const QLineEdit* txt) const {
    return txt->palette().color(QPalette::Base) == AppliedBack();
}

// Applied boxes get the normal base with ButtonText text. Unapplied ones get the grey base with
// disabled text.
void frmNoteProperty::SetVEnableText(QLineEdit* txt, bool applied) {
    QPalette p = txt->palette();
    const QPalette app = QApplication::palette();
    p.setColor(QPalette::Base, applied ? AppliedBack() : kMixedBack);
    p.setColor(QPalette::Text, applied ? app.color(QPalette::ButtonText) : app.color(QPalette::Disabled, QPalette::Text));
    txt->setPalette(p);
}

void frmNoteProperty::SetVEnableCombo(bool applied) {
    QPalette p = cboNote->palette();
    p.setColor(QPalette::Base, applied ? AppliedBack() : kMixedBack);
    p.setColor(QPalette::Button, applied ? QApplication::palette().color(QPalette::Button) : kMixedBack);
    cboNote->setPalette(p);
}

// Clearing fires TextChange, which in the range mode marks the box applied. For that reason the
// grey is set after the clear, and the applied state before setText.
void frmNoteProperty::SetVText(QLineEdit* txt, const QString& value) {
    if (value == NotePropertyModel::kMixed) {
        txt->clear();
        SetVEnableText(txt, false);
    } else {
        SetVEnableText(txt, true);
        txt->setText(value);
    }
}

// In the one-note mode every box stays applied.
void frmNoteProperty::ToggleVEnableText(QLineEdit* txt) {
    if (NoteIndex >= 0) return;
    SetVEnableText(txt, !isVEnableText(txt));
}

// The choice is saved in the global settings, so the next dialog opens the same way.
void frmNoteProperty::ShowDetail(bool show) {
    lblDetail->setText(show ? U(u"△隠す") : U(u"▽詳細"));
    const int height = show ? kHeightShown : kHeightHidden;
    // The heights count the title bar, which this window's client area does not: without hiding them,
    // the top of the detail rows would show cut off below the link.
    for (QWidget* row : std::initializer_list<QWidget*>{Label10, txtBre, Label15, chkNoFilter, Label16,
                                                        txtFlags, lblCommand, txtOtherCommands, cmdOthers}) {
        row->setVisible(show);
    }
    setFixedHeight(Twips::ToPixels(height));
    Twips::SetHeight(*this, height);
    GlobalSettings::App().PropExpandDetail = show;
}

// Fills every control from the references. A mixed value shows as a blank grey box or an empty
// key.
void frmNoteProperty::Fill(const NotePropertyModel::References& r) {
    using NotePropertyModel::kMixed;
    // With mixed options cmdOthers is disabled, and OtherOptions keeps its previous text.
    cmdOthers->setEnabled(r.Options != kMixed);
    if (cmdOthers->isEnabled()) OtherOptions = r.Options;
    SetVText(txtWord, r.Word);
    SetVText(txtLeng, r.Leng);
    if (r.Key == kMixed) {
        cboNote->setCurrentIndex(-1);
        SetVEnableCombo(false);
    } else {
        const qint32 key = r.Key.toInt();
        // A key outside 0..95 selects nothing but still counts as applied.
        cboNote->setCurrentIndex(key >= 0 && key <= 95 ? 96 - key : -1);
        SetVEnableCombo(true);
    }
    SetVText(txtOffset, r.Pre);
    SetVText(txtOverlap, r.Ovl);
    SetVText(txtVolume, r.Volume);
    SetVText(txtModulation, r.Modulation);
    // Shows the stored value without its first character.
    SetVText(txtBre, r.Bre == kMixed ? kMixed : r.Bre.mid(1));
    chkNoFilter->SetValue(r.NoFilter == kMixed ? 2 : r.NoFilter == QStringLiteral("N") ? 1 : 0);
    SetVText(txtFlags, r.Flags);
    SetVText(txtOtherCommands, r.Stp);
}

// Pairs each box's text with its applied flag, so Apply can tell a value to write from a box to
// leave alone.
NotePropertyModel::Edits frmNoteProperty::CurrentEdits() const {
    auto box = [this](const QLineEdit* t) { return NotePropertyModel::Box{t->text(), isVEnableText(t)}; };
    NotePropertyModel::Edits e;
    e.Word = box(txtWord);
    e.Leng = box(txtLeng);
    e.Offset = box(txtOffset);
    e.Overlap = box(txtOverlap);
    e.Volume = box(txtVolume);
    e.Modulation = box(txtModulation);
    e.Bre = box(txtBre);
    e.Flags = box(txtFlags);
    e.Stp = box(txtOtherCommands);
    e.KeyText = cboNote->currentText();
    e.NoFilter = chkNoFilter->Value();
    e.OthersEnabled = cmdOthers->isEnabled();
    e.OtherOptions = OtherOptions;
    return e;
}

// Text that is not numeric, other than a single space, is emptied before the range checks. In the
// range mode the emptying fires TextChange and marks the box applied.
void frmNoteProperty::OKButton_Click() {
    for (QLineEdit* t : {txtOffset, txtVolume, txtModulation, txtBre, txtOverlap}) {
        if (!NotePropertyModel::IsNumeric(t->text()) && t->text() != QStringLiteral(" ")) t->setText(QString());
    }
    auto clamp = [](QLineEdit* t, double low, double high) {
        const double v = Conventions::Val(t->text());
        if (v < low) t->setText(QString::number(low));
        if (v > high) t->setText(QString::number(high));
        return v < low || v > high;
    };
    // An out-of-range value is replaced by its bound and the dialog stays open; for example,
    // volume 250 becomes 200 and a second OK closes. Because of the ||, a clamped volume leaves
    // txtBre unchecked until the next click.
    if (clamp(txtVolume, 0, 200) || clamp(txtBre, 0, 100)) return;
    Confirmed = true;
    accept();
}

void frmNoteProperty::CancelButton_Click() {
    Confirmed = false;
    reject();
}

// The edit box's result is not checked. OtherOptions is rebuilt from whatever text holds
// afterwards.
void frmNoteProperty::cmdOthers_Click() {
    QString text = OptionsToLines(OtherOptions);
    frmEditBox::ShowDialog(text, this);
    OtherOptions = LinesToOptions(text);
}

// Empty but applied, so an empty pre-utterance and overlap is written to every note of the range.
void frmNoteProperty::cmdClear_Click() {
    for (QLineEdit* t : {txtOffset, txtOverlap}) {
        t->clear();
        SetVEnableText(t, true);
    }
}

// The bank values are filled by ShowProperty only for one note, the only mode in which this button
// is visible.
void frmNoteProperty::cmdGen_Click() {
    txtOffset->setText(Conventions::FloatText(BankPreUtterance));
    txtOverlap->setText(Conventions::FloatText(BankOverlap));
}

// The caption tells the present state: the "show" caption means the detail is hidden, so a click
// shows it.
void frmNoteProperty::lblDetail_Click() { ShowDetail(lblDetail->text() == U(u"▽詳細")); }

// Index 0 (the blank item) or no selection leaves the key grey, so the keys are not changed.
void frmNoteProperty::cboNote_Click() { SetVEnableCombo(cboNote->currentIndex() > 0); }

// The bars hold negated values, so the text shows the value negated back.
void frmNoteProperty::vscrlVolume_Change() { txtVolume->setText(QString::number(-vscrlVolume->Value())); }

void frmNoteProperty::vscrlModulation_Change() {
    txtModulation->setText(QString::number(-vscrlModulation->Value()));
}

void frmNoteProperty::txtVolume_Change() { SpinTextChange(txtVolume, vscrlVolume); }

void frmNoteProperty::txtModulation_Change() { SpinTextChange(txtModulation, vscrlModulation); }

void frmNoteProperty::TextChange(QLineEdit* txt) {
    if (NoteIndex < 0) SetVEnableText(txt, true);
}

// An empty box leaves the bar where it is. Otherwise the bar takes the negated whole number; for
// example, "120" gives -120.
void frmNoteProperty::SpinTextChange(QLineEdit* txt, ScrollBar* bar) {
    TextChange(txt);
    if (txt->text().isEmpty()) return;
    // A value the bar cannot hold puts back the last one it held; never an error box.
    if (!SkipErrors([&] { bar->SetValue(-Conventions::CInt(Conventions::Val(txt->text()))); })) {
        txt->setText(QString::number(-bar->Value()));
    }
}

// A release on the detail link acts as its click. A double-click on a box toggles it and is still
// passed on to QDialog.
bool frmNoteProperty::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lblDetail && event->type() == QEvent::MouseButtonRelease) {
        lblDetail_Click();
        return true;
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (QLineEdit* t : TextBoxes()) {
            if (watched == t) ToggleVEnableText(t);
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool frmNoteProperty::ShowProperty(qint32& st, qint32& en, QList<qint32>& Notes, QList<qint32>& Lengs,
                                   QStringList& Words, QStringList& Datas, QWidget* owner) {
    // The references are read before the form exists; Fill shows them once the mode is set up.
    const NotePropertyModel::References refs = NotePropertyModel::Read(st, en, Notes, Lengs, Words, Datas);
    // The same index gives the one-note mode; any other range passes -1.
    frmNoteProperty form(st == en ? qint16(st) : qint16(-1), owner);
    if (st == en) {
        OtoSettings::GetOtoPreOverlap(Notes.at(st), Words.at(st), form.BankPreUtterance, form.BankOverlap);
        form.setWindowTitle(U(u"音符「") + Words.at(st) + U(u"」のプロパティ"));
    } else {
        form.setWindowTitle(U(u"**選択範囲のプロパティ**"));
    }
    form.Fill(refs);
    ModalDialogs::Exec(form);
    // Edits are applied to the lists only on OK. A cancel leaves every list untouched.
    if (form.Confirmed) NotePropertyModel::Apply(form.CurrentEdits(), st, en, Notes, Lengs, Words, Datas);
    return form.Confirmed;
}
