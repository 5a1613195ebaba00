// The voice set manager window: the oto.ini entries of one bank, their commands and table tools.
#include "frmVoicesetManager.h"

#include <QAction>
#include <QEvent>
#include <QFont>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>

#include "Conventions.h"
#include "ErrorTrap.h"
#include "FileBrowser.h"
#include "FileNames.h"
#include "FreqGenPlan.h"
#include "Fs.h"
#include "GlobalSettings.h"
#include "ModalDialogs.h"
#include "Module1.h"
#include "OtoEstimator.h"
#include "Prompts.h"
#include "RenderCache.h"
#include "RuntimeError.h"
#include "SampleFiles.h"
#include "SamplePlayer.h"
#include "Twips.h"
#include "frmEditFreqList.h"
#include "frmFreqGen.h"
#include "frmOtoEdit.h"
#include "modFileMap.h"
#include "modResource.h"

namespace {

// Wraps a UTF-16 literal in a QString, so the Japanese captions below keep their characters
// without depending on the source encoding.
QString Text(const char16_t* text) { return QString::fromUtf16(text); }

// Caption passed to TrapErrors by most commands here; mnReloadEntry_Click and mnOpenFolder_Click
// pass kUnexpectedError instead.
const QString kManagerError = Text(u"予期しないエラー");
const QString kUnexpectedError = Text(u"予期せぬエラー");
// Filter pairs are separated by '|' (label, pattern, label, pattern); SettingsRequest uses it with
// FilterIndex 1, so the *.ini pair is offered first.
const QString kSettingsFilter = Text(u"設定ファイル(*.ini)|*.ini|全てのファイル(*.*)|*.*");

// Every confirmation and warning in this window goes through the current Prompts object; the
// returned answer is compared with MsgBoxAnswer values.
int Ask(const QString& prompt, int style) { return Prompts::Current().MsgBox(prompt, style, {}); }

// Positions and sizes are in twips and are converted by Twips::Move; a label with no size given is
// 960 by 255.
QLabel* NewLabel(QWidget* parent, const char* name, const QString& caption, double left, double top,
                 double width = 960, double height = 255) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    Twips::Move(*label, left, top, width, height);
    return label;
}

// Boxes are always 270 twips high; a box for a number is right-aligned to match the numeric list
// columns.
QLineEdit* NewBox(QWidget* parent, const char* name, double left, double top, double width, bool number) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    Twips::Move(*box, left, top, width, 270);
    if (number) box->setAlignment(Qt::AlignRight);
    return box;
}

// Buttons are 315 twips high and take a left, top and width in twips.
QPushButton* NewButton(QWidget* parent, const char* name, const QString& caption, double left, double top,
                       double width) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    // Without this a focused button could also act on Enter; cmdOK is the only button made default
    // in BuildControls.
    button->setAutoDefault(false);
    Twips::Move(*button, left, top, width, 315);
    return button;
}

// The action gets an object name in the same way the widgets get theirs, and is returned so the
// caller can keep it in a member.
QAction* NewItem(QMenu* menu, const char* name, const QString& caption) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

}  // namespace

// A fixed-size dialog with a title bar and a close button only; it is built and shown by
// ShowDialog.
frmVoicesetManager::frmVoicesetManager()
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("frmVoicesetManager"));
    setWindowTitle(Text(u"原音設定"));
    // The popup is a replaceable member, so ListView1_MouseUp shows the edit menu through it
    // instead of calling QMenu directly.
    PopupMenu = [](QMenu& menu, QPoint at) { menu.popup(at); };
    // The order matters: BuildControls reads the menu bar's height, and ConnectHandlers needs
    // every widget and action to exist already.
    BuildMenus();
    BuildControls();
    ConnectHandlers();
}

// The captions carry '&' mnemonics. The edit menu doubles as the list's right-click menu.
void frmVoicesetManager::BuildMenus() {
    MenuBar = new QMenuBar(this);
    mnFile = MenuBar->addMenu(Text(u"ファイル(&F)"));
    mnOpen = NewItem(mnFile, "mnOpen", Text(u"設定を開く(&O)..."));
    mnSaveAs = NewItem(mnFile, "mnSaveAs", Text(u"別名で保存(&A)..."));
    mnFile->addSeparator();
    mnReload = NewItem(mnFile, "mnReload", Text(u"リロード(&R)"));
    mnOpenFolder = NewItem(mnFile, "mnOpenFolder", Text(u"フォルダを開く(&O)"));
    mnFile->addSeparator();
    mnOpenOther = NewItem(mnFile, "mnOpenOther", Text(u"別の音源を開く(&L)..."));
    mnFile->addSeparator();
    mnQuit = NewItem(mnFile, "mnQuit", Text(u"保存して終了(&Q)"));

    // The edit menu is kept as mnSettei because ListView1_MouseUp pops it up at the cursor.
    mnSettei = MenuBar->addMenu(Text(u"編集(&E)"));
    mnSettei->setObjectName(QStringLiteral("mnSettei"));
    mnEdit = NewItem(mnSettei, "mnEdit", Text(u"エディタで値を編集(&E)..."));
    mnSettei->addSeparator();
    mnClear = NewItem(mnSettei, "mnClear", Text(u"クリア(&C)"));
    mnSettei->addSeparator();
    mnDup = NewItem(mnSettei, "mnDup", Text(u"複製(&P)"));
    mnDel = NewItem(mnSettei, "mnDel", Text(u"削除(&D)"));
    mnSettei->addSeparator();
    mnEditFreq = NewItem(mnSettei, "mnEditFreq", Text(u"周波数表の編集(&F)..."));
    mnInitFreq = NewItem(mnSettei, "mnInitFreq", Text(u"周波数表の初期化(&I)"));
    mnSettei->addSeparator();
    // Checkable: its check state is the single source MultiSelect() reads to tell single from
    // multiple selection.
    mnMultiSelect = NewItem(mnSettei, "mnMultiSelect", Text(u"複数選択(&M)"));
    mnMultiSelect->setCheckable(true);
    mnSelectAll = NewItem(mnSettei, "mnSelectAll", Text(u"全部選択(&A)"));
    // Ctrl+A is also caught by eventFilter on the list, where ListView1_KeyDown selects all only
    // in multi-select mode.
    mnSelectAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    // Hidden until SetMultiSelect turns multi-select on.
    mnSelectAll->setVisible(false);

    mnTool = MenuBar->addMenu(Text(u"ツール(&T)"));
    mnReloadEntry = NewItem(mnTool, "mnReloadEntry", Text(u"選択をリロード(&R)"));
}

