// The frequency-table batch generator dialog: how to remake a whole bank's tables, then the runs.
#include "frmFreqGen.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

#include "ErrorTrap.h"
#include "FreqGenPlan.h"
#include "GlobalSettings.h"
#include "LineControl.h"
#include "ModalDialogs.h"
#include "ProjectPaths.h"
#include "Prompts.h"
#include "Twips.h"
#include "frmFreqGenProgress.h"
#include "modResource.h"

namespace {

// Wraps this file's u"" literals into QString.
QString Text(const char16_t* text) { return QString::fromUtf16(text); }

// A label is one text line high by default (255); only taller labels, such as Label6 and Label8,
// wrap.
QLabel* NewLabel(QWidget* parent, const char* name, const char16_t* caption, double left, double top,
                 double width, double height = 255) {
    auto* label = new QLabel(Text(caption), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(height > 255);
    Twips::Move(*label, left, top, width, height);
    return label;
}

// One builder serves radio buttons, check boxes and push buttons, since each takes the caption and
// the parent in its constructor.
template <class T>
T* NewButton(QWidget* parent, const char* name, const char16_t* caption, double left, double top,
             double width, double height) {
    auto* button = new T(Text(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    Twips::Move(*button, left, top, width, height);
    return button;
}

}  // namespace

// Has no owner window; ShowDialog runs it modally.
frmFreqGen::frmFreqGen()
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("frmFreqGen"));
    setWindowTitle(Text(u"周波数表の一括作成"));
    // The design size. The end of the constructor may make the window taller, but never shorter.
    setFixedSize(Twips::ToPixels(5190), Twips::ToPixels(4980));
    Label1 = NewLabel(this, "Label1", u"一括で周波数表を生成しますか？", 120, 120, 4920);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    // The warning is four labels of one line each, which the layout pass below restacks by their
    // real heights.
    Label2 = NewLabel(this, "Label2", u"この処理は数十分からファイル容量やマシンのスペッ", 120, 420, 4920);
    Label9 = NewLabel(this, "Label9", u"クによっては一時間近くかかることもあります。", 120, 660, 4920);
    Label3 =
        NewLabel(this, "Label3", u"また、大変負荷が重く、PCで他の作業が出来なくなるかも", 120, 900, 4920);
    Label4 = NewLabel(this, "Label4", u"しれません。", 120, 1140, 4920);
    optUpdateAll = NewButton<QRadioButton>(this, "optUpdateAll", u"上書きで全て再作成", 240, 1440, 3000, 270);
    optUpdateAfterDelete =
        NewButton<QRadioButton>(this, "optUpdateAfterDelete", u"全て削除後に作成", 240, 1740, 3000, 270);
    optGanerateAsNoFile =
        NewButton<QRadioButton>(this, "optGanerateAsNoFile", u"無いものだけ作成", 240, 2040, 3000, 270);
    // Passed to the progress window as its close-at-end choice.
    chkCloseWindowAtEnd = NewButton<QCheckBox>(this, "chkCloseWindowAtEnd",
                                               u"終了したらコマンドプロンプトを閉じる", 240, 2400, 4800, 270);
    OKButton = NewButton<QPushButton>(this, "OKButton", u"実行する", 2520, 2760, 1215, 375);
    CancelButton = NewButton<QPushButton>(this, "CancelButton", u"ｷｬﾝｾﾙ", 3840, 2760, 1215, 375);
    Line1 = new LineControl(this);
    Line1->setObjectName(QStringLiteral("Line1"));
    // The separator takes design units, so the pixel shift below is converted back with
    // Twips::FromPixels.
    Line1->SetPoints(120, 3240, 5040, 3240);
    Label5 = NewLabel(this, "Label5", u"中断するときは実行ウィンドウ(黒い画面)を閉じてください。", 120, 3300,
                      4920);
    Label6 = NewLabel(this, "Label6",
                      u"「全て削除後に…」で生成しておけば、中断してから次に続きを生成するときに「無いものだけ"
                      u"…」で残りを生成できます。",
                      120, 3540, 4920, 480);
    Label7 = NewLabel(this, "Label7",
                      u"「上書きで...」はいつ中断しても周波数表の欠けが無いというメリットがあります。", 120,
                      4020, 4920, 255);
    Label8 = NewLabel(this, "Label8",
                      u"注意：生成処理が始まると、別ウィンドウが開いて、VOKOは操作可能になりますが、この一括"
                      u"処理は複数同時に実行しないでください。",
                      120, 4260, 4920, 480);
    // Its text is also the message shown when a generation is already running.
    Label8->setStyleSheet(QStringLiteral("color: red;"));
    // Turned off so that Enter presses neither button.
    OKButton->setAutoDefault(false);
    CancelButton->setAutoDefault(false);
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButton_Click(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButton_Click(); });
    // Texts are loaded before the layout pass, so the heights below are measured on the texts the
    // labels finally show.
    modResource::LoadOwnTexts(this);
    // Each text takes the lines its font needs: the warning's lines one under another, and what lies
    // below them moves down by what they grew; the notes wrap, and the window grows to hold them.
    const int below = Label4->geometry().bottom();
    // Label4's old bottom is taken above, before restacking, so the shift can be measured against
    // it.
    int top = Label2->y();
    for (QLabel* line : {Label2, Label9, Label3, Label4}) {
        // A label keeps its designed height when its text fits in it.
        line->setGeometry(line->x(), top, line->width(), std::max(line->height(), line->sizeHint().height()));
        top = line->geometry().bottom() + 1;
    }
    // How far the last warning line moved down: an old bottom of 100 and a new one of 112 give 12,
    // and a shrink gives 0.
    const int grown = std::max(0, top - 1 - below);
    for (QWidget* w : std::initializer_list<QWidget*>{optUpdateAll, optUpdateAfterDelete, optGanerateAsNoFile,
                                                      chkCloseWindowAtEnd, OKButton, CancelButton})
        w->move(w->x(), w->y() + grown);
    Line1->SetPoints(Line1->X1(), Line1->Y1() + Twips::FromPixels(grown), Line1->X2(),
                     Line1->Y2() + Twips::FromPixels(grown));
    top = Label5->y() + grown;
    for (QLabel* note : {Label5, Label6, Label7, Label8}) {
        note->setWordWrap(true);
        note->setGeometry(note->x(), top, note->width(), note->heightForWidth(note->width()));
        // Notes are stacked with a gap of Twips::ToPixels(45) between them.
        top = note->geometry().bottom() + 1 + Twips::ToPixels(45);
    }
    // Leaves Twips::ToPixels(75) below the last note; the height only grows.
    setFixedSize(width(), std::max(height(), top + Twips::ToPixels(75)));
}

