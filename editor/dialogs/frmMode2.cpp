// The Mode2 pitch control dialog: portamento and vibrato of one note, of a range, or of new notes.
#include "frmMode2.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <algorithm>

#include "Conventions.h"
#include "GlobalSettings.h"
#include "ModalDialogs.h"
#include "Mode2Model.h"
#include "NormalizePBW.h"
#include "NoteMan.h"
#include "RuntimeError.h"
#include "ThreeStateBox.h"
#include "Twips.h"
#include "modResource.h"

namespace {

// Builds a QString from a UTF-16 literal for the Japanese captions.
QString U(const char16_t* text) { return QString::fromUtf16(text); }

using Conventions::Val;

QString Number(double v) { return Conventions::DoubleText(v); }

// A number box read as the dialog's 16-bit whole number; false when it does not fit.
bool Whole16(const QString& text, qint16& out) {
    // Rounds half to even before the range check: "-40.5" gives -40 and "32767.4" gives 32767, but
    // "32767.5" rounds to 32768 and is refused, as is "40000".
    const double v = Conventions::RoundHalfEven(Val(text));
    if (v < -32768 || v > 32767) return false;
    out = qint16(v);
    return true;
}

}  // namespace

// Only builds the controls and loads their texts; Open must then set the values and the title
// before the dialog is shown.
frmMode2::frmMode2(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("frmMode2"));
    BuildControls();
    modResource::LoadOwnTexts(this);
}

