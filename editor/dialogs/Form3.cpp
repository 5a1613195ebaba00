// The project settings dialog: project name, output, voice bank, tools and flags, with the cache and bank
// commands.
#include "Form3.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include "AppPaths.h"
#include "DialogServices.h"
#include "ErrorTrap.h"
#include "FormTexts.h"
#include "Fs.h"
#include "GlobalSettings.h"
#include "ModalDialogs.h"
#include "Prompts.h"
#include "ReadmeMarker.h"
#include "RuntimeError.h"
#include "Twips.h"
#include "VoiceBanks.h"
#include "frmOptions.h"
#include "modFileMap.h"
#include "modResource.h"

namespace {

// Every size and position in this dialog is written in twips and passes through this conversion,
// so the layout numbers below stay in twips until the last moment.
int Px(double twips) { return Twips::ToPixels(twips); }

}  // namespace

// Every control is created as a child of this dialog, so it is destroyed with the dialog. The
// fixed-size window flags, together with setFixedSize below, keep the layout from being resized.
Form3::Form3(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint),
      txtProjectName(new QLineEdit(this)),
      txtOutputWavName(new QLineEdit(this)),
      cboVoiceName(new QComboBox(this)),
      cmdInfo(new QPushButton(QStringLiteral("info"), this)),
      txtOtoFolder(new QLineEdit(this)),
      cmdBrowsOtoDir(new QPushButton(QStringLiteral("..."), this)),
      txtFlags(new QLineEdit(this)),
      cmdDeleteCache(new QPushButton(QStringLiteral("キャッシュを削除"), this)),
      cmdOK(new QPushButton(QStringLiteral("OK"), this)),
      cmdCancel(new QPushButton(QStringLiteral("キャンセル"), this)),
      txtTool1Path(new QLineEdit(this)),
      cmdBrowsTool1(new QPushButton(QStringLiteral("..."), this)),
      txtTool2Path(new QLineEdit(this)),
      cmdBrowsTool2(new QPushButton(QStringLiteral("..."), this)),
      cmdDefault(new QPushButton(QStringLiteral("ツールを初期化"), this)),
      menuBar(new QMenuBar(this)) {
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("プロジェクトの設定"));
    mnFile = menuBar->addMenu(QStringLiteral("原音(&G)"));
    mnFile->setObjectName(QStringLiteral("mnFile"));
    mnGen = mnFile->addMenu(QStringLiteral("選択(&S)"));
    mnGen->setObjectName(QStringLiteral("mnGen"));
    // This disabled placeholder takes slot 0 of mnVoice, so the list is never empty. FillVoiceList
    // keeps it and reuses it as the first voice's item.
    QAction* none = mnGen->addAction(QStringLiteral("（なし）"));
    none->setEnabled(false);
    none->setCheckable(true);
    mnVoice.push_back(none);
    // Slot 0 gets its own handler here, because FillVoiceList connects handlers only for the
    // actions it creates itself.
    connect(none, &QAction::triggered, this, [this] { mnVoice_Click(0); });
    mnFile->addSeparator();
    mnSetDefault = mnFile->addAction(QStringLiteral("デフォルトに設定(&D)"));
    mnSetDefault->setObjectName(QStringLiteral("mnSetDefault"));
    mnFile->addSeparator();
    mnVOpen = mnFile->addAction(QStringLiteral("voiceフォルダを開く(&V)"));
    mnVOpen->setObjectName(QStringLiteral("mnVOpen"));
    mnSetting = mnFile->addAction(QStringLiteral("その他原音登録(&R)..."));
    mnSetting->setObjectName(QStringLiteral("mnSetting"));
    FormTexts::NameControls({{txtProjectName, "txtProjectName"},
                             {txtOutputWavName, "txtOutputWavName"},
                             {cboVoiceName, "cboVoiceName"},
                             {cmdInfo, "cmdInfo"},
                             {txtOtoFolder, "txtOtoFolder"},
                             {cmdBrowsOtoDir, "cmdBrowsOtoDir"},
                             {txtFlags, "txtFlags"},
                             {cmdDeleteCache, "cmdDeleteCache"},
                             {cmdOK, "cmdOK"},
                             {cmdCancel, "cmdCancel"},
                             {txtTool1Path, "txtTool1Path"},
                             {cmdBrowsTool1, "cmdBrowsTool1"},
                             {txtTool2Path, "txtTool2Path"},
                             {cmdBrowsTool2, "cmdBrowsTool2"},
                             {cmdDefault, "cmdDefault"}});

    // The menu bar's height is known once it holds its menu.
    const int menuHeight = std::max(menuBar->sizeHint().height(), Px(300));
    // The client area is 7515 by 3975 twips, plus the menu bar's height in pixels. That leaves
    // room for seven rows and one button row under the menu bar.
    setFixedSize(Px(7635 - 120), Px(4395 - 420) + menuHeight);
    menuBar->setGeometry(0, 0, width(), menuHeight);

    // Rows of a label, a box and its buttons, below the menu bar.
    const auto row = [&](int index, const QString& caption, QWidget* box, QPushButton* button = nullptr) {
        // Each row sits 420 twips below the previous one. For example, row 2 starts at menuHeight
        // plus Px(960). The label is dropped 30 twips so its text lines up with the 315-twip box.
        const int y = menuHeight + Px(120 + 420 * index);
        auto* label = new QLabel(caption, this);
        label->setGeometry(Px(120), y + Px(30), Px(1830), Px(255));
        // When a row has a button, the box shrinks from 5400 to 4620 twips. It then ends at 6600,
        // leaving a 60-twip gap before the 720-twip button at 6660. The button ends at 7380,
        // inside the 7515 width.
        box->setGeometry(Px(1980), y, Px(button ? 4620 : 5400), Px(315));
        if (button) button->setGeometry(Px(6660), y, Px(720), Px(315));
    };
    row(0, QStringLiteral("プロジェクト名"), txtProjectName);
    row(1, QStringLiteral("出力wavファイル名"), txtOutputWavName);
    row(2, QStringLiteral("原音ファイルセット"), cboVoiceName, cmdInfo);
    // The folder row has no caption, so it reads as part of the voice bank row above it.
    row(3, QString(), txtOtoFolder, cmdBrowsOtoDir);
    row(4, QStringLiteral("生成時オプション"), txtFlags);
    row(5, QStringLiteral("ツール１（append)"), txtTool1Path, cmdBrowsTool1);
    row(6, QStringLiteral("ツール２（resample)"), txtTool2Path, cmdBrowsTool2);
    // The button row starts 120 twips below the last row: 120 + 2940 + 120 = 3180. With a height
    // of 375 it ends at 3555, inside the 3975-twip body.
    const int buttons = menuHeight + Px(120 + 420 * 7 + 120);
    cmdDefault->setGeometry(Px(120), buttons, Px(1600), Px(375));
    cmdDeleteCache->setGeometry(Px(1800), buttons, Px(1800), Px(375));
    cmdOK->setGeometry(Px(4500), buttons, Px(1350), Px(375));
    cmdCancel->setGeometry(Px(6000), buttons, Px(1350), Px(375));
    cboVoiceName->setEditable(false);
    txtOtoFolder->setReadOnly(true);
    // Auto-default is turned off on every button, so Enter activates only cmdOK, the single
    // default button.
    for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);
    cmdOK->setDefault(true);

    // Picking a voice copies its folder into txtOtoFolder and checks the matching menu item.
    // Refills block this signal so the text is not rewritten midway.
    connect(cboVoiceName, &QComboBox::currentIndexChanged, this, [this] { cboVoiceName_Click(); });
    connect(cmdDeleteCache, &QPushButton::clicked, this, &Form3::cmdDeleteCache_Click);
    connect(cmdBrowsOtoDir, &QPushButton::clicked, this, &Form3::cmdBrowsOtoDir_Click);
    connect(cmdBrowsTool1, &QPushButton::clicked, this, &Form3::cmdBrowsTool1_Click);
    connect(cmdBrowsTool2, &QPushButton::clicked, this, &Form3::cmdBrowsTool2_Click);
    connect(cmdDefault, &QPushButton::clicked, this, &Form3::cmdDefault_Click);
    connect(cmdInfo, &QPushButton::clicked, this, &Form3::cmdInfo_Click);
    connect(mnSetDefault, &QAction::triggered, this, &Form3::mnSetDefault_Click);
    connect(mnVOpen, &QAction::triggered, this, &Form3::mnVOpen_Click);
    connect(mnSetting, &QAction::triggered, this, &Form3::mnSetting_Click);
    connect(cmdOK, &QPushButton::clicked, this, &Form3::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &Form3::cmdCancel_Click);
}