// All geometry here is in twips. The client area sits under the menu bar, and the window is fixed
// at 10260 by 5565 twips plus the menu height.
void frmVoicesetManager::BuildControls() {
    // Measured in pixels and converted back to twips so the client area starts exactly where the
    // menu bar ends.
    const int menuHeight = MenuBar->sizeHint().height();
    Client = new QWidget(this);
    Client->setObjectName(QStringLiteral("Client"));
    Twips::Move(*Client, 0, Twips::FromPixels(menuHeight), 10260, 5565);
    MenuBar->setGeometry(0, 0, Twips::ToPixels(10260), menuHeight);
    // The window size is fixed, so the control layout below never has to reflow.
    setFixedSize(Twips::ToPixels(10260), Twips::ToPixels(5565) + menuHeight);

    // Applied at the end of BuildControls to every direct label and line edit of Client.
    QFont gothic(QStringLiteral("ＭＳ ゴシック"), 9);
    txtOtoPath = NewBox(Client, "txtOtoPath", 60, 60, 6735, false);
    txtOtoPath->setFrame(false);
    txtOtoPath->setReadOnly(true);
    txtOtoPath->setStyleSheet(QStringLiteral("background: palette(window);"));

    ListView1 = new QTreeWidget(Client);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    Twips::Move(*ListView1, 60, 420, 6735, 4635);
    // Column order follows the OtoListEntry indices, which FillList, UpdateRow and ShowRowValues
    // use to read row.columns.
    ListView1->setColumnCount(OtoListEntry::ColumnCount);
    ListView1->setHeaderLabels({Text(u"名前"), Text(u"エイリアス"), Text(u"オフセット"), Text(u"子音部"),
                                Text(u"ブランク"), Text(u"先行発声"), Text(u"オーバーラップ"),
                                QStringLiteral("frq"), QString()});
    // Indexed by column up to OtoListEntry::ColumnCount, so this array needs an entry for every
    // column.
    const int widths[] = {1440, 720, 720, 720, 720, 720, 720, 480, 45};
    // A header is never cut: a column is at least as wide as its caption needs.
    for (int c = 0; c < OtoListEntry::ColumnCount; ++c)
        ListView1->setColumnWidth(
            c, std::max(Twips::ToPixels(widths[c]),
                        c == OtoListEntry::SortKey ? 0 : ListView1->header()->sectionSizeHint(c)));
    // The columns from Alias through Overlap share right alignment; FillList applies the same
    // alignment to every item.
    for (int c = OtoListEntry::Alias; c <= OtoListEntry::Overlap; ++c)
        ListView1->headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    ListView1->setRootIsDecorated(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setAllColumnsShowFocus(true);
    ListView1->setSortingEnabled(false);
    ListView1->header()->setSectionsClickable(true);
    ListView1->header()->setSectionsMovable(false);
    // Starts in single selection; SetMultiSelect switches to ExtendedSelection when the
    // multi-select menu item is checked.
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);

    Label2 = NewLabel(Client, "Label2", Text(u"名前"), 7080, 300);
    txtName = NewBox(Client, "txtName", 8040, 240, 1755, false);
    txtName->setReadOnly(true);
    txtName->setStyleSheet(QStringLiteral("background: palette(button);"));
    Label3 = NewLabel(Client, "Label3", Text(u"エイリアス"), 7080, 660);
    txtAlias = NewBox(Client, "txtAlias", 8040, 600, 1755, false);
    // Describes one numeric row: a caption label, a box stored through the member pointer, and a
    // millisecond unit label, all at the same top.
    struct NumberRow {
        const char* label;
        const char16_t* caption;
        QLineEdit** box;
        const char* boxName;
        const char* unit;
        double top;
    };
    // The box members are filled through &txtOffset and the others, so after this loop each
    // numeric box member points at its widget.
    const NumberRow rows[] = {
        {"Label4", u"オフセット", &txtOffset, "txtOffset", "Label5", 960},
        {"Label6", u"子音部", &txtFixedLen, "txtFixedLen", "Label7", 1320},
        {"Label9", u"ブランク", &txtEndBlank, "txtEndBlank", "Label8", 1680},
        {"Label14", u"先行発声", &txtOffset2, "txtOffset2", "Label15", 2040},
        {"Label17", u"ｵｰﾊﾞｰﾗｯﾌﾟ", &txtOverlap, "txtOverlap", "Label16", 2400},
    };
    // The captions are offset 60 twips down so their text lines up with the 270-twip box. Labels
    // keeps the labels that have no member of their own.
    for (const NumberRow& r : rows) {
        Labels.push_back(NewLabel(Client, r.label, Text(r.caption), 7080, r.top + 60));
        *r.box = NewBox(Client, r.boxName, 8040, r.top, 735, true);
        Labels.push_back(NewLabel(Client, r.unit, Text(u"ミリ秒"), 8820, r.top + 60, 600));
    }
    // Button row under the numeric boxes: cmdSet, cmdClear and cmdCopy side by side, then the wide
    // editor button next to delete.
    cmdSet = NewButton(Client, "cmdSet", Text(u"セット"), 7140, 2820, 915);
    cmdClear = NewButton(Client, "cmdClear", Text(u"クリア"), 8160, 2820, 915);
    cmdCopy = NewButton(Client, "cmdCopy", Text(u"複製"), 9180, 2820, 915);
    cmdEditGUI = NewButton(Client, "cmdEditGUI", Text(u"エディタを起動"), 7140, 3240, 1935);
    cmdDel = NewButton(Client, "cmdDel", Text(u"削除"), 9180, 3240, 915);
    // Explanatory notes in a 3060-twip-wide column; the taller ones are 420 twips so their wrapped
    // second line fits.
    const struct {
        const char* name;
        const char16_t* caption;
        double left, top, height;
    } notes[] = {
        {"Label1", u"設定は原音側に保存されます", 7140, 3660, 255},
        {"Label10", u"「エイリアス」はファイル名を読み替えます。(\"sa.wav\"→\"さ\"等）", 7140, 3900, 420},
        {"Label11", u"「オフセット」は原音ファイルの頭の無音部分を読み飛ばす設定です。", 7140, 4320, 420},
        {"Label12", u"「子音部」には頭の伸縮させない部分の長さを指定します。", 7140, 4740, 420},
        {"Label13", u"「ブランク」は終りの空白部分です。", 7080, 5160, 255},
    };
    for (const auto& n : notes) {
        QLabel* label = NewLabel(Client, n.name, Text(n.caption), n.left, n.top, 3060, n.height);
        label->setWordWrap(true);
        Labels.push_back(label);
    }
    cmdFreqList = NewButton(Client, "cmdFreqList", Text(u"周波数表の編集"), 60, 5160, 1575);
    cmdFreqList->setEnabled(false);
    // A small label holding only a full-width space; it has no visible text, and its double-click
    // (Label18_DblClick) opens frmFreqGen for the whole bank.
    Label18 = NewLabel(Client, "Label18", Text(u"　"), 1620, 5160, 135, 315);
    cmdDeleteFreqList = NewButton(Client, "cmdDeleteFreqList", Text(u"周波数表を初期化"), 1740, 5160, 1575);
    cmdOK = NewButton(Client, "cmdOK", QStringLiteral("OK"), 4440, 5160, 1155);
    cmdOK->setDefault(true);
    cmdClose = NewButton(Client, "cmdClose", Text(u"キャンセル"), 5700, 5160, 1155);

    // Only direct children of Client are visited, and only labels and line edits get the
    // fixed-width font; buttons and the list keep the default font.
    for (QWidget* w : Client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (qobject_cast<QLabel*>(w) || qobject_cast<QLineEdit*>(w)) w->setFont(gothic);
}

// Buttons and menu items that do the same thing share one handler, for example mnDup and cmdCopy
// both run cmdCopy_Click.
void frmVoicesetManager::ConnectHandlers() {
    // Adapts any signal to a parameterless member handler, dropping whatever arguments the signal
    // carries, such as the checked flag of QAction::triggered.
    const auto on = [this](auto* sender, auto signal, void (frmVoicesetManager::*handler)()) {
        connect(sender, signal, this, [this, handler] { (this->*handler)(); });
    };
    on(cmdSet, &QPushButton::clicked, &frmVoicesetManager::cmdSet_Click);
    on(cmdClear, &QPushButton::clicked, &frmVoicesetManager::cmdClear_Click);
    on(cmdCopy, &QPushButton::clicked, &frmVoicesetManager::cmdCopy_Click);
    on(cmdDel, &QPushButton::clicked, &frmVoicesetManager::cmdDel_Click);
    on(cmdEditGUI, &QPushButton::clicked, &frmVoicesetManager::cmdEditGUI_Click);
    on(cmdOK, &QPushButton::clicked, &frmVoicesetManager::cmdOK_Click);
    on(cmdClose, &QPushButton::clicked, &frmVoicesetManager::cmdClose_Click);
    on(cmdFreqList, &QPushButton::clicked, &frmVoicesetManager::cmdFreqList_Click);
    on(cmdDeleteFreqList, &QPushButton::clicked, &frmVoicesetManager::cmdDeleteFreqList_Click);
    on(mnOpen, &QAction::triggered, &frmVoicesetManager::mnOpen_Click);
    on(mnSaveAs, &QAction::triggered, &frmVoicesetManager::mnSaveAs_Click);
    on(mnReload, &QAction::triggered, &frmVoicesetManager::mnReload_Click);
    on(mnOpenFolder, &QAction::triggered, &frmVoicesetManager::mnOpenFolder_Click);
    on(mnOpenOther, &QAction::triggered, &frmVoicesetManager::mnOpenOther_Click);
    on(mnQuit, &QAction::triggered, &frmVoicesetManager::cmdOK_Click);
    on(mnEdit, &QAction::triggered, &frmVoicesetManager::cmdEditGUI_Click);
    on(mnClear, &QAction::triggered, &frmVoicesetManager::cmdClear_Click);
    on(mnDup, &QAction::triggered, &frmVoicesetManager::cmdCopy_Click);
    on(mnDel, &QAction::triggered, &frmVoicesetManager::cmdDel_Click);
    on(mnEditFreq, &QAction::triggered, &frmVoicesetManager::cmdFreqList_Click);
    on(mnInitFreq, &QAction::triggered, &frmVoicesetManager::cmdDeleteFreqList_Click);
    on(mnMultiSelect, &QAction::triggered, &frmVoicesetManager::mnMultiSelect_Click);
    on(mnSelectAll, &QAction::triggered, &frmVoicesetManager::mnSelectAll_Click);
    on(mnReloadEntry, &QAction::triggered, &frmVoicesetManager::mnReloadEntry_Click);
    // A single click refreshes the boxes; keyboard moves are handled by ListView1_KeyUp through
    // the event filter.
    connect(ListView1, &QTreeWidget::itemClicked, this, [this] { ListView1_Click(); });
    connect(ListView1->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { ListView1_ColumnClick(column); });
    // The list itself gets key events, while its viewport gets the mouse events; the labels, alias
    // box and client area are watched only for double-clicks.
    ListView1->installEventFilter(this);
    ListView1->viewport()->installEventFilter(this);
    Label3->installEventFilter(this);
    Label18->installEventFilter(this);
    txtAlias->installEventFilter(this);
    Client->installEventFilter(this);
}

// Double-clicks on the watched widgets are consumed and sent to their handlers. Right mouse
// buttons on the list viewport are consumed, and so are Ctrl+A presses on the list.
bool frmVoicesetManager::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonDblClick) {
        // The comma operator runs the handler and then returns true, so the event is not passed
        // on.
        if (watched == Client) return Form_DblClick(), true;
        if (watched == Label3) return Label3_DblClick(), true;
        if (watched == Label18) return Label18_DblClick(), true;
        if (watched == txtAlias) return txtAlias_DblClick(), true;
        if (watched == ListView1->viewport()) return ListView1_DblClick(), true;
    }
    // The cast to QMouseEvent is only read after the type has been checked to be a press or a
    // release.
    if (watched == ListView1->viewport()) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A right press leaves the selection as it is; its release names the row the menu acts on.
        if (type == QEvent::MouseButtonPress && mouse->button() == Qt::RightButton) return true;
        if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::RightButton) {
            ListView1_MouseUp(Qt::RightButton, mouse->position().toPoint());
            return true;
        }
    }
    // Arrow key releases are not consumed, so the view moves the selection first and the boxes are
    // refreshed after the move.
    if (watched == ListView1) {
        if (type == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Only Ctrl with no other modifier matches; 65 is the key code ListView1_KeyDown tests
            // for.
            if (key->key() == Qt::Key_A && key->modifiers() == Qt::ControlModifier) {
                ListView1_KeyDown(65, key->modifiers());
                return true;
            }
        } else if (type == QEvent::KeyRelease) {
            auto* key = static_cast<QKeyEvent*>(event);
            // 38 and 40 are the up and down codes ListView1_KeyUp tests for.
            if (key->key() == Qt::Key_Up) ListView1_KeyUp(38);
            if (key->key() == Qt::Key_Down) ListView1_KeyUp(40);
        }
    }
    // Every event that was not consumed above goes on to the base class.
    return QDialog::eventFilter(watched, event);
}

