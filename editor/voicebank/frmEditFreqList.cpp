// The frequency table editor: one sample's frames as a list and a graph, with their edit commands.
#include "frmEditFreqList.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <algorithm>

#include "Conventions.h"
#include "DrawOpPainter.h"
#include "ErrorTrap.h"
#include "FileNames.h"
#include "ModalDialogs.h"
#include "PictureBox.h"
#include "Prompts.h"
#include "RuntimeError.h"
#include "ScrollBar.h"
#include "Twips.h"
#include "modResource.h"

namespace {

// Wraps this file's u"" literals into QString; each literal is read up to its terminating null.
QString Text(const char16_t* text) { return QString::fromUtf16(text); }

// The window's design width in the units Twips works in; the constructor opens the window at this
// width, and the scroll bar's first width is laid out against it.
constexpr double kDesignWidth = 7665;
constexpr double kHeight = 4695;
// The narrowest width allowed; setMinimumWidth and Form_Resize both hold the window to it.
constexpr double kMinWidth = 4770;

// Builds a boxed, centred label that serves as a command button one row (255) high. Labels emit no
// clicks, so the constructor installs the dialog as their event filter, and eventFilter turns a
// double click into the command.
QLabel* Command(QWidget* parent, const char* name, const char16_t* caption, const char16_t* tip, double left,
                double top, double width) {
    auto* label = new QLabel(Text(caption), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setToolTip(Text(tip));
    label->setFrameStyle(QFrame::Box | QFrame::Plain);
    label->setAlignment(Qt::AlignCenter);
    Twips::Move(*label, left, top, width, 255);
    return label;
}

}  // namespace

frmEditFreqList::frmEditFreqList(QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmEditFreqList"));
    Picture = new PictureBox(this);
    Picture->setObjectName(QStringLiteral("Picture"));
    Picture->SetBackColor(0xF0F0F0);
    Label1 = new QLabel(
        Text(u"VOKOのエンジンで使用する周波数表を編集します。ツールはこの表を元にキーの変換を行います。"),
        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Twips::Move(*Label1, 120, 60, 4440, 420);
    Label4 = new QLabel(
        Text(u"基本的にこの表は自動的に作成されますが、原音の特性によっては編集が必要になることがあります。"),
        this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setWordWrap(true);
    Twips::Move(*Label4, 120, 480, 4440, 420);
    auto* keyLabel = new QLabel(Text(u"キー"), this);
    Twips::Move(*keyLabel, 120, 975, 480, 255);
    txtFreqAvg = new QLineEdit(this);
    txtFreqAvg->setObjectName(QStringLiteral("txtFreqAvg"));
    txtFreqAvg->setAlignment(Qt::AlignRight);
    Twips::Move(*txtFreqAvg, 600, 960, 1455, 285);
    // Wide enough for a five-digit key with its eight decimals at the box's own font.
    const int keyWidth = txtFreqAvg->fontMetrics().horizontalAdvance(QStringLiteral("00000.00000000")) + 16;
    // Only widens the box: when the sample text fits the laid-out width, the box keeps its design
    // size.
    txtFreqAvg->resize(std::max(txtFreqAvg->width(), keyWidth), txtFreqAvg->height());
    auto* hzLabel = new QLabel(QStringLiteral("Hz"), this);
    Twips::Move(*hzLabel, 2100, 975, 360, 255);
    // Moves "Hz" to 4 pixels past the box's right edge, so a widened box does not cover it.
    hzLabel->move(std::max(hzLabel->x(), txtFreqAvg->geometry().right() + 4), hzLabel->y());
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    List1->setUniformItemSizes(true);
    Twips::Move(*List1, 120, 1320, 2295, 2520);
    txtFrequency = new QLineEdit(QStringLiteral("0.000000"), this);
    txtFrequency->setObjectName(QStringLiteral("txtFrequency"));
    txtFrequency->setAlignment(Qt::AlignRight);
    Twips::Move(*txtFrequency, 2520, 1320, 1335, 285);
    cmdSetValue = new QPushButton(Text(u"←セット"), this);
    cmdSetValue->setObjectName(QStringLiteral("cmdSetValue"));
    Twips::Move(*cmdSetValue, 3900, 1305, 735, 315);
    OKButton = new QPushButton(Text(u"書き込む"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    Twips::Move(*OKButton, 2520, 2970, 2055, 375);
    CancelButton = new QPushButton(Text(u"閉じる"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    Twips::Move(*CancelButton, 2520, 3465, 2055, 375);
    // In a QDialog a push button is auto-default, so Enter in a text box would press one. Turning
    // that off keeps Enter in txtFrequency or txtFreqAvg from writing the file or closing the
    // window.
    for (QPushButton* b : {cmdSetValue, OKButton, CancelButton}) b->setAutoDefault(false);

    lbx3 = Command(this, "lbx3", u"x3", u"選択範囲の値を３倍にします", 120, 3960, 330);
    lbx2 = Command(this, "lbx2", u"x2", u"選択範囲の値を二倍にします", 480, 3960, 330);
    lbc = Command(this, "lbc", u"-", u"選択範囲の値を「なし」にします", 840, 3960, 330);
    lbs2 = Command(this, "lbs2", u"/2", u"選択範囲の値を二分の一にします", 1200, 3960, 330);
    lbs3 = Command(this, "lbs3", u"/3", u"選択範囲の値を三分の一にします", 1560, 3960, 330);
    lbavg = Command(this, "lbavg", u"avg", u"選択範囲の先頭と終わりを直線で結びます", 1920, 3960, 435);
    lbre = Command(this, "lbre", u"元に戻す", u"全てを読み込み時の値に戻します", 2400, 3960, 855);
    lbSetKey = Command(this, "lbSetKey", u"選択範囲の平均をキーに", u"選択範囲の平均値をキーに設定します",
                       120, 4290, 2295);
    lbHelp = Command(this, "lbHelp", u"？", u"コマンドはダブルクリックで実行します", 2460, 4290, 330);
    // Routes every command label through eventFilter: the eight edit labels on a double click, and
    // lbHelp on a button release.
    for (QLabel* l : {lbx3, lbx2, lbc, lbs2, lbs3, lbavg, lbre, lbSetKey, lbHelp})
        l->installEventFilter(this);

    HScroll1 = new ScrollBar(Qt::Horizontal, this);
    HScroll1->setObjectName(QStringLiteral("HScroll1"));
    // Anchored at left 4680 along the bottom edge with a 120 right margin, so at the design width
    // it is 7665 - 4680 - 120 = 2865 wide. Form_Resize recomputes the width for the real window.
    Twips::Move(*HScroll1, 4680, kHeight - 180, kDesignWidth - 4680 - 120, 180);
    // The bar has no scroll range until ScrollRange has measured the table against the window.
    HScroll1->SetMax(0);

    connect(HScroll1, &ScrollBar::Change, this, [this] { HScroll1_Change(); });
    connect(List1, &QListWidget::itemClicked, this, [this] { List1_Click(); });
    connect(txtFreqAvg, &QLineEdit::textChanged, this, [this] { txtFreqAvg_Change(); });
    connect(cmdSetValue, &QPushButton::clicked, this, [this] { cmdSetValue_Click(); });
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButton_Click(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButton_Click(); });
    setMinimumWidth(Twips::ToPixels(kMinWidth));
    setFixedHeight(Twips::ToPixels(kHeight));
    resize(Twips::ToPixels(kDesignWidth), Twips::ToPixels(kHeight));
    modResource::LoadOwnTexts(this);
}

// The table is loaded before anything is shown, so a failed load returns false without a window.
// Changed is cleared after Load, and the dialog then runs modally until it is closed.
bool frmEditFreqList::ShowDialog(const QString& pFileName, QWidget* owner) {
    frmEditFreqList form(owner);
    form.SamplePath = pFileName;
    form.FileName = FileNames::ShownName(pFileName);
    if (!form.Table.Load(pFileName)) return false;
    form.Table.Changed = false;
    form.Result = false;
    form.Form_Load();
    ModalDialogs::Exec(form);
    return form.Result;
}

// Rebuilds the list from Table.Lines() with repainting off until the end. Row i of the list stands
// for frame i of the table, and every handler relies on this when it passes a row to Table.
void frmEditFreqList::FillList() {
    List1->setUpdatesEnabled(false);
    List1->clear();
    List1->addItems(Table.Lines());
    List1->setUpdatesEnabled(true);
}

// The key box is filled through SetKeyText, so the key is normalised and the graph drawn as for a
// typed key. Changed is cleared last, after every step that fills the controls.
void frmEditFreqList::Form_Load() {
    setWindowTitle(FileName);
    FillList();
    Table.Key = Table.Header.averageFreq;
    SetKeyText(Conventions::Format(Table.Header.averageFreq, QStringLiteral("0.00000000")));
    Form_Resize();
    Table.Changed = false;
}

void frmEditFreqList::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    Form_Resize();
}

// Each step runs in its own SkipErrors, so a failing step does not stop the later ones. The resize
// calls here raise a nested resizeEvent, which finds the size already in range.
void frmEditFreqList::Form_Resize() {
    SkipErrors([&] {
        if (Twips::ScaleWidth(*this) < kMinWidth) resize(Twips::ToPixels(kMinWidth), height());
    });
    SkipErrors([&] {
        if (Twips::ScaleHeight(*this) != kHeight) resize(width(), Twips::ToPixels(kHeight));
    });
    // The picture fills the whole window and is lowered behind the other controls, so the graph is
    // drawn as the window's background.
    Picture->setGeometry(rect());
    Picture->lower();
    SkipErrors([&] {
        // Keeps the scroll bar's left edge and a 120 right margin, and never goes below zero
        // width. A window 4770 wide gives 4770 - 4680 - 120 = -30, so the width becomes 0.
        Twips::SetWidth(*HScroll1, std::max(0.0, Twips::ScaleWidth(*this) - Twips::Left(*HScroll1) - 120));
    });
    SkipErrors([&] { ScrollRange(); });
    SkipErrors([&] { DrawFrqGraph(); });
}

// Table decides from the window width how far the graph scrolls. A page step is set only when
// there is something to scroll, and a zero maximum leaves the bar with no range.
void frmEditFreqList::ScrollRange() {
    const double W = Twips::ScaleWidth(*this);
    const int max = Table.ScrollMax(W);
    if (max > 0) HScroll1->SetLargeChange(Table.LargeChange(W));
    HScroll1->SetMax(max);
}

// Collects one selected flag per row, in row order, so the graph marks the same frames the list
// shows as selected. The picture is cleared first so earlier drawings do not remain.
void frmEditFreqList::DrawFrqGraph() {
    QList<bool> selected;
    selected.reserve(List1->count());
    for (int i = 0; i < List1->count(); ++i) selected.append(List1->item(i)->isSelected());
    Picture->Cls();
    DrawOpPainter::Paint(*Picture, Table.DrawFrqGraph(Twips::ScaleWidth(*this), Twips::ScaleHeight(*this),
                                                      HScroll1->Value(), selected));
}

void frmEditFreqList::HScroll1_Change() {
    SkipErrors([this] { DrawFrqGraph(); });
}

// Rows are walked from top to bottom. With rows 3, 4 and 7 selected, first is 3 and last is 7, and
// the unselected rows between them are included. With none selected, first stays -1.
void frmEditFreqList::GetSelectionRange(qint16& first, qint16& last) const {
    first = -1;
    for (int i = 0; i < List1->count(); ++i) {
        if (!List1->item(i)->isSelected()) continue;
        if (first == -1) first = qint16(i);
        last = qint16(i);
    }
}

QList<int> frmEditFreqList::SelectedLines() const {
    QList<int> lines;
    for (int i = 0; i < List1->count(); ++i)
        if (List1->item(i)->isSelected()) lines.append(i);
    return lines;
}

void frmEditFreqList::List1_Click() {
    TrapErrors([this] {
        // A "----" row has no value, so the entry box is emptied rather than showing the dashes.
        if (QListWidgetItem* item = List1->currentItem())
            txtFrequency->setText(item->text() == u"----" ? QString() : item->text());
        DrawFrqGraph();
    });
}

void frmEditFreqList::SetKeyText(const QString& text) {
    txtFreqAvg->setText(text);  // runs the box's change handling, as a user's edit would
}

void frmEditFreqList::txtFreqAvg_Change() {
    // Set while this handler rewrites the box itself. The setText below emits textChanged again,
    // and this return stops that nested call.
    if (keyGuard_) return;
    // Table turns the typed text into the text the box should show. The box is rewritten only when
    // the two differ, so text already in that form keeps its cursor.
    const QString shown = Table.KeyBoxText(txtFreqAvg->text());
    if (shown != txtFreqAvg->text()) {
        keyGuard_ = true;
        txtFreqAvg->setText(shown);
        keyGuard_ = false;
    }
    SkipErrors([this] { DrawFrqGraph(); });
}

// Needs a current row and a value that Table.SetFrame accepts; a rejected value leaves both the
// table and the list untouched.
void frmEditFreqList::cmdSetValue_Click() {
    TrapErrors([this] {
        const int i = List1->currentRow();
        if (i < 0) return;
        const QString typed = txtFrequency->text();
        if (!Table.SetFrame(i, typed)) return;
        // The row shows the text as typed, while the other commands show Table's formatted value.
        List1->item(i)->setText(typed);
        DrawFrqGraph();
    });
}

// Table applies the edit to the selected frames and returns the text for the entry box. Each
// changed row is rewritten from Table's new value, and with nothing selected the entry box keeps
// its text.
void frmEditFreqList::ApplyEdit(FrqTableModel::Edit edit) {
    TrapErrors([&] {
        const QList<int> lines = SelectedLines();
        const QString last = Table.Apply(edit, lines);
        for (int i : lines) List1->item(i)->setText(FrqTableModel::FormatFrequency(Table.Frequency(i)));
        if (!lines.isEmpty()) txtFrequency->setText(last);
        DrawFrqGraph();
    });
}

// Each of these five commands only names its Edit; ApplyEdit handles the selection, list and graph
// updates for all of them.
void frmEditFreqList::lbx2_DblClick() { ApplyEdit(FrqTableModel::Edit::Times2); }
void frmEditFreqList::lbx3_DblClick() { ApplyEdit(FrqTableModel::Edit::Times3); }
void frmEditFreqList::lbs2_DblClick() { ApplyEdit(FrqTableModel::Edit::Half); }
void frmEditFreqList::lbs3_DblClick() { ApplyEdit(FrqTableModel::Edit::Third); }
void frmEditFreqList::lbc_DblClick() { ApplyEdit(FrqTableModel::Edit::NoPitch); }

// With nothing selected, first is -1 and last keeps 0, and StraightLine decides whether to act.
// Only the rows strictly between the ends are rewritten: with rows 2 and 6 as ends, rows 3, 4 and
// 5 change.
void frmEditFreqList::lbavg_DblClick() {
    TrapErrors([this] {
        qint16 first = -1, last = 0;
        GetSelectionRange(first, last);
        if (!Table.StraightLine(first, last)) return;
        for (int i = first + 1; i < last; ++i)
            List1->item(i)->setText(FrqTableModel::FormatFrequency(Table.Frequency(i)));
        DrawFrqGraph();
    });
}

void frmEditFreqList::lbre_DblClick() {
    TrapErrors([this] {
        // The file is read into a separate model first, so a failed read leaves the current table,
        // list and key as they were.
        FrqTableModel fresh;
        if (!fresh.Load(SamplePath)) return;
        Table = fresh;
        FillList();
        txtFrequency->clear();
        Table.Key = Table.Header.averageFreq;
        SetKeyText(FrqTableModel::FormatFrequency(Table.Key));
        Table.Changed = false;
        DrawFrqGraph();
    });
}

// Needs a current row. KeyMean gets the selected rows and the texts the list shows, "----" rows
// included. An empty result leaves the key as it was.
void frmEditFreqList::lbSetKey_DblClick() {
    TrapErrors([this] {
        if (List1->currentRow() < 0) return;
        QStringList lines;
        for (int i = 0; i < List1->count(); ++i) lines << List1->item(i)->text();
        const auto mean = Table.KeyMean(SelectedLines(), lines);
        if (!mean) return;
        Table.Key = *mean;
        SetKeyText(FrqTableModel::FormatFrequency(Table.Key));
    });
}

void frmEditFreqList::lbHelp_Click() {
    Prompts::Current().MsgBox(Text(u"コマンドはダブルクリックで実行します"), MsgBoxStyle::OkOnly, {});
}

void frmEditFreqList::OKButton_Click() {
    TrapErrors([this] {
        Result = true;
        // Table takes the key for writing from the box text, and the box is refreshed only when
        // the normalised text differs.
        const QString shown = Table.TakeKeyForWrite(txtFreqAvg->text());
        if (shown != txtFreqAvg->text()) SetKeyText(shown);
        bool written = false;
        // A RuntimeError thrown by the write is reported like any other failed write.
        try {
            written = SampleFiles::WriteFrqTable(Table.Header, Table.Data, SamplePath);
        } catch (const RuntimeError&) {
            written = false;
        }
        // The window stays open either way; only a successful write clears Changed.
        if (written) {
            Prompts::Current().MsgBox(FileName + Text(u"の周波数表を更新しました。"),
                                      MsgBoxStyle::Information, {});
            Table.Changed = false;
            DrawFrqGraph();
        } else {
            Prompts::Current().MsgBox(FileName + Text(u"の周波数表を更新出来ませんでした。"),
                                      MsgBoxStyle::Exclamation, {});
        }
    });
}

void frmEditFreqList::CancelButton_Click() {
    // Asks only when there are unwritten edits; any answer but Ok keeps the window open.
    if (Table.Changed &&
        Prompts::Current().MsgBox(Text(u"ファイルに書き込んでいません。変更を破棄してよろしいですか？"),
                                  MsgBoxStyle::OkCancel | MsgBoxStyle::Question, {}) != MsgBoxAnswer::Ok)
        return;
    hide();
    reject();
}

// A double click on one of the eight edit labels runs its handler and is consumed. lbHelp acts on
// a button release, and every other event goes to QDialog unchanged.
bool frmEditFreqList::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        const std::pair<QLabel*, void (frmEditFreqList::*)()> commands[] = {
            {lbx2, &frmEditFreqList::lbx2_DblClick}, {lbx3, &frmEditFreqList::lbx3_DblClick},
            {lbs2, &frmEditFreqList::lbs2_DblClick}, {lbs3, &frmEditFreqList::lbs3_DblClick},
            {lbc, &frmEditFreqList::lbc_DblClick},   {lbavg, &frmEditFreqList::lbavg_DblClick},
            {lbre, &frmEditFreqList::lbre_DblClick}, {lbSetKey, &frmEditFreqList::lbSetKey_DblClick}};
        for (const auto& [label, handler] : commands)
            if (watched == label) return (this->*handler)(), true;
    }
    if (watched == lbHelp && event->type() == QEvent::MouseButtonRelease) return lbHelp_Click(), true;
    return QDialog::eventFilter(watched, event);
}
