// The options dialog: general rendering switches, registered voice banks, cache policy, tool paths and voice root, MIDI.
#include "frmOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>

#include "AppPaths.h"
#include "ErrorTrap.h"
#include "FormTexts.h"
#include "GlobalSettings.h"
#include "ModalDialogs.h"
#include "OptionsRules.h"
#include "ProjectSettings.h"
#include "Prompts.h"
#include "Twips.h"
#include "VoiceBanks.h"
#include "WrapCheckBox.h"
#include "modResource.h"

namespace {

// Every geometry value in this file is in twips and passes through this one converter, so the
// layout numbers below read as twips (a button of 1275 by 375, a checkbox line of 255).
int Px(double twips) { return Twips::ToPixels(twips); }


// Function-local statics shared by every frmOptions: they stay empty until SetDeviceListers fills
// them, and an empty lister makes FillDevices add no names.
frmOptions::DeviceLister& InputLister() {
    static frmOptions::DeviceLister lister;
    return lister;
}

frmOptions::DeviceLister& OutputLister() {
    static frmOptions::DeviceLister lister;
    return lister;
}

// Lists the names and selects the one the setting means; none leaves no selection and no text.
void FillDevices(QComboBox* combo, const frmOptions::DeviceLister& lister, const QString& name) {
    // Cleared first so that loading again does not stack a second copy of the names.
    combo->clear();
    int selected = -1;
    // The lister gets the saved device name and writes the index of its match into selected.
    // Without a lister, selected stays -1, the combo keeps no selection and no text, and cmdOK
    // later stores that empty text as the device name.
    if (lister) combo->addItems(lister(name, selected));
    combo->setCurrentIndex(selected);
}

}  // namespace

// Replaces both listers at once; it has to run before ShowDialog for the MIDI page to list any
// device.
void frmOptions::SetDeviceListers(DeviceLister inputs, DeviceLister outputs) {
    InputLister() = std::move(inputs);
    OutputLister() = std::move(outputs);
}

// Each call adds the next tab, so the order of the Page calls in the constructor fixes the tab
// indices: general 0, banks 1, cache 2, paths 3, MIDI 4. cmdOK relies on the cache page being
// index 2.
QWidget* frmOptions::Page(const QString& caption) {
    auto* page = new QWidget;
    tbsOptions->addTab(page, caption);
    picOptions.push_back(page);
    return page;
}