// ---- Opening ----

bool frmVoicesetManager::ShowDialog(const QString& otoFolder, const QString& Target, const QString& Target2,
                                    const QString& CacheDir, const QString& tool2Path,
                                    bool noFolderMatching) {
    // The form lives on the stack for the whole modal run; its fields are set before Form_Load,
    // which reads them.
    frmVoicesetManager form;
    VoicesetModel& m = form.Model;
    m.BankFolder = otoFolder;
    // Both entry names are trimmed because Form_Load looks them up as keys with FindOtoEntry.
    m.Target = Conventions::Trim(Target);
    m.Target2 = Conventions::Trim(Target2);
    m.CacheDir = CacheDir;
    m.tool2Path = tool2Path;
    m.noFolderMatching = noFolderMatching;
    // The regeneration answer counter starts from zero on every open.
    m.RegenAnswerCount = 0;
    form.OkFlag = false;
    // Form_Load runs before the dialog is shown, so the list is filled and an entry already
    // selected when it appears.
    form.Form_Load();
    // Blocks until cmdOK_Click accepts or cmdClose_Click rejects.
    ModalDialogs::Exec(form);
    form.hide();
    // True only when cmdOK_Click wrote the oto file without an error and accepted the dialog.
    return form.OkFlag;
}

// Any error while loading is reported with kManagerError and leaves the window open with whatever
// was filled so far.
void frmVoicesetManager::Form_Load() {
    TrapErrors(
        [this] {
            modResource::LoadMenuTexts(this);
            txtOtoPath->setText(Model.BankFolder);
            // With noFolderMatching set, the list comes only from oto entries; otherwise the model
            // scans the voice folder.
            if (Model.noFolderMatching)
                Model.FillFromOtoEntries();
            else
                Model.ScanVoiceFolder();
            FillList();
            // Target2 is preferred; Target is only tried when Target2 names no entry. If neither
            // matches, nothing is selected and ShowParams leaves the boxes empty.
            if (!SelectOtoEntry(Model.Target2)) SelectOtoEntry(Model.Target);
            ShowParams();
            WarnNotCp932();
        },
        kManagerError);
}