void Form3::Form_Load(const QString& ProjectName, const QString& OutFileName, const QString& otoFolder,
                      const QString& tool1Path, const QString& tool2Path, const QString& CacheDir,
                      const QString& flags) {
    // The order matters here. FillVoiceList must fill VoiceFolders before SelectVoiceFolder looks
    // up an index in it. CacheFolder must be set before UpdateDeleteCacheButton checks it. The
    // final MarkVoiceItem syncs the menu with whatever the combo ended up showing.
    TrapErrors([&] {
        modResource::LoadMenuTexts(this);
        FillVoiceList(QString());
        txtProjectName->setText(ProjectName);
        txtOutputWavName->setText(OutFileName);
        SelectVoiceFolder(otoFolder, QString());
        txtTool1Path->setText(tool1Path);
        txtTool2Path->setText(tool2Path);
        txtFlags->setText(flags);
        Confirmed = false;
        CacheFolder = ProjectSettings::CacheFolder(CacheDir, modFileMap::TempFolder());
        UpdateDeleteCacheButton();
        MarkVoiceItem(cboVoiceName->currentIndex());
    });
}

void Form3::FillVoiceList(const QString& name) {
    // Blocking signals while the combo is cleared and refilled keeps cboVoiceName_Click from
    // firing on each intermediate index.
    const QSignalBlocker block(cboVoiceName);
    cboVoiceName->clear();
    // Menu actions beyond slot 0 are deleted. Deleting a QAction also removes it from its menu.
    while (mnVoice.size() > 1) {
        delete mnVoice.back();
        mnVoice.pop_back();
    }
    VoiceFolders.Fill(VoiceBanks::VoiceList());
    for (int i = 0; i < VoiceFolders.Names.size(); ++i) {
        const QString& voice = VoiceFolders.Names[i];
        cboVoiceName->addItem(voice);
        // New actions are created only past the existing slots. For example, with three voices the
        // placeholder becomes voice 0, and actions are created for voices 1 and 2.
        if (i >= int(mnVoice.size())) {
            QAction* item = mnGen->addAction(voice);
            item->setCheckable(true);
            // The index is captured by value, so each action selects its own row.
            connect(item, &QAction::triggered, this, [this, i] { mnVoice_Click(i); });
            mnVoice.push_back(item);
        }
        mnVoice[i]->setText(voice);
        mnVoice[i]->setEnabled(true);
        // Only the item whose text equals name is checked. The others are unchecked.
        mnVoice[i]->setChecked(voice == name);
    }
}

