// The one-click tuning dialog: joining, glide and vibrato choices, saved sets, previews and the run.
#include "frmOmakase.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <exception>

#include "Conventions.h"
#include "ErrorTrap.h"
#include "ModalDialogs.h"
#include "PictureBox.h"
#include "Prompts.h"
#include "RuntimeError.h"
#include "ThreeStateBox.h"
#include "ToolSettings.h"
#include "Twips.h"
#include "modResource.h"

namespace {

// The settings file that LoadOmakaseIni reads when the dialog opens and SaveOmakaseIni writes back
// when it closes.
const QString kIni = QStringLiteral("omakase.ini");
// The number of '|'-separated fields in a saved set: the name plus fifteen settings, in the order
// PackOmakaseSettings writes them. ApplyOmakaseSettings pads a shorter set to this count, so its
// f[15] is always in range.
constexpr int kFields = 16;
// The preview colours: kRed for the centre line and kBlue for the curve while that direction is
// on, and kGrey for both while it is off.
constexpr qint32 kRed = 0x0000FF, kBlue = 0xFF0000, kGrey = 0x808080;

// Every geometry number in the constructor is in twips; this turns it into pixels for Qt.
int Px(int twips) { return Twips::ToPixels(twips); }
QString U(const char16_t* text) { return QString::fromUtf16(text); }

// The number at the start of a text, made whole.
qint16 Number(const QString& text) { return Conventions::CInt(Conventions::Val(text)); }

// A separator of the file, a saved set or the kana list inside a text would split it: it becomes a blank.
QString Clean(const QString& text, const QString& separators) {
    // The copy keeps the text's length, with each separator, CR or LF swapped one for one. For
    // example, "a|b" cleaned with "|\t=" gives "a b".
    QString out = text;
    for (QChar& c : out) {
        if (separators.contains(c) || c == u'\r' || c == u'\n') c = u' ';
    }
    return out;
}
// '|' splits the fields of a saved set, and a tab splits the sets on the Settings line. CleanKana
// also blanks ';', which ApplyKana uses to part the checked kana from the free kana text.
QString CleanName(const QString& text) { return Clean(text, QStringLiteral("|\t=")); }
QString CleanKana(const QString& text) { return Clean(text, QStringLiteral("|\t=;")); }

// Returns the first checked index in first..last. If none is down, it returns first, so callers
// always get a usable index. For example, with optPORT over 3..5 and button 4 down, the result is
// 4.
int Selected(const std::vector<QPushButton*>& group, int first, int last) {
    for (int k = first; k <= last; ++k) {
        if (group[size_t(k)]->isChecked()) return k;
    }
    return first;
}
int Selected(const std::vector<QPushButton*>& group) { return Selected(group, 0, int(group.size()) - 1); }

void Select(const std::vector<QPushButton*>& group, int index) {
    // An index from a file or saved set that is out of range throws instead of being clamped. The
    // callers run inside TrapErrors, so the load stops at that key. For example, "7" for the three
    // optComb buttons throws ErrSubscript.
    if (index < 0 || index >= int(group.size())) throw RuntimeError(ErrSubscript);
    group[size_t(index)]->setChecked(true);
}

QString IndexAndCaption(const std::vector<QPushButton*>& group, int index) {
    // Written as "index;caption", for example "1;中くらい". On load, Number reads only the leading
    // index, so the caption is just for reading the file.
    return QString::number(index) + u';' + group[size_t(index)]->text();
}

void SetCheck(ThreeStateBox* box, const QString& value) {
    const qint16 n = Number(value);
    // Only 0, 1 and 2 are accepted, the three values a ThreeStateBox takes. Anything else throws
    // ErrInvalidProperty.
    if (n < 0 || n > 2) throw RuntimeError(ErrInvalidProperty);
    box->SetValue(n);
}

QString CheckText(const ThreeStateBox* box) { return QString::number(box->Value()); }

}  // namespace