void frmFreqGen::ShowDialog(QString& otoFolder) {
    frmFreqGen form;
    // BankFolder is set before the dialog runs; otoFolder itself is not changed.
    form.BankFolder = otoFolder;
    ModalDialogs::Exec(form);
    // Started once this dialog has gone, so the progress window rides on the window that opened it.
    if (form.Runs) frmFreqGenProgress::Start(*form.Runs, form.chkCloseWindowAtEnd->isChecked());
}

void frmFreqGen::OKButton_Click() {
    TrapErrors(
        [this] {
            // With no option chosen, the press does nothing and the dialog stays open.
            if (!optUpdateAll->isChecked() && !optUpdateAfterDelete->isChecked() &&
                !optGanerateAsNoFile->isChecked())
                return;
            // Two generations would write the same tables at once.
            if (frmFreqGenProgress::Running()) {
                Prompts::Current().MsgBox(Label8->text(), MsgBoxStyle::Exclamation, {});
                return;
            }
            // Tables are deleted only for the delete-first option, before any run is planned. If
            // the folder is not found, the dialog stays open and Runs stays empty.
            if (optUpdateAfterDelete->isChecked()) {
                int deleted = 0;
                if (!FreqGenPlan::DeleteTables(BankFolder, deleted)) {
                    Prompts::Current().MsgBox(
                        Text(u"音源フォルダが見つからないため、周波数表を削除できません。") +
                            QStringLiteral("\n") + ProjectPaths::Shown(BankFolder),
                        MsgBoxStyle::Exclamation, {});
                    return;
                }
            }
            // The runs are planned from the bank folder and the configured Tool2Path; the flag
            // passed is whether the only-missing option is chosen.
            Runs = FreqGenPlan::Runs(BankFolder, GlobalSettings::App().Tool2Path,
                                     optGanerateAsNoFile->isChecked());
            hide();
            accept();
        },
        QString());
}

// Runs stays empty, so ShowDialog starts no generation.
void frmFreqGen::CancelButton_Click() {
    hide();
    reject();
}