// Only builds and wires the controls. No setting is read here; Form_Load fills the controls and
// must run before the dialog is shown.
frmOptions::frmOptions(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      tbsOptions(new QTabWidget(this)),
      cmdOK(new QPushButton(QStringLiteral("OK"), this)),
      cmdCancel(new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this)) {
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("ｵﾌﾟｼｮﾝ"));
    // The fixed size is 6060 by 4515 twips, enough for the tab control ending at 60+5940 = 6000
    // and for the buttons ending at 4020+375 = 4395.
    setFixedSize(Px(6150 - 90), Px(4920 - 405));
    tbsOptions->setGeometry(Px(60), Px(60), Px(5940), Px(3900));
    cmdOK->setGeometry(Px(3240), Px(4020), Px(1275), Px(375));
    cmdCancel->setGeometry(Px(4680), Px(4020), Px(1275), Px(375));
    // Labels default to one 255-twip line and wrap inside the given width.
    const auto label = [](QWidget* page, const QString& text, int x, int y, int w, int h = 255) {
        auto* l = new QLabel(text, page);
        l->setGeometry(Px(x), Px(y), Px(w), Px(h));
        l->setWordWrap(true);
        return l;
    };
    // The general page's captions are longer than the page is wide: each wraps under the one before.
    int nextCheck = Px(420);
    // Each call puts its box at nextCheck with the full 5640 width. Its height is the larger of
    // 255 twips and what heightForWidth needs for that width, and nextCheck then moves down by
    // that height plus a 105-twip gap. The order of the check calls is therefore the vertical
    // order. A one-line box placed at 420 leaves the next one at 420+255+105 = 780.
    const auto check = [&nextCheck](QWidget* page, const QString& text) {
        auto* c = new WrapCheckBox(text, page);
        const int width = Px(5640);
        const int height = std::max(Px(255), c->heightForWidth(width));
        c->setGeometry(Px(120), nextCheck, width, height);
        nextCheck += height + Px(105);
        return c;
    };

    QWidget* general = Page(QStringLiteral("全般"));
    label(general, QStringLiteral("アプリケーション全般の設定項目"), 120, 60, 5000);
    // While this box is checked, the vowel option below it is disabled, both by the toggled
    // connection and in Form_Load.
    chkNoCopyVoiceParam = check(general, QStringLiteral("歌詞変更時に原音から先行発声・オーバーラップ値をコピーしない"));
    chkExcludeVowelOnSetParam =
        check(general, QStringLiteral("母音（あいうえおをん）は先行発声・オーバーラップ値を自動でコピーしない"));
    chkCheckVoiceFile = check(
        general, QStringLiteral("レンダリング時にファイルの存在チェックを行い、なるべく音抜けしないようにする。（遅くなります）"));
    // Inverted against the setting: a checked box means EncPitchDatas is false, both on load and
    // on OK.
    chkEncPitchDatas = check(general, QStringLiteral("レンダリング時にピッチデータをbase64エンコードしない"));
    chkOldTime = check(general, QStringLiteral("音符長の計算をGUI側で行う（旧splicer.exeの仕様）"));
    chkNonBatchMode = check(general, QStringLiteral("WAV生成時にバッチを使用しない（非推奨）"));

    QWidget* banks = Page(QStringLiteral("原音の登録"));
    label(banks, QStringLiteral("原音の登録"), 120, 60, 2000);
    label(banks, QStringLiteral("※voiceフォルダ以外の場所の原音を登録します。"), 120, 330, 5600);
    // Each entry is "name<TAB>folder"; lstOtoList_Click splits it at the tab and the Add and Set
    // buttons join it the same way.
    lstOtoList = new QListWidget(banks);
    lstOtoList->setGeometry(Px(120), Px(630), Px(5640), Px(1800));
    label(banks, QStringLiteral("名前"), 120, 2520, 600);
    txtOtoName = new QLineEdit(banks);
    txtOtoName->setGeometry(Px(720), Px(2490), Px(2400), Px(315));
    label(banks, QStringLiteral("場所"), 120, 2910, 600);
    txtOtoPath = new QLineEdit(banks);
    txtOtoPath->setGeometry(Px(720), Px(2880), Px(4080), Px(315));
    cmdOtoFolder = new QPushButton(QStringLiteral("選択..."), banks);
    cmdOtoFolder->setGeometry(Px(4860), Px(2880), Px(900), Px(315));
    cmdOtoAdd = new QPushButton(QStringLiteral("追加"), banks);
    cmdOtoSet = new QPushButton(QStringLiteral("セット"), banks);
    cmdOtoDelete = new QPushButton(QStringLiteral("削除"), banks);
    cmdOtoAdd->setGeometry(Px(3240), Px(2490), Px(780), Px(315));
    cmdOtoSet->setGeometry(Px(4080), Px(2490), Px(780), Px(315));
    cmdOtoDelete->setGeometry(Px(4920), Px(2490), Px(840), Px(315));
    // Add and Set are enabled only by txtOto_Change and Delete only by a click on the list, so all
    // three start disabled.
    for (QPushButton* b : {cmdOtoAdd, cmdOtoSet, cmdOtoDelete}) b->setEnabled(false);

    QWidget* cache = Page(QStringLiteral("キャッシュ"));
    label(cache, QStringLiteral("キャッシュの設定"), 120, 60, 2000);
    label(cache,
          QStringLiteral("wavファイル生成時の中間ファイルの扱いを設定します。キャッシとして残すと生成処理が早くなることがありますが、"
                         "ディスク容量が多く必要になります。"),
          120, 330, 5640, 600);
    // Toggling this box enables or disables the four radios and both limit boxes through
    // EnableCacheOptions.
    chkCacheTemp = new QCheckBox(QStringLiteral("中間ファイルをキャッシュする"), cache);
    chkCacheTemp->setGeometry(Px(120), Px(1020), Px(5000), Px(255));
    optCacheNoDelete = new QRadioButton(QStringLiteral("キャッシュを削除しない"), cache);
    optCacheDeleteOnUnload = new QRadioButton(QStringLiteral("終了時にキャッシュを削除"), cache);
    optCacheDeleteBySize = new QRadioButton(QStringLiteral("一定の容量を超えたら古いものから削除"), cache);
    optCacheDeleteByDate = new QRadioButton(QStringLiteral("一定の期間を過ぎたファイルを削除"), cache);
    // The radios sit 360 twips apart at 1380, 1740, 2100 and 2460. This puts the size box (2100)
    // beside the by-size option and the days box (2460) beside the by-date option.
    int y = 1380;
    for (QRadioButton* o : {optCacheNoDelete, optCacheDeleteOnUnload, optCacheDeleteBySize, optCacheDeleteByDate}) {
        o->setGeometry(Px(360), Px(y), Px(3600), Px(255));
        y += 360;
    }
    // These defaults (no deletion, 1000 MB, 30 days) stay on screen when the loaded cache setting
    // is off, because Form_Load overwrites them only when the cache is on.
    optCacheNoDelete->setChecked(true);
    txtCacheLimitSize = new QLineEdit(QStringLiteral("1000"), cache);
    txtCacheLimitSize->setGeometry(Px(4020), Px(2100), Px(900), Px(285));
    label(cache, QStringLiteral("MB"), 4980, 2130, 500);
    txtCacheDeleteDays = new QLineEdit(QStringLiteral("30"), cache);
    txtCacheDeleteDays->setGeometry(Px(4020), Px(2460), Px(900), Px(285));
    label(cache, QStringLiteral("日"), 4980, 2490, 500);

    QWidget* paths = Page(QStringLiteral("パス"));
    label(paths, QStringLiteral("切り張りツールと原音リサンプルツールへのパスを設定します。"), 120, 60, 5640);
    label(paths, QStringLiteral("この設定はプロジェクト新規作成時のデフォルトとなります。"), 120, 330, 5640);
    label(paths, QStringLiteral("ツール１（append)"), 120, 720, 2400);
    txtTool1Path = new QLineEdit(paths);
    txtTool1Path->setGeometry(Px(120), Px(990), Px(4920), Px(315));
    cmdBrowsTool1 = new QPushButton(QStringLiteral("..."), paths);
    cmdBrowsTool1->setGeometry(Px(5100), Px(990), Px(600), Px(315));
    label(paths, QStringLiteral("ツール２（resample)"), 120, 1410, 2400);
    txtTool2Path = new QLineEdit(paths);
    txtTool2Path->setGeometry(Px(120), Px(1680), Px(4920), Px(315));
    cmdBrowsTool2 = new QPushButton(QStringLiteral("..."), paths);
    cmdBrowsTool2->setGeometry(Px(5100), Px(1680), Px(600), Px(315));
    // Resets both tool paths to the GlobalSettings defaults; the voice root is left alone.
    Command1 = new QPushButton(QStringLiteral("リセット"), paths);
    Command1->setGeometry(Px(4380), Px(2100), Px(1320), Px(315));
    // Only user clicks on this box reach chkVoiceRoot_Click, which enables the folder box and its
    // browse button, or turns them off and resets the text to "voice".
    chkVoiceRoot = new QCheckBox(QStringLiteral("voiceルートを変更する"), paths);
    chkVoiceRoot->setGeometry(Px(120), Px(2580), Px(3600), Px(255));
    txtVoiceParent = new QLineEdit(paths);
    txtVoiceParent->setGeometry(Px(120), Px(2880), Px(4920), Px(315));
    cmdBrowsVFolder = new QPushButton(QStringLiteral("..."), paths);
    cmdBrowsVFolder->setGeometry(Px(5100), Px(2880), Px(600), Px(315));

    QWidget* midi = Page(QStringLiteral("MIDI"));
    label(midi, QStringLiteral("MIDI IN"), 120, 180, 1200);
    cboMidiDev = new QComboBox(midi);
    cboMidiDev->setGeometry(Px(1380), Px(120), Px(4320), Px(315));
    cboMidiDev->setToolTip(QStringLiteral("MIDI IN デバイス"));
    label(midi, QStringLiteral("MIDI OUT"), 120, 600, 1200);
    cboMidiOutDev = new QComboBox(midi);
    cboMidiOutDev->setGeometry(Px(1380), Px(540), Px(4320), Px(315));
    cboMidiOutDev->setToolTip(QStringLiteral("MIDI　OUTデバイス"));
    chkMidiSendNote = new QCheckBox(QStringLiteral("音符を置いた時に音を鳴らす"), midi);
    chkMidiSendNote->setGeometry(Px(120), Px(1080), Px(5000), Px(255));
    chkMidiSendPC = new QCheckBox(QStringLiteral("MidiOut接続時にProgramChangeを送る"), midi);
    chkMidiSendPC->setGeometry(Px(120), Px(1440), Px(5000), Px(255));
    // Filled from program.txt by ReadProgramList. Entry n-1 stands for program n, and the combo is
    // enabled only while chkMidiSendPC is checked.
    cboMidiProgram = new QComboBox(midi);
    cboMidiProgram->setGeometry(Px(360), Px(1800), Px(5340), Px(315));

    // No button is auto-default, so Enter always goes to cmdOK, the only default button.
    for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);
    cmdOK->setDefault(true);
    // The dialog filters its own key events so that eventFilter can turn Ctrl+Tab into tab
    // cycling.
    installEventFilter(this);

    connect(cmdOK, &QPushButton::clicked, this, &frmOptions::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmOptions::cmdCancel_Click);
    connect(chkCacheTemp, &QCheckBox::toggled, this, &frmOptions::EnableCacheOptions);
    // Keeps the vowel option unavailable while parameters are not copied at all.
    connect(chkNoCopyVoiceParam, &QCheckBox::toggled, this,
            [this](bool on) { chkExcludeVowelOnSetParam->setEnabled(!on); });
    connect(chkVoiceRoot, &QCheckBox::clicked, this, &frmOptions::chkVoiceRoot_Click);
    connect(chkMidiSendPC, &QCheckBox::toggled, cboMidiProgram, &QWidget::setEnabled);
    connect(lstOtoList, &QListWidget::itemClicked, this, &frmOptions::lstOtoList_Click);
    connect(txtOtoName, &QLineEdit::textChanged, this, &frmOptions::txtOto_Change);
    connect(txtOtoPath, &QLineEdit::textChanged, this, &frmOptions::txtOto_Change);
    connect(cmdOtoAdd, &QPushButton::clicked, this, &frmOptions::cmdOtoAdd_Click);
    connect(cmdOtoSet, &QPushButton::clicked, this, &frmOptions::cmdOtoSet_Click);
    connect(cmdOtoDelete, &QPushButton::clicked, this, &frmOptions::cmdOtoDelete_Click);
    connect(cmdOtoFolder, &QPushButton::clicked, this, &frmOptions::cmdOtoFolder_Click);
    connect(cmdBrowsTool1, &QPushButton::clicked, this, &frmOptions::cmdBrowsTool1_Click);
    connect(cmdBrowsTool2, &QPushButton::clicked, this, &frmOptions::cmdBrowsTool2_Click);
    connect(Command1, &QPushButton::clicked, this, &frmOptions::Command1_Click);
    connect(cmdBrowsVFolder, &QPushButton::clicked, this, &frmOptions::cmdBrowsVFolder_Click);
    // A comma typed into the name is refused: the settings file separates name and folder by one.
    connect(txtOtoName, &QLineEdit::textEdited, this, [this](const QString& text) {
        // When the check fails, commas are stripped and the rest of the text is kept; if nothing
        // is stripped, the text stays as typed.
        if (!OptionsRules::IsValidRegistrationName(text)) {
            // The blocker keeps setText from emitting textChanged, so txtOto_Change is called by
            // hand afterwards.
            const QSignalBlocker block(txtOtoName);
            const int cursor = txtOtoName->cursorPosition();
            QString cleaned = text;
            cleaned.remove(QLatin1Char(','));
            txtOtoName->setText(cleaned);
            // The cursor moves back by the number of commas removed, clamped at 0. For example,
            // typing a comma into "ab|c" gives "ab,|c" with the cursor at 3; the result is "abc"
            // with the cursor at 3-1 = 2.
            txtOtoName->setCursorPosition(std::max(0, cursor - int(text.size() - cleaned.size())));
            txtOto_Change();
        }
    });
    // Each control is paired with its name string after all controls exist. A new control needs
    // its own entry here.
    FormTexts::NameControls({{tbsOptions, "tbsOptions"},
                             {cmdOK, "cmdOK"},
                             {cmdCancel, "cmdCancel"},
                             {chkNoCopyVoiceParam, "chkNoCopyVoiceParam"},
                             {chkExcludeVowelOnSetParam, "chkExcludeVowelOnSetParam"},
                             {chkCheckVoiceFile, "chkCheckVoiceFile"},
                             {chkEncPitchDatas, "chkEncPitchDatas"},
                             {chkOldTime, "chkOldTime"},
                             {chkNonBatchMode, "chkNonBatchMode"},
                             {lstOtoList, "lstOtoList"},
                             {txtOtoName, "txtOtoName"},
                             {txtOtoPath, "txtOtoPath"},
                             {cmdOtoFolder, "cmdOtoFolder"},
                             {cmdOtoAdd, "cmdOtoAdd"},
                             {cmdOtoSet, "cmdOtoSet"},
                             {cmdOtoDelete, "cmdOtoDelete"},
                             {chkCacheTemp, "chkCacheTemp"},
                             {optCacheNoDelete, "optCacheNoDelete"},
                             {optCacheDeleteOnUnload, "optCacheDeleteOnUnload"},
                             {optCacheDeleteBySize, "optCacheDeleteBySize"},
                             {txtCacheLimitSize, "txtCacheLimitSize"},
                             {optCacheDeleteByDate, "optCacheDeleteByDate"},
                             {txtCacheDeleteDays, "txtCacheDeleteDays"},
                             {txtTool1Path, "txtTool1Path"},
                             {cmdBrowsTool1, "cmdBrowsTool1"},
                             {txtTool2Path, "txtTool2Path"},
                             {cmdBrowsTool2, "cmdBrowsTool2"},
                             {Command1, "Command1"},
                             {chkVoiceRoot, "chkVoiceRoot"},
                             {txtVoiceParent, "txtVoiceParent"},
                             {cmdBrowsVFolder, "cmdBrowsVFolder"},
                             {cboMidiDev, "cboMidiDev"},
                             {cboMidiOutDev, "cboMidiOutDev"},
                             {chkMidiSendNote, "chkMidiSendNote"},
                             {chkMidiSendPC, "chkMidiSendPC"},
                             {cboMidiProgram, "cboMidiProgram"}});
}