frmOmakase::frmOmakase(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmOmakase"));
    setWindowTitle(U(u"おま☆かせ"));
    setFixedSize(Px(kWidth), Px(kHeight));
    QFont small = font();
    small.setPixelSize(11);
    setFont(small);
    // A button that is down must look so at a glance.
    setStyleSheet(QStringLiteral("QPushButton:checked { background: #9ec5f0; border: 1px solid #3a6ea5; }"));

    // x, y, width and height are twips and are all converted through Px.
    const auto place = [](QWidget* w, int x, int y, int width, int height) {
        w->setGeometry(Px(x), Px(y), Px(width), Px(height));
    };
    // Returns the same pointer type it was given, so the result can be assigned straight to a
    // typed member.
    const auto named = [&](auto* w, const char* name, int x, int y, int width, int height) {
        w->setObjectName(QString::fromLatin1(name));
        place(w, x, y, width, height);
        return w;
    };
    // Each check box starts with value 1 and no grey step, and is always 300 twips high.
    const auto check = [&](const char* name, const QString& text, int x, int y, int w) {
        auto* box = new ThreeStateBox(text, this);
        box->setObjectName(QString::fromLatin1(name));
        box->SetGreyStep(false);
        box->SetValue(1);
        place(box, x, y, w, 300);
        return box;
    };
    const auto frame = [&](const QString& title, int x, int y, int w, int h) {
        auto* f = new QGroupBox(title, this);
        place(f, x, y, w, h);
        return f;
    };
    // Buttons that stay down; inside one frame they are options, one down at a time. Each place is a
    // left edge and a width.
    const auto toggles = [&](QWidget* parent, const char* name, std::vector<QPushButton*>& group,
                             const QList<const char16_t*>& captions, const QList<QPair<int, int>>& places, int y,
                             int h, bool exclusive) {
        // captions and places must have the same length. Buttons go into group in caption order,
        // so a group index follows the caption list, not the order on screen.
        for (qsizetype k = 0; k < captions.size(); ++k) {
            auto* b = new QPushButton(U(captions[k]), parent);
            b->setObjectName(QString::fromLatin1(name));
            b->setCheckable(true);
            b->setAutoExclusive(exclusive);
            place(b, places[k].first, y, places[k].second, h);
            group.push_back(b);
        }
    };
    // Places count equal-width buttons side by side. For example, row(240, 330, 6) gives left
    // edges 240, 570, 900, 1230, 1560 and 1890, each 330 wide.
    const auto row = [](int x, int w, int count) {
        QList<QPair<int, int>> out;
        for (int k = 0; k < count; ++k) out.append({x + k * w, w});
        return out;
    };

    // Joining.
    chkAutoCombine = check("chkAutoCombine", U(u"「あいうえお」をまえの音につなげるよ！"), 120, 60, 3500);
    // The kana buttons are not exclusive: any mix of them can be down.
    toggles(this, "chkCN", chkCN, {u"あ", u"い", u"う", u"え", u"お", u"ん"}, row(240, 330, 6), 480, 330, false);
    for (QPushButton* b : chkCN) b->setChecked(true);
    auto* other = new QLabel(U(u"その他"), this);
    place(other, 2280, 480, 540, 300);
    // Kana typed here are joined on top of the buttons; "を" is the default.
    txtCN = named(new QLineEdit(U(u"を"), this), "txtCN", 2790, 480, 420, 330);
    QGroupBox* comb = frame(U(u"つなげかた"), 3300, 360, 2220, 630);
    // The three strengths are exclusive within the comb frame, and the middle one is the default.
    toggles(comb, "optComb", optComb, {u"しっかり", u"中くらい", u"すこし"}, row(45, 710, 3), 255, 330, true);
    optComb[1]->setChecked(true);

    // Glides.
    Label1 = named(new QLabel(U(u"おとのたかさをなめらかにつなぐよ！"), this), "Label1", 120, 1020, 5200, 300);
    chkUpper = check("chkUpper", U(u"音程が上がるとき"), 120, 1320, 1800);
    chkDown = check("chkDown", U(u"音程が下がるとき"), 2790, 1320, 1800);
    // The two previews are redrawn by DrawPreview whenever a glide control changes.
    pictUp = named(new PictureBox(this), "pictUp", 90, 1650, 1875, 915);
    pictDn = named(new PictureBox(this), "pictDn", 2790, 1650, 1875, 915);
    // Each preview leaves its timing frame less room than the frame's caption needs: the caption stands
    // over the frame, free to reach past its right edge.
    const auto timingFrame = [&](int x) {
        // The frame has no title of its own. Its caption is a separate label 60 twips further left
        // and 120 wider, so it ends 60 twips past the frame's right edge and sits directly above
        // it.
        QGroupBox* f = frame(QString(), x, 1650, 780, 915);
        auto* caption = new QLabel(U(u"タイミング"), this);
        place(caption, x - 60, 1380, 900, 270);
        return f;
    };
    QGroupBox* upTiming = timingFrame(1980);
    QGroupBox* downTiming = timingFrame(4680);
    // Buttons 0..2 go into the rising frame and 3..5 into the falling one. Auto-exclusion only
    // acts among siblings, so each frame keeps its own choice. Each button is built as a
    // one-button group and then appended to optPORT, at y 90, 360 and 630.
    for (int k = 0; k < 6; ++k) {
        const char16_t* captions[] = {u"早い", u"真ん中", u"遅い"};
        std::vector<QPushButton*> one;
        toggles(k < 3 ? upTiming : downTiming, "optPORT", one, {captions[k % 3]}, {{90, 600}},
                90 + (k % 3) * 270, 255, true);
        optPORT.push_back(one[0]);
    }
    // The default for each direction is the third caption, index 2 for rising and 5 for falling.
    optPORT[2]->setChecked(true);
    optPORT[5]->setChecked(true);
    // Builds a straight/curve radio pair for one direction, with the curve chosen by default.
    const auto curveChoice = [&](int x, QRadioButton*& line, QRadioButton*& sine) {
        // A holder of their own keeps each pair apart from the other.
        auto* holder = new QWidget(this);
        // Wide enough for "カーブ" whole in this system's font.
        place(holder, x, 2580, 1935, 300);
        line = new QRadioButton(U(u"まっすぐ"), holder);
        sine = new QRadioButton(U(u"カーブ"), holder);
        place(line, 0, 0, 1035, 300);
        place(sine, 1050, 0, 885, 300);
        sine->setChecked(true);
    };
    curveChoice(90, optPULine, optPUSine);
    optPULine->setObjectName(QStringLiteral("optPULine"));
    optPUSine->setObjectName(QStringLiteral("optPUSine"));
    curveChoice(2790, optPDLine, optPDSine);
    optPDLine->setObjectName(QStringLiteral("optPDLine"));
    optPDSine->setObjectName(QStringLiteral("optPDSine"));
    auto* common = new QLabel(U(u"上り下り共通"), this);
    place(common, 120, 3060, 1300, 300);
    // One speed choice drives both the rising and the falling glide.
    QGroupBox* speed = frame(U(u"かわりかた"), 1440, 2880, 2400, 630);
    toggles(speed, "optPORV", optPORV, {u"ゆっくり", u"中くらい", u"はやい"}, row(45, 765, 3), 255, 330, true);
    optPORV[2]->setChecked(true);

    // Vibrato.
    chkVibrato = check("chkVibrato", U(u"声をふるわせるよ！"), 120, 3570, 5200);
    // The depth buttons are indexed in caption order. Index 3 stands leftmost, so saved indices do
    // not follow screen order.
    QGroupBox* depth = frame(U(u"ふかさ"), 120, 3870, 2340, 630);
    // Shown left to right as 3, 0, 1, 2.
    toggles(depth, "optBDepth", optBDepth, {u"あさく", u"ふつう", u"ふかく", u"わずか"},
            {{600, 555}, {1155, 555}, {1710, 555}, {45, 555}}, 255, 330, true);
    // Index 1 is the default, which is the second button from the left.
    optBDepth[1]->setChecked(true);
    QGroupBox* velocity = frame(U(u"はやさ"), 2520, 3870, 2820, 630);
    toggles(velocity, "optBVel", optBVel, {u"はやい", u"ふつう", u"おそい", u"すごくおそい"},
            {{45, 555}, {600, 555}, {1155, 555}, {1710, 1050}}, 255, 330, true);
    optBVel[1]->setChecked(true);
    QGroupBox* length = frame(U(u"ながさ"), 120, 4560, 5220, 630);
    toggles(length, "optBLeng", optBLeng, {u"すこし", u"はんぶん", u"おおめ", u"もっとおおめ", u"ほとんど"},
            {{45, 720}, {765, 900}, {1665, 720}, {2385, 1200}, {3585, 900}}, 255, 330, true);
    optBLeng[1]->setChecked(true);

    // Modulation, saved sets and the commands.
    QGroupBox* sets = frame(U(u"設定を保存"), 5580, 60, 2070, 2700);
    txtName = named(new QLineEdit(sets), "txtName", 90, 270, 1260, 300);
    cmdAdd = named(new QPushButton(QStringLiteral("+"), sets), "cmdAdd", 1380, 270, 315, 300);
    cmdDel = named(new QPushButton(QStringLiteral("-"), sets), "cmdDel", 1710, 270, 315, 300);
    // The rows of this list always run in step with saved_: row k shows the name of saved_[k].
    lstSettings = named(new QListWidget(sets), "lstSettings", 90, 660, 1890, 1950);
    cmdModosu = named(new QPushButton(U(u"最初にもどす"), this), "cmdModosu", 5580, 2880, 2070, 390);
    // The label shows the modulation, which starts at 0. It is changed with the mouse only,
    // through the event filter installed just below.
    Label4 = named(new QLabel(U(u"ﾓｼﾞｭﾚｰｼｮﾝ 0"), this), "Label4", 5580, 3360, 2070, 390);
    Label4->setFrameStyle(QFrame::Box | QFrame::Plain);
    Label4->setAlignment(Qt::AlignCenter);
    Label4->setCursor(Qt::SizeVerCursor);
    Label4->installEventFilter(this);
    cmdOKSelection = named(new QPushButton(U(u"選択部分だけ"), this), "cmdOKSelection", 5580, 3900, 2070, 450);
    cmdOKAll = named(new QPushButton(U(u"全部"), this), "cmdOKAll", 5580, 4440, 2070, 450);
    cmdCancel = named(new QPushButton(U(u"ｷｬﾝｾﾙ"), this), "cmdCancel", 5580, 4980, 2070, 450);

    // Wraps each member handler in a lambda so that clicked's bool argument is dropped.
    const auto onClick = [this](QPushButton* b, void (frmOmakase::*handler)()) {
        connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    onClick(cmdOKSelection, &frmOmakase::cmdOKSelection_Click);
    onClick(cmdOKAll, &frmOmakase::cmdOKAll_Click);
    onClick(cmdCancel, &frmOmakase::cmdCancel_Click);
    onClick(cmdModosu, &frmOmakase::cmdModosu_Click);
    onClick(cmdAdd, &frmOmakase::cmdAdd_Click);
    onClick(cmdDel, &frmOmakase::cmdDel_Click);
    // Any change of the current row applies that saved set, whether it comes from a click, the
    // keyboard or code.
    connect(lstSettings, &QListWidget::currentRowChanged, this, [this] { lstSettings_Click(); });
    // The previews follow their controls, also when code sets them.
    connect(chkUpper, &ThreeStateBox::Click, this, [this] { DrawUpCurvePreview(); });
    connect(chkDown, &ThreeStateBox::Click, this, [this] { DrawDownCurvePreview(); });
    for (QRadioButton* b : {optPULine, optPUSine})
        connect(b, &QRadioButton::toggled, this, [this] { DrawUpCurvePreview(); });
    for (QRadioButton* b : {optPDLine, optPDSine})
        connect(b, &QRadioButton::toggled, this, [this] { DrawDownCurvePreview(); });
    // Timing and speed feed both curves, so each of their buttons redraws both previews.
    for (auto* group : {&optPORT, &optPORV}) {
        for (QPushButton* b : *group) {
            connect(b, &QPushButton::toggled, this, [this] {
                DrawUpCurvePreview();
                DrawDownCurvePreview();
            });
        }
    }
    // Enter in a text box must not press the first button, which may be a kana or an option.
    for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);
    // The style sheet stops the frames from handing the small font on: the buttons in them take it
    // themselves, so their captions fit as in the rest of the window.
    for (QWidget* w : findChildren<QWidget*>()) w->setFont(small);
    // Only widens the box, never narrows it, so the caption is not clipped in the small font.
    chkAutoCombine->resize(std::max(chkAutoCombine->width(), chkAutoCombine->sizeHint().width()),
                           chkAutoCombine->height());
    modResource::LoadOwnTexts(this);
}