void Form3::SelectVoiceFolder(const QString& folder, const QString& name) {
    // The returned index can point past the combo's last item. In that case the matching name is
    // appended, with signals blocked.
    const int index = VoiceFolders.Select(folder, name);
    if (index >= cboVoiceName->count()) {
        const QSignalBlocker block(cboVoiceName);
        cboVoiceName->addItem(VoiceFolders.Names[index]);
    }
    txtOtoFolder->setText(folder);
    // setCurrentIndex emits nothing when the index is unchanged. The explicit call below makes the
    // folder and the menu mark follow the index in every case. That call replaces the folder text
    // with VoiceFolders.Folders[index] when the index is within range.
    cboVoiceName->setCurrentIndex(index);
    cboVoiceName_Click();
}

void Form3::cboVoiceName_Click() {
    const int index = cboVoiceName->currentIndex();
    // The index is -1 when the combo is empty. An index with no folder leaves the text as it was.
    if (index >= 0 && index < VoiceFolders.Folders.size()) txtOtoFolder->setText(VoiceFolders.Folders[index]);
    MarkVoiceItem(index);
}

void Form3::MarkVoiceItem(int index) {
    // This leaves at most one item checked, and none when index is -1 or out of range.
    for (int i = 0; i < int(mnVoice.size()); ++i) mnVoice[i]->setChecked(i == index);
}