// ShowDialog calls this right after construction. It copies GlobalSettings::App into the controls
// after LoadOwnTexts has run.
void frmOptions::Form_Load() {
    modResource::LoadOwnTexts(this);
    const AppSettings& s = GlobalSettings::App();
    lstOtoList->clear();
    // Empty entries are skipped, so they disappear from the settings the next time OK stores the
    // list.
    for (const QString& entry : s.OtoList)
        if (!entry.isEmpty()) lstOtoList->addItem(entry);
    const OptionsRules::CacheChoice cache = OptionsRules::CacheFromSettings(s);
    chkCacheTemp->setChecked(cache.enabled);
    if (cache.enabled) {
        QRadioButton* options[] = {optCacheNoDelete, optCacheDeleteOnUnload, optCacheDeleteBySize, optCacheDeleteByDate};
        // The option value is used directly as an index. The array order (no delete, on unload, by
        // size, by date) must match the numeric values of CacheChoice.
        options[cache.option]->setChecked(true);
        txtCacheLimitSize->setText(cache.sizeText);
        txtCacheDeleteDays->setText(cache.daysText);
    }
    // Called directly because setChecked emits toggled only on a change. A fresh box is unchecked,
    // so loading "off" would otherwise leave the radios enabled.
    EnableCacheOptions(cache.enabled);
    txtTool1Path->setText(s.Tool1Path);
    txtTool2Path->setText(s.Tool2Path);
    chkNoCopyVoiceParam->setChecked(s.NoCopyVoiceParam);
    chkExcludeVowelOnSetParam->setChecked(s.ExcludeVowelOnSetParam);
    // Set directly for the same reason: the toggled connection does not fire when the box stays
    // unchecked.
    chkExcludeVowelOnSetParam->setEnabled(!s.NoCopyVoiceParam);
    chkCheckVoiceFile->setChecked(s.CheckVoiceFile);
    chkEncPitchDatas->setChecked(!s.EncPitchDatas);
    chkOldTime->setChecked(s.OldTime);
    chkNonBatchMode->setChecked(s.NonBatchMode);
    // An empty VoiceRoot setting means the default root, shown as an unchecked box.
    chkVoiceRoot->setChecked(!s.VoiceRoot.isEmpty());
    txtVoiceParent->setText(OptionsRules::VoiceRootText(s.VoiceRoot));
    txtVoiceParent->setEnabled(chkVoiceRoot->isChecked());
    cmdBrowsVFolder->setEnabled(chkVoiceRoot->isChecked());
    FillDevices(cboMidiDev, InputLister(), s.MidiInDevName);
    FillDevices(cboMidiOutDev, OutputLister(), s.MidiOutDevName);
    ReadProgramList();
    // A value of 1 or more both checks the box and selects entry value-1; for example, 5 selects
    // index 4. A value of 0 or less leaves no selection.
    const bool sendPC = s.MidiProgramChange >= 1;
    cboMidiProgram->setCurrentIndex(sendPC ? s.MidiProgramChange - 1 : -1);
    chkMidiSendPC->setChecked(sendPC);
    cboMidiProgram->setEnabled(sendPC);
    chkMidiSendNote->setChecked(s.MidiSendNote);
}