// Runs the dialog modally. Once a run is confirmed it turns the controls into params_ and lets
// OmakasePasses rewrite the four parallel lists. The return value is mode_: 0 for cancel, 1 for
// all notes and 2 for the selection.
qint16 frmOmakase::ShowDialog(float pTempo, qint32 st, qint32 en, QList<qint32>& Notes, QList<qint32>& Lengs,
                              QStringList& Words, QStringList& Datas, QWidget* owner) {
    frmOmakase form(owner);
    form.tempo_ = pTempo;
    form.Form_Load();
    ModalDialogs::Exec(form);
    std::exception_ptr error;
    // An error from the run is held back so that Form_Unload can save the settings first; it is
    // then thrown again.
    if (form.mode_ > 0) {
        try {
            const qint32 first = form.mode_ == 1 ? 0 : st;
            // Mode 1 ignores st and en and covers every note from 0 to the last. With empty lists,
            // last is -1.
            const qint32 last = form.mode_ == 1 ? qint32(Lengs.size()) - 1 : en;
            form.params_.combine = form.chkAutoCombine->Value() != 0;
            form.params_.vibrato = form.chkVibrato->Value() != 0;
            if (form.params_.combine) form.PrepareOmakaseCombine();
            // Glide parameters are always prepared; whether each direction applies is decided by
            // the upper and down flags set inside.
            form.PrepareOmakasePortamento();
            if (form.params_.vibrato) form.PrepareOmakaseVibrato();
            OmakasePasses::Run(form.params_, form.tempo_, first, last, Notes, Lengs, Words, Datas);
        } catch (...) {
            error = std::current_exception();
        }
    }
    // Unloading happens here, not in a destructor, so the settings are written before any held
    // error is rethrown.
    form.Form_Unload();
    if (error) std::rethrow_exception(error);
    return form.mode_;
}