void Form3::mnVoice_Click(int Index) {
    // Triggering a checkable action toggles it, so clicking an already checked voice would uncheck
    // it. Re-marking here restores the check even when the index did not change and no signal
    // fires.
    cboVoiceName->setCurrentIndex(Index);
    MarkVoiceItem(Index);
}

void Form3::UpdateDeleteCacheButton() {
    // The button is enabled only while the cache folder holds renders that can be deleted.
    cmdDeleteCache->setEnabled(ProjectSettings::HasCachedRenders(CacheFolder));
}

void Form3::cmdDeleteCache_Click() {
    TrapErrors([&] {
        // The two messages are independent, so a partial deletion shows both. Afterwards the
        // button is disabled even if some files failed or an error was trapped.
        const ProjectSettings::CacheDeletion result = ProjectSettings::DeleteCacheFiles(CacheFolder);
        if (result.deleted > 0)
            Prompts::Current().MsgBox(QStringLiteral("WAV作成時の中間ファイルを全て削除しました。"),
                                      MsgBoxStyle::OkOnly, QString());
        if (result.failed > 0)
            Prompts::Current().MsgBox(
                QStringLiteral("削除できなかった中間ファイルが%1個あります。").arg(result.failed),
                MsgBoxStyle::Exclamation, QString());
    });
    cmdDeleteCache->setEnabled(false);
}

void Form3::cmdBrowsOtoDir_Click() {
    SkipErrors([&] {
        QString folder = txtOtoFolder->text();
        // A separator is appended so that the dummy file name below lands inside the folder. For
        // example, "voice\bank" becomes "voice\bank\あ.wav".
        if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('\\')) && !folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('\\');
        FileDialogRequest request;
        request.DialogTitle = QString();
        request.Filter = QStringLiteral("音源ファイル(*.wav;*.aiff)|*.wav;*.aiff|全てのファイル(*.*)|*.*");
        request.Flags = FileDialogFlags::HideReadOnly | FileDialogFlags::NoChangeDir;
        // In this system's separators, so the dialog opens in the folder with the name below it.
        request.FileName = Fs::Native(folder + QStringLiteral("あ.wav"));
        const std::optional<QString> chosen = Prompts::Current().FileDialog(request);
        // Cancelling the file dialog changes nothing.
        if (!chosen) return;
        QString chosenFolder = ProjectSettings::ChosenFolder(*chosen);
        QString name, image, sample, author, web, other;
        // Only the name read from the bank's character.txt is used; it labels the combo entry when
        // the folder is new. The other values are discarded.
        VoiceBanks::ReadCharacterTxt(chosenFolder, name, image, sample, author, web, other);
        SelectVoiceFolder(chosenFolder, name);
    });
}

void Form3::BrowseTool(QLineEdit* box) {
    SkipErrors([&] {
        // A cancelled picker leaves the box unchanged.
        if (const std::optional<QString> chosen = ProjectSettings::AskToolPath()) box->setText(*chosen);
    });
}

void Form3::cmdBrowsTool1_Click() { BrowseTool(txtTool1Path); }
void Form3::cmdBrowsTool2_Click() { BrowseTool(txtTool2Path); }

void Form3::cmdDefault_Click() {
    // Only the two tool paths are reset, to the application-wide values. Flags and voice stay as
    // they are.
    txtTool1Path->setText(GlobalSettings::App().Tool1Path);
    txtTool2Path->setText(GlobalSettings::App().Tool2Path);
}

void Form3::cmdInfo_Click() {
    TrapErrors([&] {
        QString folder = txtOtoFolder->text();
        QString name;
        // Local copies are passed because the call takes non-const references. Whatever it writes
        // back is dropped.
        DialogServices::ShowVoiceProperty(folder, name, false, this);
    });
}