// Only the radios and limit boxes change state; the cache checkbox itself stays enabled.
void frmOptions::EnableCacheOptions(bool enabled) {
    for (QWidget* w : std::initializer_list<QWidget*>{optCacheNoDelete, optCacheDeleteOnUnload, optCacheDeleteBySize,
                                                       optCacheDeleteByDate, txtCacheLimitSize, txtCacheDeleteDays})
        w->setEnabled(enabled);
}

// The list is read again from the program folder on every load, replacing the old items.
void frmOptions::ReadProgramList() {
    cboMidiProgram->clear();
    cboMidiProgram->addItems(OptionsRules::ReadProgramList(AppPaths::ProgramFolder() + QStringLiteral("/program.txt")));
}

// Copies the clicked entry into the two boxes. fields.value gives an empty string for a missing
// part, so an entry without a tab fills only the name. The setText calls emit textChanged, which
// makes txtOto_Change enable Set.
void frmOptions::lstOtoList_Click() {
    QListWidgetItem* item = lstOtoList->currentItem();
    if (!item) return;
    cmdOtoDelete->setEnabled(true);
    const QStringList fields = item->text().split(QLatin1Char('\t'));
    txtOtoName->setText(fields.value(0));
    txtOtoPath->setText(fields.value(1));
}

// Add needs both boxes filled; Set also needs a selected row to overwrite.
void frmOptions::txtOto_Change() {
    const bool both = !txtOtoName->text().isEmpty() && !txtOtoPath->text().isEmpty();
    cmdOtoAdd->setEnabled(both);
    cmdOtoSet->setEnabled(both && lstOtoList->currentRow() >= 0);
}