void frmOmakase::PrepareOmakaseCombine() {
    QStringList checked;
    // Collects the captions of the down kana buttons, which are combined with the free text by
    // KanaText.
    for (const QPushButton* b : chkCN) {
        if (b->isChecked()) checked << b->text();
    }
    OmakasePasses::PrepareOmakaseCombine(params_.combineParams, OmakasePasses::KanaText(checked, txtCN->text()),
                                         optComb[size_t(Selected(optComb))]->text());
}

void frmOmakase::PrepareOmakasePortamento() {
    OmakasePasses::PortamentoParams& p = params_.portamento;
    // The pass gets button captions, not indices. The rising timing comes from optPORT 0..2 and
    // the falling timing from 3..5.
    OmakasePasses::PrepareOmakasePortamento(p, optPORV[size_t(Selected(optPORV))]->text(),
                                            optPORT[size_t(Selected(optPORT, 0, 2))]->text(),
                                            optPORT[size_t(Selected(optPORT, 3, 5))]->text(),
                                            optPUSine->isChecked(), optPDSine->isChecked());
    p.upper = chkUpper->Value() != 0;
    p.down = chkDown->Value() != 0;
    // The modulation from the Label4 drag or click goes in with the glide settings.
    p.modulation = modulation_;
}

void frmOmakase::PrepareOmakaseVibrato() {
    OmakasePasses::PrepareOmakaseVibrato(params_.vibratoParams, optBVel[size_t(Selected(optBVel))]->text(),
                                         optBDepth[size_t(Selected(optBDepth))]->text(),
                                         optBLeng[size_t(Selected(optBLeng))]->text());
}