// Silent when every file read as CP932; otherwise one warning lists the files in
// Model.NotCp932Files.
void frmVoicesetManager::WarnNotCp932() {
    if (Model.NotCp932Files.isEmpty()) return;
    Ask(KeptBytes::Warning(Model.NotCp932Files), MsgBoxStyle::OkOnly | MsgBoxStyle::Exclamation);
}

// ---- The list ----

QTreeWidgetItem* frmVoicesetManager::Item(int row) const { return ListView1->topLevelItem(row); }

// Rebuilds every item from Model.List. The selection is lost, so callers that need one call
// SelectRow afterwards.
void frmVoicesetManager::FillList() {
    // Painting is suspended while items are cleared and added in one batch, and switched back on
    // at the end.
    ListView1->setUpdatesEnabled(false);
    ListView1->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(Model.List.Count());
    for (const OtoListEntry& row : Model.List.Rows()) {
        auto* item = new QTreeWidgetItem(QStringList(row.columns.begin(), row.columns.end()));
        for (int c = OtoListEntry::Alias; c <= OtoListEntry::Overlap; ++c)
            item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        items.append(item);
    }
    ListView1->addTopLevelItems(items);
    ListView1->setUpdatesEnabled(true);
}

// Copies every column of the model row into the existing item; an index with no item does nothing.
void frmVoicesetManager::UpdateRow(int row) {
    QTreeWidgetItem* item = Item(row);
    if (!item) return;
    const OtoListEntry& entry = Model.List.Row(row);
    for (int c = 0; c < OtoListEntry::ColumnCount; ++c) item->setText(c, entry.columns[c]);
}

// The check state of the menu item is the mode flag.
bool frmVoicesetManager::MultiSelect() const { return mnMultiSelect->isChecked(); }

// The current item wins when it is selected. Otherwise the lowest selected row is used, or -1 when
// nothing is selected.
int frmVoicesetManager::SelectedRow() const {
    QTreeWidgetItem* current = ListView1->currentItem();
    if (current && current->isSelected()) return ListView1->indexOfTopLevelItem(current);
    const QList<int> rows = SelectedRows();
    return rows.isEmpty() ? -1 : rows.first();
}

// Sorted ascending, so with selected rows 5 and 2 the result is {2, 5}. cmdDel_Click relies on
// that order when it deletes from the end.
QList<int> frmVoicesetManager::SelectedRows() const {
    QList<int> rows;
    for (QTreeWidgetItem* item : ListView1->selectedItems())
        rows.append(ListView1->indexOfTopLevelItem(item));
    std::sort(rows.begin(), rows.end());
    return rows;
}

// In single mode the old selection is cleared first. In multi mode the row is added to the
// selection.
void frmVoicesetManager::SelectRow(int row) {
    QTreeWidgetItem* item = Item(row);
    if (!item) return;
    if (!MultiSelect()) ListView1->clearSelection();
    ListView1->setCurrentItem(item);
    item->setSelected(true);
    ListView1->scrollToItem(item);
}

// Returns false, changing nothing, when the key matches no entry.
bool frmVoicesetManager::SelectOtoEntry(const QString& key) {
    const int row = Model.FindOtoEntry(key);
    if (row < 0) return false;
    SelectRow(row);
    return true;
}

// The selected row is read before the mode changes. Because the check state is set before
// SelectRow runs, SelectRow sees single mode and clears the rest, leaving only that row selected.
void frmVoicesetManager::SetMultiSelect(bool on) {
    const int selected = SelectedRow();
    mnMultiSelect->setChecked(on);
    mnSelectAll->setVisible(on);
    ListView1->setSelectionMode(on ? QAbstractItemView::ExtendedSelection
                                   : QAbstractItemView::SingleSelection);
    if (!on && selected >= 0) SelectRow(selected);
}

// In multi mode only the selected rows are used; in single mode every row is used, e.g. with 3
// rows the result is {0, 1, 2}.
QList<int> frmVoicesetManager::AllOrSelectedRows() const {
    if (MultiSelect()) return SelectedRows();
    QList<int> rows;
    for (int i = 0; i < Model.List.Count(); ++i) rows.append(i);
    return rows;
}