// The empty checks only move focus to the first empty box. The entry is appended without a
// duplicate check, and clearing the boxes afterwards disables Add and Set again through
// txtOto_Change.
void frmOptions::cmdOtoAdd_Click() {
    if (txtOtoName->text().isEmpty()) return txtOtoName->setFocus();
    if (txtOtoPath->text().isEmpty()) return txtOtoPath->setFocus();
    lstOtoList->addItem(txtOtoName->text() + QLatin1Char('\t') + txtOtoPath->text());
    txtOtoName->clear();
    txtOtoPath->clear();
}

// Overwrites the selected entry in place with the joined name and folder.
void frmOptions::cmdOtoSet_Click() {
    if (txtOtoName->text().isEmpty()) return txtOtoName->setFocus();
    if (txtOtoPath->text().isEmpty()) return txtOtoPath->setFocus();
    QListWidgetItem* item = lstOtoList->currentItem();
    if (!item) return lstOtoList->setFocus();
    item->setText(txtOtoName->text() + QLatin1Char('\t') + txtOtoPath->text());
}

// takeItem hands the item over to the caller, so it is deleted here. Delete is never disabled
// again, which is why an empty selection is checked.
void frmOptions::cmdOtoDelete_Click() {
    const int row = lstOtoList->currentRow();
    if (row < 0) return lstOtoList->setFocus();
    delete lstOtoList->takeItem(row);
}