void frmOmakase::Form_Load() {
    // Sets are cleared first so that a missing Settings line leaves none. A failing file is
    // reported by TrapErrors, and the previews are still drawn after it so they show whatever was
    // loaded.
    saved_.clear();
    TrapErrors([this] { LoadOmakaseIni(); });
    DrawUpCurvePreview();
    DrawDownCurvePreview();
}

// The file's failures are shown, never passed on: a confirmed run still gets its undo step.
void frmOmakase::Form_Unload() {
    // The guard makes a second call do nothing, so the file is written once per dialog.
    if (unloaded_) return;
    unloaded_ = true;
    TrapErrors([this] { SaveOmakaseIni(); });
}

void frmOmakase::cmdOKSelection_Click() {
    // Mode 2 tells ShowDialog to use only st..en.
    mode_ = 2;
    done(QDialog::Accepted);
}

void frmOmakase::cmdOKAll_Click() {
    // Running over the whole project needs a Yes. Any other answer leaves the dialog open with
    // mode_ unchanged.
    const int answer = Prompts::Current().MsgBox(
        U(u"選択範囲を無視してプロジェクト内のすべての音符におま☆かせ調声を施します。\nよろしいですか？"),
        MsgBoxStyle::YesNo | MsgBoxStyle::Exclamation, QString());
    if (answer != MsgBoxAnswer::Yes) return;
    mode_ = 1;
    done(QDialog::Accepted);
}

void frmOmakase::cmdCancel_Click() {
    // Mode 0 makes ShowDialog skip the run, but the settings are still saved.
    mode_ = 0;
    done(QDialog::Rejected);
}

void frmOmakase::cmdModosu_Click() {
    // Resets the controls only; saved sets and the name box stay as they are.
    TrapErrors([this] { ResetOmakaseOptions(); });
}

void frmOmakase::cmdAdd_Click() {
    TrapErrors([this] {
        // An empty name is refused before cleaning. The box keeps focus so the name can be typed.
        if (txtName->text().isEmpty()) {
            Prompts::Current().MsgBox(U(u"名前を入力してください"), MsgBoxStyle::OkOnly, QString());
            txtName->setFocus();
            return;
        }
        const QString name = CleanName(txtName->text());
        const QString packed = PackOmakaseSettings(name);
        // Sets are matched by the cleaned name in their first field. A match is overwritten in
        // place only on OK. Either way no row is added, so the list and saved_ stay in step.
        for (QString& set : saved_) {
            if (set.section(u'|', 0, 0) != name) continue;
            const int answer = Prompts::Current().MsgBox(u'"' + name + u'"' + U(u"を上書きします"),
                                                         MsgBoxStyle::OkCancel, QString());
            if (answer == MsgBoxAnswer::Ok) set = packed;
            return;
        }
        saved_.append(packed);
        lstSettings->addItem(name);
        // Selecting the new row fires currentRowChanged, which applies the set just packed and
        // puts the cleaned name in txtName.
        lstSettings->setCurrentRow(lstSettings->count() - 1);
    });
}