void frmMode2::BuildControls() {
    setFixedSize(Twips::ToPixels(5835), Twips::ToPixels(5055));
    auto place = [](QWidget* w, int left, int top, int width, int height) { Twips::Move(*w, left, top, width, height); };
    // Captions sit 45 twips below their row so that they line up with the 300-twip-high boxes; the
    // default width is 420.
    auto label = [&](const char* name, const QString& text, int left, int top, int width = 420) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        place(l, left, top + 45, width, 240);
        return l;
    };
    auto box = [&](const char* name, const QString& text, int left, int top) {
        auto* t = new QLineEdit(text, this);
        t->setObjectName(QLatin1String(name));
        t->setAlignment(Qt::AlignRight);
        place(t, left, top, 465, 300);
        return t;
    };
    // Every slider is 2595 twips wide; small and large are the arrow and page steps.
    auto slider = [&](const char* name, int min, int max, int small, int large, int tick, int value, int left,
                      int top) {
        auto* s = new QSlider(Qt::Horizontal, this);
        s->setObjectName(QLatin1String(name));
        s->setRange(min, max);
        s->setSingleStep(small);
        s->setPageStep(large);
        s->setTickInterval(tick);
        s->setTickPosition(QSlider::TicksBelow);
        s->setValue(value);
        place(s, left, top, 2595, 330);
        return s;
    };
    auto button = [&](const char* name, const QString& text, int left, int top, int width = 1275) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // No button is auto-default, so OKButton stays the one that answers Enter.
        b->setAutoDefault(false);
        place(b, left, top, width, 315);
        return b;
    };
    auto combo = [&](const char* name, const QStringList& items, int left, int top, int width, bool editable) {
        auto* c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        c->setEditable(editable);
        c->addItems(items);
        // Each list starts with nothing selected; the preset list keeps index -1 until the user
        // picks an item.
        c->setCurrentIndex(-1);
        place(c, left, top, width, 300);
        return c;
    };

    // The two ThreeStateBoxes hold 0, 1 or 2; only 1 enables their group, and on OK a 2 leaves the
    // notes' setting untouched.
    chkPortamento = new ThreeStateBox(U(u"ポルタメント"), this);
    chkPortamento->setObjectName(QStringLiteral("chkPortamento"));
    place(chkPortamento, 180, 120, 1800, 300);
    optPorPreset = new QRadioButton(U(u"プリセット"), this);
    optPorPreset->setObjectName(QStringLiteral("optPorPreset"));
    place(optPorPreset, 300, 540, 1215, 255);
    optPorPreset->setChecked(true);
    cboPPreset = combo("cboPPreset", Mode2Model::PresetTexts(), 1560, 480, 2535, false);
    // "プリセット" needs more than the design's width in this system's font: the list makes room.
    optPorPreset->resize(std::max(optPorPreset->width(), optPorPreset->sizeHint().width()),
                         optPorPreset->height());
    // When the widened option reaches the list, the list moves to start one pixel past the
    // option's right edge.
    if (optPorPreset->geometry().right() >= cboPPreset->x())
        cboPPreset->move(optPorPreset->geometry().right() + 1, cboPPreset->y());
    cmdSetPortamentoDefault = button("cmdSetPortamentoDefault", U(u"規定値にする"), 4380, 480);
    optPorCustom = new QRadioButton(U(u"カスタム"), this);
    optPorCustom->setObjectName(QStringLiteral("optPorCustom"));
    place(optPorCustom, 300, 900, 1215, 255);
    lblPorWidth = label("lblPorWidth", U(u"長さ"), 660, 1200);
    txtPorWidth = box("txtPorWidth", QStringLiteral("80"), 1080, 1200);
    lblPorWidthUnit = label("lblPorWidthUnit", QStringLiteral("ms"), 1560, 1200);
    // Portamento width runs 20 to 320 and start -200 to 200; each opens at the number its box
    // shows, 80 and -40.
    sldPorWidth = slider("sldPorWidth", 20, 320, 5, 60, 20, 80, 1920, 1200);
    lblPorStart = label("lblPorStart", U(u"開始"), 660, 1560);
    txtPorStart = box("txtPorStart", QStringLiteral("-40"), 1080, 1560);
    lblPorStartUnit = label("lblPorStartUnit", QStringLiteral("ms"), 1560, 1560);
    sldPorStart = slider("sldPorStart", -200, 200, 5, 80, 20, -40, 1920, 1560);
    optPointAdd = new QRadioButton(U(u"点を増やす"), this);
    optPointAdd->setObjectName(QStringLiteral("optPointAdd"));
    place(optPointAdd, 300, 1980, 1335, 255);
    lblPoints = label("lblPoints", U(u"数"), 1680, 1920, 240);
    // Editable, so any typed count reaches Mode2Model::PointCount on OK; the list offers 2 to 6.
    cboPPoints = combo("cboPPoints", {"2", "3", "4", "5", "6"}, 1920, 1920, 735, true);
    // Emptied before the edit signal is connected, so this does not select optPointAdd.
    cboPPoints->setEditText(QString());
    chkKinto = new QCheckBox(U(u"配置を均等化"), this);
    chkKinto->setObjectName(QStringLiteral("chkKinto"));
    place(chkKinto, 2820, 1920, 1800, 300);

    chkVibrato = new ThreeStateBox(U(u"ビブラート"), this);
    chkVibrato->setObjectName(QStringLiteral("chkVibrato"));
    place(chkVibrato, 180, 2520, 1800, 300);
    const int rows[] = {2880, 3300, 3720};
    VibratoLabels << label("lblVLength", U(u"長さ"), 180, rows[0]);
    txtVLength = box("txtVLength", QStringLiteral("65"), 600, rows[0]);
    VibratoLabels << label("lblVLengthUnit", QStringLiteral("%"), 1080, rows[0], 300);
    sldVLength = slider("sldVLength", 10, 100, 5, 10, 5, 65, 1560, rows[0]);
    VibratoLabels << label("lblVCycle", U(u"周期"), 180, rows[1]);
    txtVCycle = box("txtVCycle", QStringLiteral("180"), 600, rows[1]);
    VibratoLabels << label("lblVCycleUnit", QStringLiteral("ms"), 1080, rows[1], 300);
    sldVCycle = slider("sldVCycle", 64, 512, 4, 32, 32, 192, 1560, rows[1]);
    VibratoLabels << label("lblVDepth", U(u"深さ"), 180, rows[2]);
    txtVDepth = box("txtVDepth", QStringLiteral("35"), 600, rows[2]);
    // Wide enough for "cent"; the vibrato sliders start after it.
    VibratoLabels << label("lblVDepthUnit", QStringLiteral("cent"), 1080, rows[2], 480);
    sldVDepth = slider("sldVDepth", 10, 200, 5, 10, 5, 35, 1560, rows[2]);
    cboVPreset = combo("cboVPreset", Mode2Model::VibratoPresetTexts(), 4200, rows[0], 1455, false);
    cboExcludeTarget = combo("cboExcludeTarget", Mode2Model::ExclusionTexts(), 4200, rows[1], 1455, false);
    // Hidden here; Open shows it for the defaults and for a range.
    cboExcludeTarget->setVisible(false);
    cmdUpdateDefault = button("cmdUpdateDefault", U(u"規定値にする"), 4200, rows[2], 1455);
    // The five small boxes share one row at 4140 twips: each caption and box takes 900 twips, and
    // each visible pair 150 more for its "%" caption, so the pairs start at 180, 1230, 2280, 3330
    // and 4380.
    const struct {
        const char* label;
        const char16_t* text;
        QLineEdit** box;
        const char* name;
        const char* design;
    } small[] = {{"lblVStart", u"入", &txtVStart, "txtVStart", "20"},
                 {"lblVEnd", u"出", &txtVEnd, "txtVEnd", "20"},
                 {"lblVHeight", u"位相", &txtVHeight, "txtVHeight", "0"},
                 {"lblVPhase", u"高さ", &txtVPhase, "txtVPhase", "0"},
                 {"lblVIntensity", u"強弱", &txtVIntensity, "txtVIntensity", "0"}};
    int x = 180;
    for (const auto& s : small) {
        QLabel* l = label(s.label, U(s.text), x, 4140, 420);
        *s.box = box(s.name, QString::fromLatin1(s.design), x + 420, 4140);
        Twips::SetWidth(**s.box, 420);
        x += 900;
        // txtVIntensity and its caption are hidden and get no "%" caption, yet the box is still
        // filled and read with the other seven.
        if (*s.box == txtVIntensity) {
            l->setVisible(false);
            txtVIntensity->setVisible(false);
        } else {
            VibratoLabels << l << label("lblUnit", QStringLiteral("%"), x - 60, 4140, 200);
            x += 150;
        }
    }
    OKButton = button("OKButton", QStringLiteral("OK"), 3180, 4620, 1155);
    OKButton->setDefault(true);
    CancelButton = button("CancelButton", U(u"ｷｬﾝｾﾙ"), 4440, 4620, 1155);

    // Enabled and disabled as one by chkPortamento_Click; chkKinto and cmdSetPortamentoDefault are
    // outside it.
    portamentoGroup_ = {optPorPreset, optPorCustom, optPointAdd, cboPPreset, cboPPoints, txtPorStart, sldPorStart,
                        txtPorWidth,  sldPorWidth,  lblPoints,   lblPorWidthUnit, lblPorStartUnit, lblPorStart,
                        lblPorWidth};
    vibratoGroup_ = {cboVPreset, cboExcludeTarget, sldVLength, sldVCycle, sldVDepth};
    // The vibrato group holds all eight boxes, the hidden one included, and every vibrato caption.
    for (QLineEdit* b : VibratoBoxes()) vibratoGroup_ << b;
    for (QLabel* l : VibratoLabels) vibratoGroup_ << l;

    // The portamento pairs pass custom, so typing in their boxes or moving their sliders selects
    // the custom option; the vibrato pairs get the focus-out snap instead.
    Sync(txtPorStart, sldPorStart, true);
    Sync(txtPorWidth, sldPorWidth, true);
    Sync(txtVLength, sldVLength, false);
    Sync(txtVCycle, sldVCycle, false);
    Sync(txtVDepth, sldVDepth, false);
    connect(chkPortamento, &ThreeStateBox::Click, this, &frmMode2::chkPortamento_Click);
    connect(chkVibrato, &ThreeStateBox::Click, this, &frmMode2::chkVibrato_Click);
    // Picking or typing a count selects the point-adding option.
    connect(cboPPoints, &QComboBox::activated, this, [this] { optPointAdd->setChecked(true); });
    connect(cboPPoints, &QComboBox::editTextChanged, this, [this] { optPointAdd->setChecked(true); });
    connect(cboPPreset, &QComboBox::activated, this, [this] { optPorPreset->setChecked(true); });
    connect(cboVPreset, &QComboBox::activated, this, &frmMode2::cboVPreset_Click);
    connect(cmdSetPortamentoDefault, &QPushButton::clicked, this, &frmMode2::cmdSetPortamentoDefault_Click);
    connect(cmdUpdateDefault, &QPushButton::clicked, this, &frmMode2::cmdUpdateDefault_Click);
    connect(OKButton, &QPushButton::clicked, this, &frmMode2::OKButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &frmMode2::CancelButton_Click);
}