// Resolves the row a command acts on. ListView1_MouseUp can set CurrentEntryKey to a right-clicked
// row without changing the selection, and then that row is used.
int frmVoicesetManager::CurrentRow() {
    const int selected = SelectedRow();
    if (selected < 0) return -1;
    // The common case: the selected row is the one whose values are in the boxes.
    if (Model.List.Row(selected).key == Model.CurrentEntryKey) return selected;
    // A key that is missing from the list throws ErrInvalidCall, which the command's TrapErrors
    // then reports.
    const int row = Model.List.Find(Model.CurrentEntryKey);
    if (row < 0)
        throw RuntimeError(ErrInvalidCall, Text(u"エントリが見つかりません: ") + Model.CurrentEntryKey);
    return row;
}

// Only the text boxes are filled from the row; the model is not touched.
void frmVoicesetManager::ShowRowValues(int row) {
    const auto& c = Model.List.Row(row).columns;
    txtName->setText(c[OtoListEntry::Name]);
    txtAlias->setText(c[OtoListEntry::Alias]);
    txtOffset->setText(c[OtoListEntry::Offset]);
    txtFixedLen->setText(c[OtoListEntry::Consonant]);
    txtEndBlank->setText(c[OtoListEntry::Blank]);
    txtOffset2->setText(c[OtoListEntry::Pre]);
    txtOverlap->setText(c[OtoListEntry::Overlap]);
}

// The name box is left as it is, since the name is read-only and is not cleared with the values.
void frmVoicesetManager::ClearValueBoxes() {
    for (QLineEdit* box : {txtAlias, txtOffset, txtFixedLen, txtEndBlank, txtOffset2, txtOverlap})
        box->clear();
}

// With no selection the boxes keep their last values. Otherwise the selected row becomes the
// current entry, which CurrentRow compares against.
void frmVoicesetManager::ShowParams() {
    const int row = SelectedRow();
    if (row < 0) return;
    Model.CurrentEntryKey = Model.List.Row(row).key;
    ShowRowValues(row);
    // The frequency table editor is only offered when the row's table exists.
    cmdFreqList->setEnabled(Model.FrqTableExists(row));
}

// ---- Entry commands ----

void frmVoicesetManager::cmdSet_Click() {
    // Writes the boxes into the current row. Multi-select is turned off first so the command acts
    // on one row only.
    TrapErrors(
        [this] {
            // The offset text is passed through Val and DoubleText so it is stored as a number; an
            // empty box is kept empty.
            if (!txtOffset->text().isEmpty())
                txtOffset->setText(Conventions::DoubleText(Conventions::Val(txtOffset->text())));
            SetMultiSelect(false);
            const int row = CurrentRow();
            if (row < 0) return;
            SelectRow(row);
            // Values are taken as text from the boxes, in the list's column order.
            Model.SetValues(row, txtAlias->text(), txtOffset->text(), txtFixedLen->text(),
                            txtEndBlank->text(), txtOffset2->text(), txtOverlap->text());
            UpdateRow(row);
            // The changed sample's render cache is removed so it is rendered again with the new
            // values.
            RenderCache::DeleteSampleCache(Model.CacheDir,
                                           VoicesetModel::WithoutSampleExtension(Model.List.Row(row).name()));
            Model.RegenAnswerCount = 0;
        },
        kManagerError);
}

void frmVoicesetManager::cmdClear_Click() {
    TrapErrors(
        [this] {
            // In single mode the current row is cleared without asking; in multi mode clearing all
            // selected rows needs confirmation.
            if (!MultiSelect()) {
                const int row = CurrentRow();
                if (row >= 0) {
                    SelectRow(row);
                    Model.ClearValues(row);
                    UpdateRow(row);
                    ClearValueBoxes();
                }
            } else if (Ask(Text(u"選択したエントリを全てクリアします"), MsgBoxStyle::OkCancel) ==
                       MsgBoxAnswer::Ok) {
                for (int row : SelectedRows()) {
                    Model.ClearValues(row);
                    UpdateRow(row);
                }
                // The boxes are emptied after the rows, whatever row they were showing.
                ClearValueBoxes();
            }
            Model.RegenAnswerCount = 0;
        },
        kManagerError);
}

void frmVoicesetManager::cmdCopy_Click() {
    TrapErrors(
        [this] {
            // The counter is reset before the early return, so even a copy with nothing selected
            // counts as another command.
            Model.RegenAnswerCount = 0;
            const int row = CurrentRow();
            if (row < 0) return;
            // The key is saved because FillList rebuilds every item; afterwards the selection is
            // restored through Find on that key.
            const QString key = Model.List.Row(row).key;
            Model.List.Copy(row);
            FillList();
            SelectRow(Model.List.Find(key));
        },
        kManagerError);
}

void frmVoicesetManager::cmdDel_Click() {
    TrapErrors(
        [this] {
            // The warning says the parameters are cleared but no file is deleted. The counter is
            // reset whatever the answer is.
            const int answer = Ask(Text(u"選択したエントリを削除します。\n削除するとパラメータがクリアされま"
                                        u"すが、ファイルは削除しません。"),
                                   MsgBoxStyle::OkCancel | MsgBoxStyle::Information);
            Model.RegenAnswerCount = 0;
            if (answer != MsgBoxAnswer::Ok) return;
            if (MultiSelect()) {
                const QList<int> rows = SelectedRows();
                // Rows are removed from the highest index down, so earlier indices stay valid;
                // with rows {2, 5}, row 5 goes first and row 2 still names the same entry.
                for (qsizetype i = rows.size() - 1; i >= 0; --i) Model.List.Remove(rows[i]);
                FillList();
                return;
            }
            const int row = CurrentRow();
            if (row < 0) return;
            Model.List.Remove(row);
            FillList();
            if (Model.List.Count() > 0) {
                // The same index is kept, or the new last row when the last one was deleted; with
                // 5 rows, deleting row 4 leaves 4 and selects row 3.
                SelectRow(std::min(row, Model.List.Count() - 1));
                ShowParams();
            }
        },
        kManagerError);
}

void frmVoicesetManager::cmdEditGUI_Click() {
    TrapErrors(
        [this] {
            // The editor works on one entry, so multi-select is turned off before it opens.
            SetMultiSelect(false);
            Model.RegenAnswerCount = 0;
            QTreeWidget* list = ListView1;
            // The editor gets this form and the list, so it can work on the manager's rows
            // directly.
            if (SelectedRow() >= 0) frmOtoEdit::ShowDialog(Model.BankFolder, Model.CacheDir, *this, list);
        },
        kManagerError);
}