void frmOmakase::cmdDel_Click() {
    TrapErrors([this] {
        const int row = lstSettings->currentRow();
        if (row < 0) return;
        const int answer = Prompts::Current().MsgBox(u'"' + lstSettings->item(row)->text() + u'"' + U(u"を削除します"),
                                                     MsgBoxStyle::OkCancel, QString());
        if (answer != MsgBoxAnswer::Ok) return;
        // Removing by the same row keeps saved_ aligned with the list.
        saved_.removeAt(row);
        // Removing a row applies no other set.
        const QSignalBlocker quiet(lstSettings);
        delete lstSettings->takeItem(row);
        // The list ends with no current row; the signal blocker keeps that from applying a set.
        lstSettings->setCurrentRow(-1);
    });
}

void frmOmakase::lstSettings_Click() {
    TrapErrors([this] {
        const int row = lstSettings->currentRow();
        if (row < 0) return;
        // Applies the set at the list's current row, then shows that row's name.
        ApplyOmakaseSettings(saved_.value(row));
        txtName->setText(lstSettings->item(row)->text());
    });
}

void frmOmakase::Label4_MouseDown(int button, double y) {
    // The button is kept for Label4_Click; only the left button starts a drag.
    button_ = button;
    if (button != kLeftButton) return;
    dragging_ = true;
    dragY0_ = y;
}

void frmOmakase::Label4_MouseMove(double y) {
    if (!dragging_) return;
    // Every 15 twips of upward drag adds 1, so dragging 150 twips up shows modulation_ + 10. The
    // shown value is clamped to -100..200, while modulation_ itself only changes on release.
    // Clearing button_ keeps the release from also counting as a +10 click.
    const int v = std::max(-100, int(Conventions::RoundHalfEven(modulation_ - (y - dragY0_) / 15)));
    ShowModulation(std::min(v, 200));
    button_ = 0;
}

void frmOmakase::Label4_MouseUp(int, double y) {
    if (!dragging_) return;
    dragging_ = false;
    // Commits the drag with the same formula; SetModulation does the clamping.
    SetModulation(int(Conventions::RoundHalfEven(modulation_ - (y - dragY0_) / 15)));
}

void frmOmakase::Label4_Click() {
    // A left click without movement adds 10 after the mouse-up commit, which changes nothing. A
    // right click never drags and subtracts 10.
    if (button_ == kLeftButton) SetModulation(modulation_ + 10);
    if (button_ == kRightButton) SetModulation(modulation_ - 10);
}

void frmOmakase::SetModulation(int value) {
    // Clamps to -100..200. For example, 195 + 10 is stored as 200.
    modulation_ = qint16(std::clamp(value, -100, 200));
    ShowModulation(modulation_);
}

void frmOmakase::ShowModulation(int value) { Label4->setText(U(u"ﾓｼﾞｭﾚｰｼｮﾝ ") + QString::number(value)); }

void frmOmakase::ApplyKana(const QString& value) {
    // For example, "あ,い,;を": each kana button is down if its caption appears before the ';', and
    // the text after it goes into txtCN. split always yields parts[0]; a value with no ';' leaves
    // txtCN empty.
    const QStringList parts = value.split(u';');
    for (QPushButton* b : chkCN) b->setChecked(parts[0].contains(b->text()));
    txtCN->setText(parts.value(1));
}