// The fixed order of the eight vibrato values; cboVPreset_Click, Open, VibratoText and
// OKButton_Click all rely on it.
QList<QLineEdit*> frmMode2::VibratoBoxes() const {
    return {txtVLength, txtVCycle, txtVDepth, txtVStart, txtVEnd, txtVHeight, txtVPhase, txtVIntensity};
}

void frmMode2::Sync(QLineEdit* box, QSlider* slider, bool custom) {
    connect(box, &QLineEdit::textChanged, this, [this, box, slider, custom] {
        TextToSlider(box, slider);
        if (custom) optPorCustom->setChecked(true);
    });
    connect(slider, &QSlider::valueChanged, this, [this, box, slider, custom] {
        SliderToText(box, slider);
        if (custom) optPorCustom->setChecked(true);
    });
    // Only vibrato boxes are filtered; a portamento box keeps a number beyond its slider, and that
    // typed number is what OK uses.
    if (!custom) box->installEventFilter(this);
}

// guard_ breaks the loop: the setText and setValue below fire textChanged and valueChanged, which
// would call back into this pair. The box is rewritten as the rounded whole number and the slider
// clamps, so "500" in the width box stays "500" while its slider sits at 320.
void frmMode2::TextToSlider(QLineEdit* box, QSlider* slider) {
    if (guard_) return;
    qint16 a = 0;
    // A number beyond 16 bits stays as typed; OK refuses it.
    if (!Whole16(box->text(), a)) return;
    guard_ = true;
    box->setText(QString::number(a));
    slider->setValue(std::clamp(int(a), slider->minimum(), slider->maximum()));
    guard_ = false;
}