void frmVoicesetManager::cmdOK_Click() {
    // The files are written while the window is open: a write that fails (a full disk, a read-only
    // folder) is reported with the file and every row stays for another try.
    if (!TrapErrors([this] { Model.WriteOtoFile(); }, kManagerError)) {
        for (int row = 0; row < Model.List.Count(); ++row) UpdateRow(row);  // overlaps filled in by the write
        return;
    }
    // Only reached after a successful write, so ShowDialog returns true only when the file was
    // saved.
    OkFlag = true;
    accept();
}

// Closing never writes; ShowDialog then returns false.
void frmVoicesetManager::cmdClose_Click() {
    OkFlag = false;
    reject();
}

void frmVoicesetManager::Label3_DblClick() {
    TrapErrors(
        [this] {
            // The prompt names either the selected entries or all entries, matching what
            // AllOrSelectedRows returns.
            const QString which = MultiSelect() ? Text(u"選択したエントリ") : Text(u"全てのエントリ");
            if (Ask(which + Text(u"のエイリアスをクリアします"), MsgBoxStyle::OkCancel) != MsgBoxAnswer::Ok)
                return;
            // Each changed row is redrawn, and ShowParams then refreshes the boxes for the
            // selected row.
            const QList<int> rows = AllOrSelectedRows();
            Model.ClearAliases(rows);
            for (int row : rows) UpdateRow(row);
            ShowParams();
        },
        kManagerError);
}

void frmVoicesetManager::txtAlias_DblClick() {
    TrapErrors(
        [this] {
            const QString which = MultiSelect() ? Text(u"選択したエントリ") : Text(u"全てのエントリ");
            if (Ask(which + Text(u"のファイル名（.wav抜き）をエイリアスに設定します"),
                    MsgBoxStyle::OkCancel) != MsgBoxAnswer::Ok)
                return;
            // In single mode this sets aliases for every entry, not just the selected one.
            const QList<int> rows = AllOrSelectedRows();
            Model.AliasFromNames(rows);
            for (int row : rows) UpdateRow(row);
            ShowParams();
        },
        kManagerError);
}

// Errors while refreshing the boxes are reported instead of leaving the click half done.
void frmVoicesetManager::ListView1_Click() {
    TrapErrors([this] { ShowParams(); }, kManagerError);
}

// Called for arrow key releases, after the view has already moved the current row.
void frmVoicesetManager::ListView1_KeyUp(int keyCode) {
    if (keyCode == 38 || keyCode == 40) ListView1_Click();
}

// In single mode Ctrl+A does nothing.
void frmVoicesetManager::ListView1_KeyDown(int keyCode, Qt::KeyboardModifiers shift) {
    if (keyCode == 65 && shift == Qt::ControlModifier && MultiSelect()) ListView1->selectAll();
}

// Right button only. A right-click over an item makes it the current entry without selecting it; a
// click over empty space keeps the previous entry. The edit menu then opens at the cursor.
void frmVoicesetManager::ListView1_MouseUp(Qt::MouseButton button, QPoint pos) {
    if (button != Qt::RightButton) return;
    TrapErrors(
        [&] {
            // itemAt returns null on empty space, and then CurrentEntryKey is left as it was.
            if (QTreeWidgetItem* item = ListView1->itemAt(pos))
                Model.CurrentEntryKey = Model.List.Row(ListView1->indexOfTopLevelItem(item)).key;
            PopupMenu(*mnSettei, ListView1->viewport()->mapToGlobal(pos));
        },
        kManagerError);
}

void frmVoicesetManager::ListView1_ColumnClick(int column) {
    Ask(QStringLiteral("Index=") + QString::number(column + 1) + QStringLiteral(" SubItemIndex=") +
            QString::number(column),
        MsgBoxStyle::OkOnly);
}

void frmVoicesetManager::mnMultiSelect_Click() {
    TrapErrors([this] { SetMultiSelect(!MultiSelect()); }, kManagerError);
}

// Without a selection mode check, so the result depends on the list's mode: a single-selection
// list keeps one row.
void frmVoicesetManager::mnSelectAll_Click() { ListView1->selectAll(); }

// ---- Files ----

namespace {

// Builds an .ini file dialog request; the kind chooses between open and save.
FileDialogRequest SettingsRequest(FileDialogRequest::Kind kind, const QString& fileName, int flags) {
    FileDialogRequest request;
    request.kind = kind;
    request.Filter = kSettingsFilter;
    request.FilterIndex = 1;
    request.Flags = flags;
    request.FileName = fileName;
    return request;
}

// The path is taken by value, so the caller's string is unchanged. Backslashes become slashes so
// two spellings of the same folder compare equal.
QString Slashed(QString path) { return path.replace(u'\\', u'/'); }

}  // namespace

// Dialog and load errors are passed over by SkipErrors rather than reported.
void frmVoicesetManager::mnOpen_Click() {
    SkipErrors([this] {
        const auto path = Prompts::Current().FileDialog(
            SettingsRequest(FileDialogRequest::Kind::Open, txtOtoPath->text() + QStringLiteral("\\*.ini"),
                            FileDialogFlags::FileMustExist | FileDialogFlags::HideReadOnly));
        // A cancelled dialog gives no path.
        if (!path) return;
        // Only a file from a folder other than the bank folder needs confirmation.
        if (Slashed(Fs::FolderOf(*path)) != Slashed(Model.BankFolder) &&
            Ask(Text(u"現在表示されているものとは違うフォルダの設定ファイルです。そのまま読み込みますか？"),
                MsgBoxStyle::OkCancel | MsgBoxStyle::Exclamation) != MsgBoxAnswer::Ok)
            return;
        // The settings come from the chosen file, while Model.BankFolder stays the same.
        Model.ScanVoiceFolder(*path);
        FillList();
        Model.RegenAnswerCount = 0;
        WarnNotCp932();
    });
}