// A file is picked and its folder is taken as the bank location. The name comes from the folder's
// character text, or from the last path segment split at either slash. setText does not emit
// textEdited, so the comma rule from the name box is applied here explicitly.
void frmOptions::cmdOtoFolder_Click() {
    SkipErrors([&] {
        FileDialogRequest request;
        request.Filter = QStringLiteral("wavファイル(*.wav)|*.wav|全てのファイル(*.*)|*.*");
        request.Flags = FileDialogFlags::HideReadOnly | FileDialogFlags::NoChangeDir;
        request.FileName = QStringLiteral("あ.wav");
        const std::optional<QString> chosen = Prompts::Current().FileDialog(request);
        if (!chosen) return;
        QString folder = ProjectSettings::ChosenFolder(*chosen);
        txtOtoPath->setText(folder);
        QString name, image, sample, author, web, other;
        VoiceBanks::ReadCharacterTxt(folder, name, image, sample, author, web, other);
        if (name.isEmpty()) name = folder.section(QRegularExpression(QStringLiteral("[\\\\/]")), -1);
        txtOtoName->setText(name.remove(QLatin1Char(',')));
    });
}

// Shared by both tool buttons. A cancelled prompt returns no value and leaves the box unchanged.
void frmOptions::BrowseTool(QLineEdit* box) {
    SkipErrors([&] {
        if (const std::optional<QString> chosen = ProjectSettings::AskToolPath()) box->setText(*chosen);
    });
}