void Form3::mnSetDefault_Click() {
    // Nothing is stored when no voice is selected.
    if (cboVoiceName->currentIndex() >= 0) GlobalSettings::App().DefaultVoice = cboVoiceName->currentText();
}

void Form3::mnVOpen_Click() {
    TrapErrors([&] {
        // An empty VoiceRoot falls back to the voice subfolder of the program folder.
        const QString root = GlobalSettings::App().VoiceRoot.isEmpty()
                                 ? AppPaths::ProgramFolder() + QStringLiteral("\\voice")
                                 : GlobalSettings::App().VoiceRoot;
        // Only a folder is handed to the desktop, never a program or a document.
        if (!Fs::IsDir(root)) {
            Prompts::Current().MsgBox(QStringLiteral("voiceフォルダが見つかりません。\n") + Fs::Native(root),
                                      MsgBoxStyle::Exclamation, QString());
            return;
        }
        DialogServices::OpenFolder(root);
    });
}

void Form3::mnSetting_Click() {
    TrapErrors([&] {
        qint16 tab = 2;
        // Tab 2 is requested. Nothing is refreshed if the options dialog was not confirmed.
        if (!frmOptions::ShowDialog(tab, this)) return;
        const QString current = cboVoiceName->currentText();
        const QString folder = txtOtoFolder->text();
        // The list is rebuilt, then the previous selection is restored by name, with signals
        // blocked so the remembered folder is not replaced by the list's folder. If the name is
        // gone, index -1 leaves the combo blank while the folder text stays.
        FillVoiceList(current);
        const int index = cboVoiceName->findText(current);
        const QSignalBlocker block(cboVoiceName);
        cboVoiceName->setCurrentIndex(index);
        txtOtoFolder->setText(folder);
    });
}

void Form3::cmdOK_Click() {
    // ShowDialog reads Confirmed, not the exec result.
    Confirmed = true;
    accept();
}

void Form3::cmdCancel_Click() {
    Confirmed = false;
    reject();
}

bool Form3::ShowDialog(QString& ProjectName, QString& OutFileName, QString& otoFolder, QString& otoName,
                       QString& tool1Path, QString& tool2Path, QString& CacheDir, QString& flags,
                       QWidget* owner) {
    // The form lives on the stack, so it is destroyed when this call returns.
    Form3 form(owner);
    form.Form_Load(ProjectName, OutFileName, otoFolder, tool1Path, tool2Path, CacheDir, flags);
    ModalDialogs::Exec(form);
    // Closing through the title bar also lands here, because Form_Load cleared Confirmed. None of
    // the references are touched.
    if (!form.Confirmed) return false;
    ProjectName = form.txtProjectName->text();
    OutFileName = ProjectSettings::OutputName(form.txtOutputWavName->text());
    otoName = ProjectSettings::OtoName(form.cboVoiceName->currentText());
    const QString newFlags = ProjectSettings::FilterFlags(form.txtFlags->text());
    // The references still hold the old folder, flags and resampler path at this point. That is
    // why the staleness check must run before they are overwritten below.
    if (ProjectSettings::CacheIsStale(otoFolder, form.txtOtoFolder->text(), flags, newFlags, tool2Path,
                                      form.txtTool2Path->text()))
        ProjectSettings::DeleteCacheFiles(form.CacheFolder);
    otoFolder = form.txtOtoFolder->text();
    tool1Path = form.txtTool1Path->text();
    tool2Path = form.txtTool2Path->text();
    flags = newFlags;
    // An unread readme in the chosen bank opens its profile window. Only RuntimeError is swallowed
    // here.
    if (ReadmeMarker::IsReadmeUnread(otoFolder)) {
        QString folder = otoFolder;
        QString name;
        // The settings are already taken; a profile window that cannot open must not undo them.
        try {
            DialogServices::ShowVoiceProperty(folder, name, false, &form);
        } catch (const RuntimeError&) {
        }
    }
    return true;
}