// Errors from the dialog are skipped, but errors from writing are reported.
void frmVoicesetManager::mnSaveAs_Click() {
    std::optional<QString> path;
    SkipErrors([&] {
        path = Prompts::Current().FileDialog(SettingsRequest(FileDialogRequest::Kind::Save,
                                                             txtOtoPath->text() + QStringLiteral("\\*.ini"),
                                                             FileDialogFlags::OverwritePrompt));
    });
    // Also reached when the dialog itself failed, since path then stays empty.
    if (!path) return;
    // A failed save is reported rather than passed over.
    TrapErrors(
        [&] {
            // Every row is redrawn after the write, since the write can change row values.
            Model.WriteOtoFile(*path);
            for (int row = 0; row < Model.List.Count(); ++row) UpdateRow(row);
            Model.RegenAnswerCount = 0;
        },
        kManagerError);
}

// Rescans the bank folder after confirmation; unsaved edits in the list are replaced.
void frmVoicesetManager::mnReload_Click() {
    TrapErrors(
        [this] {
            if (Ask(Text(u"原音フォルダから設定を読み直します。　"),
                    MsgBoxStyle::OkCancel | MsgBoxStyle::Exclamation) != MsgBoxAnswer::Ok)
                return;
            Model.ScanVoiceFolder();
            FillList();
            WarnNotCp932();
        },
        kManagerError);
}

// Any .wav file picks the bank; only its folder is kept.
void frmVoicesetManager::mnOpenOther_Click() {
    SkipErrors([this] {
        FileDialogRequest request;
        request.Filter = Text(u"wavファイル(*.wav)|*.wav|全てのファイル(*.*)|*.*");
        request.FilterIndex = 1;
        request.Flags = FileDialogFlags::HideReadOnly;
        // Suggests a file name inside the current bank folder, so the dialog opens there.
        request.FileName = txtOtoPath->text() + Text(u"\\あ.wav");
        const auto path = Prompts::Current().FileDialog(request);
        if (!path) return;
        // A new folder replaces the bank, and its settings are scanned from scratch.
        Model.BankFolder = Fs::FolderOf(*path);
        txtOtoPath->setText(Model.BankFolder);
        Model.ScanVoiceFolder();
        FillList();
        Model.RegenAnswerCount = 0;
        WarnNotCp932();
    });
}

// Reloads parameters from each sample for the chosen rows; in single mode SelectedRow may be -1,
// which the loop skips.
void frmVoicesetManager::mnReloadEntry_Click() {
    TrapErrors(
        [this] {
            QList<int> rows = MultiSelect() ? SelectedRows() : QList<int>{SelectedRow()};
            for (int row : rows) {
                if (row < 0) continue;
                Model.ReloadEntryParams(row, Model.SamplePath(row));
                UpdateRow(row);
            }
        },
        kUnexpectedError);
}

// ---- Frequency tables, playback, folder view ----

void frmVoicesetManager::cmdFreqList_Click() {
    // The render cache is removed only when the editor reports a change.
    TrapErrors(
        [this] {
            const int row = SelectedRow();
            if (row >= 0 && frmEditFreqList::ShowDialog(Model.SamplePath(row), this))
                RenderCache::DeleteSampleCache(Model.CacheDir,
                                               VoicesetModel::BeforeLastDot(Model.List.Row(row).name()));
            Model.RegenAnswerCount = 0;
        },
        kManagerError);
}

// Regenerates frequency tables for one row or for the selected rows; each answer is recorded
// through CountRegenAnswer.
void frmVoicesetManager::cmdDeleteFreqList_Click() {
    TrapErrors(
        [this] {
            // Once the counter's size reaches 10, the next press resets it and opens the
            // whole-bank generator instead. Commands that reset the counter to zero break that
            // run.
            if (std::abs(Model.RegenAnswerCount) >= 10) {
                Model.RegenAnswerCount = 0;
                frmFreqGen::ShowDialog(Model.BankFolder);
                return;
            }
            // Without a selection in single mode nothing happens.
            if (MultiSelect())
                RegenerateSelected();
            else if (const int row = SelectedRow(); row >= 0)
                RegenerateOne(row);
        },
        kManagerError);
}

// A declined prompt is counted as a "no" answer and changes nothing else.
void frmVoicesetManager::RegenerateOne(int row) {
    const QString name = Model.List.Row(row).name();
    if (Ask(Text(u"「") + name + Text(u"」の周波数表を再作成します。"),
            MsgBoxStyle::OkCancel | MsgBoxStyle::Exclamation) != MsgBoxAnswer::Ok) {
        Model.CountRegenAnswer(false);
        return;
    }
    // The button is disabled while the external run blocks; the guard re-enables it on every exit
    // from this function, including an exception.
    cmdDeleteFreqList->setEnabled(false);
    struct Enable {
        QPushButton* button;
        ~Enable() { button->setEnabled(true); }
    } enableAgain{cmdDeleteFreqList};
    // Rows whose sample file is missing skip the run but still count as a "yes" answer.
    const QString sample = Model.SamplePath(row);
    if (Fs::IsFile(sample)) {
        // The table's state is taken before the run so TableMade can tell whether the run produced
        // it.
        const FreqGenPlan::TableBefore before = FreqGenPlan::TableOf(sample);
        const int exitCode = Module1::ShellAndWait(
            VoicesetModel::RegenArguments(GlobalSettings::App().Tool2Path, sample), Model.BankFolder);
        // Only a table that now exists is marked, as the multi-row form does; a failed run says so.
        if (Model.FrqTableExists(row)) {
            cmdFreqList->setEnabled(true);
            Model.List.Row(row).columns[OtoListEntry::Frq] = Text(u"○");
            UpdateRow(row);
        }
        // The message is shown even when an old table still exists, if TableMade judges that this
        // run did not make one.
        if (!FreqGenPlan::TableMade(before, exitCode, true))
            Ask(Text(u"「") + name + Text(u"」の周波数表を作成できませんでした。"), MsgBoxStyle::Exclamation);
        // The cache is removed whether the run succeeded or not.
        RenderCache::DeleteSampleCache(Model.CacheDir, VoicesetModel::WithoutSampleExtension(name));
    }
    Model.CountRegenAnswer(true);
}