void frmOmakase::LoadOmakaseIni() {
    const auto lines = ToolSettings::ReadIni(kIni);
    // With no file, the controls take the defaults from ResetOmakaseOptions.
    if (!lines) {
        ResetOmakaseOptions();
        return;
    }
    // Each line is handled by its key alone, and unknown keys are skipped. PMTmg is written once
    // per down timing button, and each line selects its own index, so both directions come back.
    for (const auto& [key, value] : *lines) {
        if (key == u"AutoComb") SetCheck(chkAutoCombine, value);
        if (key == u"CN") ApplyKana(value);
        if (key == u"CombOpt") Select(optComb, Number(value));
        if (key == u"PMUpper") SetCheck(chkUpper, value);
        // Any value other than "Sine" selects the straight line.
        if (key == u"PMUStyle") (value == u"Sine" ? optPUSine : optPULine)->setChecked(true);
        if (key == u"PMDown") SetCheck(chkDown, value);
        if (key == u"PMDStyle") (value == u"Sine" ? optPDSine : optPDLine)->setChecked(true);
        if (key == u"PMOpt") Select(optPORV, Number(value));
        if (key == u"PMTmg") Select(optPORT, Number(value));
        if (key == u"Vibrato") SetCheck(chkVibrato, value);
        if (key == u"VBDepth") Select(optBDepth, Number(value));
        if (key == u"VBVelcty") Select(optBVel, Number(value));
        if (key == u"VBLength") Select(optBLeng, Number(value));
        if (key == u"Modulation") SetModulation(Number(value));
        if (key == u"Settings") {
            // The Settings value holds the tab-separated sets. The list is rebuilt from their name
            // fields with signals blocked, so loading applies no set.
            saved_ = value.isEmpty() ? QStringList() : value.split(u'\t');
            const QSignalBlocker quiet(lstSettings);
            lstSettings->clear();
            for (const QString& set : saved_) lstSettings->addItem(set.section(u'|', 0, 0));
        }
    }
}

void frmOmakase::SaveOmakaseIni() {
    QString kana;
    for (const QPushButton* b : chkCN) {
        // The kana are written comma-terminated, for example "あ,い,", followed by ';' and the
        // cleaned free text.
        if (b->isChecked()) kana += b->text() + u',';
    }
    QList<ToolSettings::Line> lines{
        {QStringLiteral("AutoComb"), CheckText(chkAutoCombine)},
        {QStringLiteral("CN"), kana + u';' + CleanKana(txtCN->text())},
        {QStringLiteral("CombOpt"), IndexAndCaption(optComb, Selected(optComb))},
        {QStringLiteral("PMUpper"), CheckText(chkUpper)},
        {QStringLiteral("PMUStyle"), optPULine->isChecked() ? QStringLiteral("Line") : QStringLiteral("Sine")},
        {QStringLiteral("PMDown"), CheckText(chkDown)},
        {QStringLiteral("PMDStyle"), optPDLine->isChecked() ? QStringLiteral("Line") : QStringLiteral("Sine")},
        {QStringLiteral("PMOpt"), IndexAndCaption(optPORV, Selected(optPORV))}};
    // One PMTmg line is written per checked timing button, normally two.
    for (int k = 0; k < int(optPORT.size()); ++k) {
        if (optPORT[size_t(k)]->isChecked()) lines.append({QStringLiteral("PMTmg"), IndexAndCaption(optPORT, k)});
    }
    lines << ToolSettings::Line{QStringLiteral("Vibrato"), CheckText(chkVibrato)}
          << ToolSettings::Line{QStringLiteral("VBDepth"), IndexAndCaption(optBDepth, Selected(optBDepth))}
          << ToolSettings::Line{QStringLiteral("VBVelcty"), IndexAndCaption(optBVel, Selected(optBVel))}
          << ToolSettings::Line{QStringLiteral("VBLength"), IndexAndCaption(optBLeng, Selected(optBLeng))}
          << ToolSettings::Line{QStringLiteral("Modulation"), QString::number(modulation_)}
          << ToolSettings::Line{QStringLiteral("Settings"), saved_.join(u'\t')};
    // The sets are written tab-joined; their names were already cleaned when added.
    ToolSettings::WriteIni(kIni, lines);
}

void frmOmakase::ResetOmakaseOptions() {
    // Puts the joining, glide, vibrato and modulation controls back to their default choices.
    for (QPushButton* b : chkCN) b->setChecked(true);
    txtCN->setText(U(u"を"));
    optComb[1]->setChecked(true);
    optPUSine->setChecked(true);
    optPDSine->setChecked(true);
    optPORV[2]->setChecked(true);
    optPORT[2]->setChecked(true);
    optPORT[4]->setChecked(true);
    optBDepth[1]->setChecked(true);
    optBVel[1]->setChecked(true);
    optBLeng[1]->setChecked(true);
    chkUpper->SetValue(1);
    chkDown->SetValue(1);
    chkVibrato->SetValue(1);
    SetModulation(0);
}