void frmMode2::SliderToText(QLineEdit* box, QSlider* slider) {
    if (guard_) return;
    guard_ = true;
    box->setText(QString::number(slider->value()));
    guard_ = false;
}

// Puts the slider's value back into the box when they differ, so an out-of-range vibrato entry
// snaps on leaving: "300" in the depth box (10 to 200) becomes "200". Any box but length or cycle
// is matched with the depth slider; eventFilter calls this only for those three.
void frmMode2::VibratoBox_LostFocus(QLineEdit* box) {
    if (guard_) return;
    QSlider* slider = box == txtVLength ? sldVLength : box == txtVCycle ? sldVCycle : sldVDepth;
    if (Val(box->text()) != slider->value()) {
        guard_ = true;
        box->setText(QString::number(slider->value()));
        guard_ = false;
    }
}

bool frmMode2::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        for (QLineEdit* b : {txtVLength, txtVCycle, txtVDepth}) {
            if (watched == b) VibratoBox_LostFocus(b);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmMode2::chkPortamento_Click() {
    // 0 and 2 both disable the group.
    const bool on = chkPortamento->Value() == 1;
    for (QWidget* w : portamentoGroup_) w->setEnabled(on);
}

void frmMode2::chkVibrato_Click() {
    const bool on = chkVibrato->Value() == 1;
    for (QWidget* w : vibratoGroup_) w->setEnabled(on);
}

// The preset text is split on commas and padded to nine fields; the first field is skipped and the
// next eight fill the vibrato boxes in order, so a short preset empties the remaining boxes.
void frmMode2::cboVPreset_Click() {
    QStringList items = cboVPreset->currentText().split(u',');
    items.resize(9);
    const QList<QLineEdit*> boxes = VibratoBoxes();
    for (int k = 0; k < 8; ++k) boxes[k]->setText(items[k + 1]);
}

// A preset comes from Mode2Model::Preset by list index; the custom and point-adding options both
// read the two boxes and throw RuntimeError(ErrOverflow) when one does not fit 16 bits; otherwise
// the result is kNoOption.
void frmMode2::PortamentoValues(double& start, double& width) const {
    Mode2Model::Portamento p = Mode2Model::kNoOption;
    if (optPorPreset->isChecked()) {
        p = Mode2Model::Preset(cboPPreset->currentIndex());
    } else if (optPorCustom->isChecked() || optPointAdd->isChecked()) {
        qint16 s = 0, w = 0;
        if (!Whole16(txtPorStart->text(), s) || !Whole16(txtPorWidth->text(), w)) throw RuntimeError(ErrOverflow);
        p = {double(s), double(w)};
    }
    start = p.Start;
    width = p.Width;
}

QString frmMode2::VibratoText() const {
    QStringList values;
    // Each box is read as its leading number and written back as text, so "65abc" becomes 65; the
    // eight numbers are joined with single spaces.
    for (QLineEdit* b : VibratoBoxes()) values << Number(Val(b->text()));
    return values.join(u' ');
}

void frmMode2::cmdSetPortamentoDefault_Click() {
    AppSettings& s = GlobalSettings::App();
    // 1 stores the current start and width as defaults, 0 clears them, and 2 leaves them as they
    // were.
    switch (chkPortamento->Value()) {
        case 1: {
            double start = 0, width = 0;
            PortamentoValues(start, width);
            s.Mode2PBS = Number(start);
            s.Mode2PBW = Number(width);
            break;
        }
        case 0:
            s.Mode2PBS.clear();
            s.Mode2PBW.clear();
            break;
        default:
            break;
    }
}

void frmMode2::cmdUpdateDefault_Click() {
    AppSettings& s = GlobalSettings::App();
    if (chkVibrato->Value() == 1) s.Mode2VBR = VibratoText();
    if (chkVibrato->Value() == 0) s.Mode2VBR.clear();
    // The exclusion is stored on every call, whatever the vibrato state, as the list's value times
    // 4.
    s.Mode2VBRExclude = Mode2Model::ExclusionValue(cboExcludeTarget->currentIndex()) * 4;
}

void frmMode2::OKButton_Click() {
    // Every number box is read in 16 bits: one beyond that is refused where it stands.
    for (QLineEdit* b : QList<QLineEdit*>{txtPorStart, txtPorWidth} + VibratoBoxes()) {
        qint16 unused = 0;
        if (!Whole16(b->text(), unused)) {
            b->setFocus();
            b->selectAll();
            return;
        }
    }
    Confirmed = true;
    accept();
}

void frmMode2::CancelButton_Click() {
    Confirmed = false;
    reject();
}

// st below 0 edits the defaults, st equal to en one note whose record is given, and st below en a
// range of notes.
void frmMode2::Open(qint32 st, qint32 en, const QString& record) {
    const AppSettings& settings = GlobalSettings::App();
    const QStringList defaultVbr = Mode2Model::SplitList(settings.Mode2VBR);
    auto fillVibrato = [this](const QStringList& V) {
        const QList<QLineEdit*> boxes = VibratoBoxes();
        // Needs at least eight values; every caller checks the size first.
        for (int k = 0; k < 8; ++k) boxes[k]->setText(V[k]);
    };
    auto selectExclusion = [this](qint32 ticks) {
        const int i = Mode2Model::ExclusionIndex(ticks);
        // A tick count that matches no item leaves the current choice.
        if (i >= 0) cboExcludeTarget->setCurrentIndex(i);
    };
    auto startWidthDefaults = [&] {
        // Fills the boxes only when a default start is stored; otherwise they keep their
        // construction numbers.
        if (settings.Mode2PBS.isEmpty()) return;
        txtPorStart->setText(Number(Val(settings.Mode2PBS)));
        txtPorWidth->setText(Number(Val(settings.Mode2PBW)));
    };
    QStringList W, V;
    double s = 0;
    if (st < 0) {
        W = Mode2Model::SplitList(settings.Mode2PBW);
        // The defaults' widths and start are read here; the start is rounded half to even.
        s = Conventions::RoundHalfEven(Val(settings.Mode2PBS));
        V = defaultVbr;
        setWindowTitle(U(u"ピッチコントロールのデフォルト値"));
    } else {
        // A range gets no record; its branch below returns before W, s and V are used.
        const QString R = st == en ? record : QString();
        if (st == en) {
            setWindowTitle(U(u"ピッチコントロール(Mode2)"));
        } else {
            setWindowTitle(U(u"ピッチコントロール（複数選択）"));
        }
        W = Mode2Model::SplitList(NoteMan::GetNoteOption(R, QStringLiteral("PBW")));
        s = Conventions::RoundHalfEven(Val(NoteMan::GetNoteOption(R, QStringLiteral("PBS"))));
        V = Mode2Model::SplitList(NoteMan::GetNoteOption(R, QStringLiteral("VBR")));
    }
    // A range opens with both boxes at 2, which leaves the notes' portamento and vibrato as they
    // are unless the user changes it; the vibrato boxes show the defaults when eight are stored.
    if (st >= 0 && st < en) {
        cboExcludeTarget->setVisible(true);
        cboExcludeTarget->setCurrentIndex(0);
        startWidthDefaults();
        chkPortamento->SetValue(2);
        chkPortamento_Click();
        chkVibrato->SetValue(2);
        chkVibrato_Click();
        if (defaultVbr.size() >= 8) fillVibrato(defaultVbr);
        // After index 0 above, a stored exclusion that matches no item leaves the first item
        // chosen.
        selectExclusion(settings.Mode2VBRExclude);
        return;
    }
    if (st >= 0) {
        cboExcludeTarget->setCurrentIndex(0);
    } else {
        selectExclusion(settings.Mode2VBRExclude);
    }
    // Outside a range the exclusion list shows only for the defaults, whose note-only controls
    // below are hidden.
    cboExcludeTarget->setVisible(st < 0);
    for (QWidget* w : {static_cast<QWidget*>(optPointAdd), static_cast<QWidget*>(cboPPoints),
                       static_cast<QWidget*>(chkKinto), static_cast<QWidget*>(lblPoints),
                       static_cast<QWidget*>(cmdSetPortamentoDefault), static_cast<QWidget*>(cmdUpdateDefault)}) {
        w->setVisible(st >= 0);
    }
    // The number of widths picks the option: none turns portamento off, one means custom with the
    // rounded start, and more means point-adding with one point more than widths, so three widths
    // give 4.
    if (W.isEmpty()) {
        optPorPreset->setChecked(true);
        chkPortamento->SetValue(0);
        // The boxes still get the default start and width, so turning portamento on begins from
        // them.
        startWidthDefaults();
    } else if (W.size() == 1) {
        chkPortamento->SetValue(1);
        optPorCustom->setChecked(true);
        // These setText calls fire the Sync handlers, which move the sliders and check
        // optPorCustom again.
        txtPorStart->setText(Number(s));
        txtPorWidth->setText(Number(Val(W[0])));
    } else {
        chkPortamento->SetValue(1);
        optPointAdd->setChecked(true);
        cboPPoints->setEditText(QString::number(W.size() + 1));
    }
    chkPortamento_Click();
    // Fewer than eight vibrato values counts as no vibrato; the boxes then show the defaults when
    // those have eight.
    if (V.size() >= 8) {
        chkVibrato->SetValue(1);
        fillVibrato(V);
    } else {
        chkVibrato->SetValue(0);
        if (defaultVbr.size() >= 8) fillVibrato(defaultVbr);
    }
    chkVibrato_Click();
}

QVariant frmMode2::ShowDialog(qint32& st, qint32& en, QList<qint32>& Notes, QList<qint32>& Lengs, QStringList& Datas,
                              QStringList& Words, QWidget* owner, const TempoAt& GetTempo) {
    frmMode2 form(owner);
    // For one note st must be a valid index into Datas.
    form.Open(st, en, st >= 0 && st == en ? Datas.at(st) : QString());
    ModalDialogs::Exec(form);
    // Cancel returns false and changes nothing.
    if (!form.Confirmed) return QVariant(false);
    if (st < 0) {
        // Defaults mode only stores settings; PortamentoValues cannot throw here because OK
        // already checked every box.
        form.cmdSetPortamentoDefault_Click();
        form.cmdUpdateDefault_Click();
        return QVariant(true);
    }
    // The whole range is made on a copy: an error leaves every note as it was.
    QStringList datas = Datas;
    const Mode2Model::Notes notes{Notes, Lengs, Words, datas};
    switch (form.chkPortamento->Value()) {
        case 1: {
            // One tempo, the one at st, is used for the whole range.
            const float T = GetTempo(st);
            if (form.optPointAdd->isChecked()) {
                Mode2Model::ApplyPointCount(Mode2Model::PointCount(form.cboPPoints->currentText()),
                                            form.chkKinto->isChecked(), st, en, notes, T, NormalizePBW);
            } else {
                double start = 0, width = 0;
                form.PortamentoValues(start, width);
                Mode2Model::ApplyPortamento(start, width, st, en, notes, T);
            }
            break;
        }
        case 0:
            Mode2Model::RemovePortamento(st, en, notes);
            break;
        default:
            break;
    }
    // 1 applies the boxes' text with the chosen exclusion times 4; 0 applies an empty text with no
    // exclusion; 2 leaves vibrato untouched.
    switch (form.chkVibrato->Value()) {
        case 1:
            Mode2Model::ApplyVibrato(form.VibratoText(),
                                     Mode2Model::ExclusionValue(form.cboExcludeTarget->currentIndex()) * 4, st, en,
                                     notes);
            break;
        case 0:
            Mode2Model::ApplyVibrato(QString(), 0, st, en, notes);
            break;
        default:
            break;
    }
    // Copied back only here, after both switches have finished.
    Datas = datas;
    return QVariant(true);
}
