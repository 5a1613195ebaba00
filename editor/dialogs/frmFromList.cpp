// The sound list: the voice folder's samples by alias, played by a click and inserted by a double click.
#include "frmFromList.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include "ErrorTrap.h"
#include "FormTexts.h"
#include "Module1.h"
#include "OtoSettings.h"
#include "SoundListOwner.h"
#include "SoundListRules.h"
#include "Twips.h"
#include "modResource.h"

namespace {

int Px(double twips) { return Twips::ToPixels(twips); }

// Samples listed per pass of the event loop: enough to fill a small bank at once, few enough that
// clicks and the close box are answered while a large one is listed.
constexpr qsizetype kFillChunk = 200;

// Errors of the list's handlers show in a box titled with the program's name.
bool Trapped(const std::function<void()>& body) { return TrapErrors(body, QString()); }

}  // namespace

std::function<void(const QString& path)> frmFromList::PlaySample = Module1::PlaySoundAsync;

QPointer<frmFromList>& frmFromList::Instance() {
    static QPointer<frmFromList> instance;
    return instance;
}

frmFromList* frmFromList::Current() { return Instance().data(); }

frmFromList::frmFromList(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint),
      List1(new QListWidget(this)),
      CancelButton(new QPushButton(QStringLiteral("閉じる"), this)),
      chkReplace(new QCheckBox(QStringLiteral("置換"), this)),
      chkSilent(new QCheckBox(QStringLiteral("消音"), this)),
      Label1(new QLabel(QStringLiteral("クリックで音が出ます。"), this)),
      Label2(new QLabel(QStringLiteral("ダブルクリックで選択部分の先頭に挿入します"), this)),
      Timer1(new QTimer(this)) {
    setObjectName(QStringLiteral("frmFromList"));
    setWindowTitle(QStringLiteral("リストから挿入"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(Px(5115), Px(2790));
    FormTexts::NameControls({{List1, "List1"},
                             {CancelButton, "CancelButton"},
                             {chkReplace, "chkReplace"},
                             {chkSilent, "chkSilent"},
                             {Label1, "Label1"},
                             {Label2, "Label2"},
                             {Timer1, "Timer1"}});

    // Four columns of items, filled top to bottom, scrolled sideways.
    List1->setGeometry(0, 0, Px(3915), height());
    List1->setFlow(QListView::TopToBottom);
    List1->setWrapping(true);
    List1->setResizeMode(QListView::Adjust);
    List1->setUniformItemSizes(true);
    List1->setGridSize(
        QSize((List1->width() - 2 * List1->frameWidth()) / 4, List1->fontMetrics().height() + 2));
    List1->setTextElideMode(Qt::ElideRight);
    CancelButton->setGeometry(Px(4005), Px(60), Px(1020), Px(375));
    chkReplace->setGeometry(Px(4005), Px(480), Px(1020), Px(270));
    chkSilent->setGeometry(Px(4005), Px(780), Px(1020), Px(270));
    const QFont gothic(QStringLiteral("ＭＳ ゴシック"), 9);
    for (QLabel* label : {Label1, Label2}) {
        label->setFont(gothic);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    Label1->setGeometry(Px(4005), Px(1110), Px(1080), Px(630));
    Label2->setGeometry(Px(4005), Px(1770), Px(1080), Px(1020));

    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &frmFromList::Timer1_Timer);
    connect(List1, &QListWidget::itemClicked, this, [this] { List1_Click(); });
    connect(List1, &QListWidget::itemDoubleClicked, this, [this] { List1_DblClick(); });
    connect(CancelButton, &QPushButton::clicked, this, &frmFromList::CancelButton_Click);
    modResource::LoadOwnTexts(this);
    if (owner) {
        const QRect frame = owner->window()->frameGeometry();
        move(frame.center() - rect().center());
    }
}

QString frmFromList::ShowDialog(QString& otoPath, SoundListOwner& owner, qint32& outToneNum) {
    Q_UNUSED(outToneNum);
    frmFromList* form = Current();
    if (!form) {
        form = new frmFromList(owner.OwnerWidget());  // owned by its owner window, deleted on close
        Instance() = form;
    }
    form->OwnerWindow = &owner;
    form->ListFolder = otoPath;
    form->EstimateTempo = SoundListRules::EstimateTempo(owner.TempoBoxText());
    form->StopFill = false;
    ++form->generation_;
    form->files_.clear();
    form->show();
    form->raise();
    form->Timer1->start(100);
    return {};
}

void frmFromList::Timer1_Timer() {
    Timer1->stop();
    const quint64 generation = generation_;
    files_.clear();
    next_ = 0;
    const bool listed = Trapped([this] {
        List1->clear();
        files_ = OtoSettings::ListVoiceFiles(ListFolder);
    });
    if (listed) FillNext(generation);
}

void frmFromList::FillNext(quint64 generation) {
    if (generation != generation_ || StopFill) return;
    const bool listed = Trapped([this] {
        const qsizetype end = std::min(next_ + kFillChunk, files_.size());
        for (; next_ < end; ++next_) List1->addItem(SoundListRules::ItemOfFile(files_[next_]));
    });
    if (!listed) {
        files_.clear();  // a failing fill stops where it is
        return;
    }
    if (Filling()) QTimer::singleShot(0, this, [this, generation] { FillNext(generation); });
}

bool frmFromList::Filling() const { return !StopFill && next_ < files_.size(); }

bool frmFromList::TakeSelectedSample(QString& item, QString& samplePath) {
    const QListWidgetItem* current = List1->currentItem();
    if (!current || !current->isSelected()) return false;
    item = current->text();
    LastItem = item;
    samplePath = ListFolder + QStringLiteral("\\") + SoundListRules::SampleOfItem(item);
    return true;
}

void frmFromList::List1_Click() {
    Trapped([this] {
        QString item, sample;
        if (!TakeSelectedSample(item, sample) || chkSilent->isChecked()) return;
        // Played by its path; a missing sample plays nothing.
        PlaySample(sample);
    });
}

void frmFromList::List1_DblClick() {
    Trapped([this] {
        QString item, sample;
        if (!TakeSelectedSample(item, sample)) return;
        const SoundListRules::NoteEstimate estimate = SoundListRules::EstimateNote(sample, EstimateTempo);
        if (!OwnerWindow) return;
        OwnerWindow->InsertTonePub(item, estimate.note, estimate.length, chkReplace->isChecked());
    });
}

void frmFromList::CancelButton_Click() {
    LastItem.clear();
    OwnerWindow = nullptr;
    close();
}

void frmFromList::reject() { CancelButton_Click(); }

void frmFromList::Form_Unload() {
    StopFill = true;
    ++generation_;
    Timer1->stop();
    // A later opening loads a new list while this one is being deleted.
    if (Instance() == this) Instance() = nullptr;
}

void frmFromList::closeEvent(QCloseEvent* event) {
    // Not the dialog's own handling, which would reject() and so close again from within the close.
    Form_Unload();
    event->accept();
}