// One confirmation covers every selected row; declining changes nothing and is not counted.
void frmVoicesetManager::RegenerateSelected() {
    if (Ask(Text(u"選択したエントリの周波数表を再作成します。"),
            MsgBoxStyle::OkCancel | MsgBoxStyle::Exclamation) != MsgBoxAnswer::Ok)
        return;
    cmdDeleteFreqList->setEnabled(false);
    struct Enable {
        QPushButton* button;
        ~Enable() { button->setEnabled(true); }
    } enableAgain{cmdDeleteFreqList};
    // The runs happen one after another in row order, each waiting for the tool to exit.
    const QList<int> rows = SelectedRows();
    // One run after another in place of a batch file.
    int made = 0;
    // Names of samples whose run did not make a table; rows with no sample file are in neither
    // made nor failed.
    QStringList failed;
    for (int row : rows) {
        const QString sample = Model.SamplePath(row);
        if (!Fs::IsFile(sample)) continue;
        const FreqGenPlan::TableBefore before = FreqGenPlan::TableOf(sample);
        const int exitCode = Module1::ShellAndWait(
            VoicesetModel::RegenArguments(GlobalSettings::App().Tool2Path, sample), Model.BankFolder);
        if (FreqGenPlan::TableMade(before, exitCode, true))
            ++made;
        else
            failed << Model.List.Row(row).name();
    }
    // Marking happens after all runs and checks the table on disk, so a row whose table existed
    // before is marked too.
    for (int row : rows) {
        if (!Model.FrqTableExists(row)) continue;
        Model.List.Row(row).columns[OtoListEntry::Frq] = Text(u"○");
        UpdateRow(row);
    }
    // Nothing is shown when every run worked or when no rows had a sample.
    if (!failed.isEmpty()) Ask(FreqGenPlan::EndMessage(made, failed, false), MsgBoxStyle::Exclamation);
}

// A direct way to open the whole-bank generator, with the counter reset.
void frmVoicesetManager::Label18_DblClick() {
    TrapErrors(
        [this] {
            Model.RegenAnswerCount = 0;
            frmFreqGen::ShowDialog(Model.BankFolder);
        },
        kManagerError);
}

// Plays the selected sample; a missing file does nothing.
void frmVoicesetManager::ListView1_DblClick() {
    TrapErrors(
        [this] {
            const int row = SelectedRow();
            if (row < 0) return;
            const QString sample = Model.SamplePath(row);
            if (!Fs::IsFile(sample)) return;
            // The short form of the path is what the player is given.
            const QString path = Module1::GetShortPath(sample);
            SamplePlayer& player = SamplePlayer::Current();
            // Paths holding '!' or '"' are played from a copy at a fixed name in the work folder.
            if (path.contains(u'!') || path.contains(u'"')) {
                // The media command cannot carry these; a copy in the work folder can be played.
                const QString temp = modFileMap::TempFolder() + QStringLiteral("\\temp.wav");
                // The player releases the previous copy first, so the old file can be removed and
                // overwritten.
                player.Close(temp);
                Fs::Remove(temp);
                // A failed copy throws ErrPathAccess, which TrapErrors reports.
                if (!Fs::Copy(sample, temp)) throw RuntimeError(ErrPathAccess);
                player.OpenAndPlay(Module1::GetShortPath(temp));
            } else {
                player.PlayFile(path);
            }
        },
        kManagerError);
}

// In single mode with a row selected, the sample is shown in the file browser. Otherwise the bank
// folder is opened, if it exists.
void frmVoicesetManager::mnOpenFolder_Click() {
    TrapErrors(
        [this] {
            const int row = SelectedRow();
            if (!MultiSelect() && row >= 0)
                FileBrowser::Current().ShowItem(Model.SamplePath(row));
            else if (Fs::IsDir(txtOtoPath->text()))
                FileBrowser::Current().OpenFolder(txtOtoPath->text());
        },
        kUnexpectedError);
}

// ---- Estimation ----

void frmVoicesetManager::Form_DblClick() { EstimateOtoParams(); }

// Estimates the five timing values row by row from each sample's frequency table, asking to make
// tables that are missing.
void frmVoicesetManager::EstimateOtoParams() {
    TrapErrors(
        [this] {
            const bool multi = MultiSelect();
            if (Ask(multi ? Text(u"選択範囲のパラメータを推定します") : Text(u"パラメータの推定を行います"),
                    MsgBoxStyle::OkCancel) != MsgBoxAnswer::Ok)
                return;
            // Every row is visited; in single mode each one is selected in turn, so all rows are
            // estimated and the one in progress is shown.
            const int count = Model.List.Count();
            for (int row = 0; row < count; ++row) {
                if (!multi) SelectRow(row);
                const QString name = Model.List.Row(row).name();
                // Rows with no name are skipped; in multi mode unselected rows are skipped too.
                if (name.isEmpty() || (multi && !Item(row)->isSelected())) continue;
                const QString sample = Model.SamplePath(row);
                FrqHeader header;
                QList<double> data;
                if (!SampleFiles::ReadFrqTable(header, data, sample)) {
                    const int answer = Ask(name + Text(u"の周波数表を作成しますか？\n「いいえ」：スキップ\n「"
                                                       u"キャンセル」：処理を中断"),
                                           MsgBoxStyle::YesNoCancel);
                    // Cancel stops the whole pass; rows estimated before keep their new values.
                    if (answer == MsgBoxAnswer::Cancel) return;
                    // "No" skips this row. So does a table that could not be made.
                    if (answer != MsgBoxAnswer::Yes || !MakeFrqTable(name)) continue;
                    // Reading again after making the table; a table that still cannot be read
                    // skips the row.
                    if (!SampleFiles::ReadFrqTable(header, data, sample)) continue;
                }
                auto& c = Model.List.Row(row).columns;
                OtoEstimator::Values values;
                // Relies on the five numeric columns following Offset in list order: offset,
                // consonant, blank, pre-utterance, overlap.
                for (int v = 0; v < 5; ++v) values[v] = c[OtoListEntry::Offset + v];
                values = OtoEstimator::EstimateRow(header, data, values, name);
                for (int v = 0; v < 5; ++v) c[OtoListEntry::Offset + v] = values[v];
                UpdateRow(row);
            }
        },
        kManagerError);
}

// Runs the frequency tool on one sample of the bank, with its output going to temp.wav in the work
// folder.
bool frmVoicesetManager::MakeFrqTable(const QString& rowText) {
    const QString sample = Model.BankFolder + u'\\' + rowText;
    // A missing sample returns false without running the tool.
    if (!Fs::Exists(sample)) return false;
    // The arguments are fixed apart from the tool and the sample; the call blocks until the tool
    // exits, and its exit code is not checked.
    Module1::ShellAndWait(
        {GlobalSettings::App().Tool2Path, FileNames::ForProgram(sample),
         modFileMap::TempFolder() + QStringLiteral("\\temp.wav"), QStringLiteral("100"),
         QStringLiteral("100"), QStringLiteral("GN"), QStringLiteral("0"), QStringLiteral("100")},
        Model.BankFolder);
    // True means the tool was run, not that a table was made; EstimateOtoParams reads the table
    // again to find out.
    return true;
}