void frmOptions::cmdBrowsTool1_Click() { BrowseTool(txtTool1Path); }
void frmOptions::cmdBrowsTool2_Click() { BrowseTool(txtTool2Path); }

void frmOptions::Command1_Click() {
    txtTool1Path->setText(GlobalSettings::DefaultTool1Path());
    txtTool2Path->setText(GlobalSettings::DefaultTool2Path());
}

// The file dialog is used to choose a folder: a placeholder file name is offered, and only the
// folder of the returned path is kept.
void frmOptions::cmdBrowsVFolder_Click() {
    SkipErrors([&] {
        FileDialogRequest request;
        request.Filter = QStringLiteral("全てのファイル(*.*)|*.*");
        request.Flags = FileDialogFlags::PathMustExist | FileDialogFlags::HideReadOnly | FileDialogFlags::NoChangeDir;
        request.FileName = QStringLiteral("dummy");
        if (const std::optional<QString> chosen = Prompts::Current().FileDialog(request))
            txtVoiceParent->setText(ProjectSettings::ChosenFolder(*chosen));
    });
}

// Connected to clicked rather than toggled, so loading the box in Form_Load does not reset the
// text. Unchecking resets the text to "voice", which VoiceRootSetting converts on OK.
void frmOptions::chkVoiceRoot_Click() {
    const bool on = chkVoiceRoot->isChecked();
    txtVoiceParent->setEnabled(on);
    cmdBrowsVFolder->setEnabled(on);
    if (!on) txtVoiceParent->setText(QStringLiteral("voice"));
}