// The field order here must match the indices ApplyOmakaseSettings reads, 0..15. For example, the
// name "a" with defaults starts "a|1|あ,い,う,え,お,ん;を|1|...".
QString frmOmakase::PackOmakaseSettings(const QString& name) const {
    QStringList kana;
    for (const QPushButton* b : chkCN) {
        if (b->isChecked()) kana << b->text();
    }
    const auto n = [](int value) { return QString::number(value); };
    return QStringList{CleanName(name),
                       CheckText(chkAutoCombine),
                       kana.join(u',') + u';' + CleanKana(txtCN->text()),
                       n(Selected(optComb)),
                       CheckText(chkUpper),
                       CheckText(chkDown),
                       optPUSine->isChecked() ? QStringLiteral("1") : QStringLiteral("0"),
                       optPDSine->isChecked() ? QStringLiteral("1") : QStringLiteral("0"),
                       n(Selected(optPORV)),
                       n(Selected(optPORT, 0, 2)),
                       n(Selected(optPORT, 3, 5)),
                       CheckText(chkVibrato),
                       n(Selected(optBDepth)),
                       n(Selected(optBVel)),
                       n(Selected(optBLeng)),
                       n(modulation_)}
        .join(u'|');
}

QString frmOmakase::ApplyOmakaseSettings(const QString& text) {
    // Missing fields become empty strings so that every index up to 15 exists. The name in f[0] is
    // returned and not applied.
    QStringList f = text.split(u'|');
    while (f.size() < kFields) f << QString();
    SetCheck(chkAutoCombine, f[1]);
    ApplyKana(f[2]);
    Select(optComb, Number(f[3]));
    SetCheck(chkUpper, f[4]);
    SetCheck(chkDown, f[5]);
    (f[6] == u"1" ? optPUSine : optPULine)->setChecked(true);
    (f[7] == u"1" ? optPDSine : optPDLine)->setChecked(true);
    Select(optPORV, Number(f[8]));
    // Select's range is the whole optPORT group, so f[9] (0..2) sets the rising timing and f[10]
    // (3..5) sets the falling timing.
    Select(optPORT, Number(f[9]));
    Select(optPORT, Number(f[10]));
    SetCheck(chkVibrato, f[11]);
    Select(optBDepth, Number(f[12]));
    Select(optBVel, Number(f[13]));
    Select(optBLeng, Number(f[14]));
    SetModulation(Number(f[15]));
    return f[0];
}

void frmOmakase::DrawUpCurvePreview() { DrawPreview(*pictUp, true); }

void frmOmakase::DrawDownCurvePreview() { DrawPreview(*pictDn, false); }

void frmOmakase::DrawPreview(PictureBox& picture, bool rising) {
    // The curve is drawn for the current settings even when the direction is off; only the colours
    // change.
    const bool on = (rising ? chkUpper : chkDown)->Value() != 0;
    picture.Cls();
    // Refreshes params_.portamento from the controls, so the preview follows choices made since
    // the last draw.
    PrepareOmakasePortamento();
    const double W = picture.ScaleWidth(), H = picture.ScaleHeight();
    picture.Line(W / 2, 0, W / 2, H, on ? kRed : kGrey);
    const QList<QPointF> points = OmakasePasses::CurvePreview(params_.portamento, rising, W, H);
    QList<QLineF> lines;
    // Joins consecutive points into segments, so n points give n-1 lines.
    for (qsizetype k = 1; k < points.size(); ++k) lines.append({points[k - 1], points[k]});
    picture.Lines(lines, on ? kBlue : kGrey);
}

void frmOmakase::closeEvent(QCloseEvent* event) {
    // Closing with the title bar counts as cancel.
    mode_ = 0;
    QDialog::closeEvent(event);
}

bool frmOmakase::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Label4) {
        // The cast is read only in the mouse cases below, where the event is a QMouseEvent.
        const auto* mouse = dynamic_cast<QMouseEvent*>(event);
        const auto button = [&] {
            if (mouse->button() == Qt::LeftButton) return kLeftButton;
            return mouse->button() == Qt::RightButton ? kRightButton : 0;
        };
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
                // A double click is handled as a press. Positions are turned into twips so the
                // 15-twip drag step holds at any scale.
                Label4_MouseDown(button(), Twips::FromPixels(int(mouse->position().y())));
                return true;
            case QEvent::MouseMove:
                Label4_MouseMove(Twips::FromPixels(int(mouse->position().y())));
                return true;
            case QEvent::MouseButtonRelease:
                Label4_MouseUp(button(), Twips::FromPixels(int(mouse->position().y())));
                // A release inside the label also counts as a click.
                if (Label4->rect().contains(mouse->position().toPoint())) Label4_Click();
                return true;
            default:
                break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmOmakase::showEvent(QShowEvent* event) {
    // Centres the dialog over its owner's top-level window before it appears.
    if (QWidget* owner = parentWidget()) move(owner->window()->frameGeometry().center() - rect().center());
    QDialog::showEvent(event);
}