// The cache input is validated before anything is stored. On failure the message is shown, the
// cache page (index 2) is opened and focus goes to the days box when by-date is chosen, otherwise
// to the size box; no setting changes.
void frmOptions::cmdOK_Click() {
    OptionsRules::CacheChoice cache;
    cache.enabled = chkCacheTemp->isChecked();
    // When no other radio is checked, no-delete is the fallback.
    cache.option = optCacheDeleteOnUnload->isChecked()   ? OptionsRules::CacheChoice::OnUnload
                   : optCacheDeleteBySize->isChecked()   ? OptionsRules::CacheChoice::BySize
                   : optCacheDeleteByDate->isChecked()   ? OptionsRules::CacheChoice::ByDate
                                                         : OptionsRules::CacheChoice::NoDelete;
    cache.sizeText = txtCacheLimitSize->text();
    cache.daysText = txtCacheDeleteDays->text();
    // The chosen option is checked even while the cache is off, as the boxes still show it.
    const QString invalid = OptionsRules::ValidateCache(cache);
    if (!invalid.isEmpty()) {
        Prompts::Current().MsgBox(invalid, MsgBoxStyle::OkOnly, QString());
        QLineEdit* box = cache.option == OptionsRules::CacheChoice::ByDate ? txtCacheDeleteDays : txtCacheLimitSize;
        tbsOptions->setCurrentIndex(2);
        box->setFocus();
        return;
    }
    // Confirmed and accept come last, so they are reached only if every store before them returns.
    TrapErrors([&] {
        AppSettings& s = GlobalSettings::App();
        // The bank list is rebuilt from the list widget in its display order, replacing the old
        // one.
        s.OtoList.clear();
        for (int i = 0; i < lstOtoList->count(); ++i) s.OtoList.append(lstOtoList->item(i)->text());
        OptionsRules::StoreCache(cache, s);
        s.Tool1Path = txtTool1Path->text();
        s.Tool2Path = txtTool2Path->text();
        s.NoCopyVoiceParam = chkNoCopyVoiceParam->isChecked();
        s.ExcludeVowelOnSetParam = chkExcludeVowelOnSetParam->isChecked();
        s.CheckVoiceFile = chkCheckVoiceFile->isChecked();
        s.EncPitchDatas = !chkEncPitchDatas->isChecked();
        s.OldTime = chkOldTime->isChecked();
        s.NonBatchMode = chkNonBatchMode->isChecked();
        s.VoiceRoot = OptionsRules::VoiceRootSetting(txtVoiceParent->text());
        // The voice banks are rescanned after OtoList and VoiceRoot have been stored.
        VoiceBanks::ScanVoiceBanks();
        // With no selection, currentText is empty, and that empty name is stored.
        s.MidiInDevName = cboMidiDev->currentText();
        s.MidiOutDevName = cboMidiOutDev->currentText();
        // 0 is stored when program change is off, which matches Form_Load's test for 1 or more.
        s.MidiProgramChange =
            chkMidiSendPC->isChecked() ? OptionsRules::ProgramOfEntry(cboMidiProgram->currentText()) : qint16(0);
        s.MidiSendNote = chkMidiSendNote->isChecked();
        Confirmed = true;
        accept();
    });
}

// Confirmed is cleared explicitly so that ShowDialog reports false.
void frmOptions::cmdCancel_Click() {
    Confirmed = false;
    reject();
}

// Only Ctrl+Tab with no other modifier is caught, and it wraps round: with five tabs, index 4 goes
// back to 0. Returning true consumes the key.
bool frmOptions::eventFilter(QObject* watched, QEvent* event) {
    if (watched == this && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::ControlModifier) {
            tbsOptions->setCurrentIndex((tbsOptions->currentIndex() + 1) % tbsOptions->count());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// SelectTab is 1-based; a value outside 1..count leaves the first tab open (3 opens the cache
// page). The dialog lives on the stack for the modal run, and only cmdOK sets Confirmed to true.
bool frmOptions::ShowDialog(qint16& SelectTab, QWidget* owner) {
    frmOptions form(owner);
    form.Form_Load();
    if (SelectTab >= 1 && SelectTab <= form.tbsOptions->count()) form.tbsOptions->setCurrentIndex(SelectTab - 1);
    ModalDialogs::Exec(form);
    return form.Confirmed;
}
