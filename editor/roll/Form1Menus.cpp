// The main window's menu bar and its hidden pop-up menus, with the items named as the handlers use them.
#include "Form1Menus.h"

#include <QAction>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace {

// Turns a UTF-16 literal into a QString, reading up to its terminating zero, so each caption keeps
// the code points the u"" literal gave it.
QString Text(const char16_t* text) { return QString::fromUtf16(text); }

// Parenting the menu to the widget hands ownership to Qt, so it is deleted with its parent; the
// object name lets the menu be looked up by name later.
QMenu* Menu(QWidget* parent, const char* name, const char16_t* caption) {
    auto* menu = new QMenu(Text(caption), parent);
    menu->setObjectName(QString::fromLatin1(name));
    return menu;
}

// The submenu's entry in the parent menu gets the submenu's name plus "Item", so "mnRecent" gives
// the entry "mnRecentItem" and the two object names never clash; the submenu is parented to, and
// owned by, the parent menu.
QMenu* SubMenu(QMenu* parent, const char* name, const char16_t* caption) {
    QMenu* menu = Menu(parent, name, caption);
    menu->menuAction()->setObjectName(QString::fromLatin1(name) + QStringLiteral("Item"));
    parent->addMenu(menu);
    return menu;
}

// The action is owned by the menu it is added to and appended at its end, so the order of calls in
// BuildMenus is the order on screen; an empty key sequence, the default, leaves the item without a
// shortcut.
QAction* Item(QMenu* menu, const char* name, const char16_t* caption, const QKeySequence& keys = {}) {
    auto* action = new QAction(Text(caption), menu);
    action->setObjectName(QString::fromLatin1(name));
    if (!keys.isEmpty()) action->setShortcut(keys);
    menu->addAction(action);
    return action;
}

// Same as Item, but the action can be ticked and starts ticked or not as given; each call makes a
// separate action, so ticking one does not untick another.
QAction* Check(QMenu* menu, const char* name, const char16_t* caption, bool checked,
               const QKeySequence& keys = {}) {
    QAction* action = Item(menu, name, caption, keys);
    action->setCheckable(true);
    action->setChecked(checked);
    return action;
}

// Adds the Ctrl modifier to a bare key, so Ctrl(Qt::Key_O) is the Ctrl+O shortcut.
QKeySequence Ctrl(Qt::Key key) { return QKeySequence(Qt::CTRL | key); }

}  // namespace

// Fills every menu field, which stays null until this runs, so it must be called before any
// handler is connected to these actions; menuBar() makes the window's bar if it has none yet.
void Form1Menus::BuildMenus(QMainWindow& window) {
    QMenuBar* bar = window.menuBar();
    // Each top-level menu is owned by the window and appended to the bar, so the order of the
    // calls below is the left-to-right order of the bar.
    const auto top = [&](const char* name, const char16_t* caption) {
        QMenu* menu = Menu(&window, name, caption);
        bar->addMenu(menu);
        return menu;
    };

    mnFileMenu = top("mnFileMenu", u"ファイル(&F)");
    mnNew = Item(mnFileMenu, "mnNew", u"新規作成(&N)...");
    mnOpen = Item(mnFileMenu, "mnOpen", u"開く(&O)...", Ctrl(Qt::Key_O));
    mnSave = Item(mnFileMenu, "mnSave", u"上書き保存(&S)", Ctrl(Qt::Key_S));
    mnSaveAt = Item(mnFileMenu, "mnSaveAt", u"名前を付けて保存(&A)...");
    mnFileMenu->addSeparator();
    mnAppendLoad = Item(mnFileMenu, "mnAppendLoad", u"追加で読み込む(&D)...");
    mnImport = Item(mnFileMenu, "mnImport", u"インポート(&I)...");
    mnSaveExport = Item(mnFileMenu, "mnSaveExport", u"形式を指定してエクスポート(&E)...");
    mnFileMenu->addSeparator();
    mnProjSetting = Item(mnFileMenu, "mnProjSetting", u"プロジェクトの設定(&P)...");
    mnGenerate = Item(mnFileMenu, "mnGenerate", u"wavファイルを生成(&G)...");
    mnFileMenu->addSeparator();
    // The recent-files list starts with one disabled "-" entry at mnHistory[0], so the submenu is
    // never empty.
    mnRecent = SubMenu(mnFileMenu, "mnRecent", u"最近使ったファイル(&R)");
    mnHistory.push_back(Item(mnRecent, "mnHistory", u"-"));
    mnHistory[0]->setEnabled(false);
    mnFileMenu->addSeparator();
    mnQuit = Item(mnFileMenu, "mnQuit", u"終了(&Q)");

    mnEditMenu = top("mnEditMenu", u"編集(&E)");
    mnUndo = Item(mnEditMenu, "mnUndo", u"元に戻す(&U)", Ctrl(Qt::Key_Z));
    // Undo and redo start greyed out, as the window opens with no history.
    mnUndo->setEnabled(false);
    mnRedo = Item(mnEditMenu, "mnRedo", u"やり直す(&Y)");
    mnRedo->setEnabled(false);
    mnEditMenu->addSeparator();
    mnCut = Item(mnEditMenu, "mnCut", u"切り取り(&T)", Ctrl(Qt::Key_X));
    mnCopy = Item(mnEditMenu, "mnCopy", u"コピー(&C)", Ctrl(Qt::Key_C));
    mnPaste = Item(mnEditMenu, "mnPaste", u"貼り付け(&P)", Ctrl(Qt::Key_V));
    mnDelete = Item(mnEditMenu, "mnDelete", u"削除(&K)", QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    mnEditMenu->addSeparator();
    mnInsert = Item(mnEditMenu, "mnInsert", u"Rを挿入(&I)", Ctrl(Qt::Key_R));
    mnMoveUp = Item(mnEditMenu, "mnMoveUp", u"選択部分を上へ移動(&U)");
    mnMoveDown = Item(mnEditMenu, "mnMoveDown", u"選択部分を下へ移動(&D)");
    mnMoveNote = Item(mnEditMenu, "mnMoveNote", u"選択部分を数値で移動(&N)...");
    mnNoteMerge = Item(mnEditMenu, "mnNoteMerge", u"ノート結合(&M)", Ctrl(Qt::Key_U));
    mnQuontize = Item(mnEditMenu, "mnQuontize", u"クォンタイズ(&Q)...");
    mnRemoveR = Item(mnEditMenu, "mnRemoveR", u"休符の除去(&J)...");
    mnEditMenu->addSeparator();
    mnPropRange = Item(mnEditMenu, "mnPropRange", u"選択部分のﾌﾟﾛﾊﾟﾃｨ(&R)...", Ctrl(Qt::Key_E));
    mnEditMenu->addSeparator();
    mnSelectAll = Item(mnEditMenu, "mnSelectAll", u"全て選択(&A)", Ctrl(Qt::Key_A));
    mnSelectNotes = Item(mnEditMenu, "mnSelectNotes", u"始音から終音まで選択(&B)", Ctrl(Qt::Key_W));

    mnViewMenu = top("mnViewMenu", u"表示(&V)");
    mnZoomIn = Item(mnViewMenu, "mnZoomIn", u"拡大(&I)");
    mnZoomOut = Item(mnViewMenu, "mnZoomOut", u"縮小(&O)");
    mnHeightLarge = Item(mnViewMenu, "mnHeightLarge", u"縦幅を拡大(&L)");
    mnHeightSmall = Item(mnViewMenu, "mnHeightSmall", u"縦幅を縮小(&S)");
    mnViewMenu->addSeparator();
    // Four-beat starts ticked and three-beat unticked, so exactly one of the two is ticked when
    // the window opens.
    mnMeasure4 = Check(mnViewMenu, "mnMeasure4", u"４拍子(&4)", true);
    mnMeasure3 = Check(mnViewMenu, "mnMeasure3", u"３拍子(&3)", false);
    mnViewMenu->addSeparator();
    // F4 is a bare key with no modifier, and the item starts unticked.
    mnShowCurve = Check(mnViewMenu, "mnShowCurve", u"曲線を表示(&H)", false, QKeySequence(Qt::Key_F4));
    mnViewMenu->addSeparator();
    mnInsertFrom = Item(mnViewMenu, "mnInsertFrom", u"音リストを表示(&L)...", Ctrl(Qt::Key_F));

    mnSearchMenu = top("mnSearchMenu", u"検索(&S)");
    // F3 searches forward and Shift+F3 backward, through the handlers connected to these two
    // actions.
    mnSearch = Item(mnSearchMenu, "mnSearch", u"後へ検索(&F)", QKeySequence(Qt::Key_F3));
    mnSearchRev = Item(mnSearchMenu, "mnSearchRev", u"前へ検索(&S)", QKeySequence(Qt::SHIFT | Qt::Key_F3));
    mnSearchMenu->addSeparator();
    mnNoteNext = Item(mnSearchMenu, "mnNoteNext", u"次の音符へ移動(&N)", Ctrl(Qt::Key_N));
    mnNoteBack = Item(mnSearchMenu, "mnNoteBack", u"前の音符へ移動(&B)", Ctrl(Qt::Key_B));
    mnNoteTop = Item(mnSearchMenu, "mnNoteTop", u"先頭の音符へ移動(&F)");
    mnNoteLast = Item(mnSearchMenu, "mnNoteLast", u"最後の音符へ移動(&L)");
    mnSearchMenu->addSeparator();
    mnGotoTop = Item(mnSearchMenu, "mnGotoTop", u"先頭へ移動(&T)");
    mnGotoEnd = Item(mnSearchMenu, "mnGotoEnd", u"最後へ移動(&E)");

    mnRangeMenu = top("mnRangeMenu", u"選択範囲(&O)");
    mnPitchEdit = Item(mnRangeMenu, "mnPitchEdit", u"ピッチエディタ(&P)...", Ctrl(Qt::Key_T));
    mnEnvEdit = Item(mnRangeMenu, "mnEnvEdit", u"エンベロープ(&E)...", Ctrl(Qt::Key_Y));
    mnResetEnvelop = Item(mnRangeMenu, "mnResetEnvelop", u"エンベロープを初期化(&R)");
    mnRangeMenu->addSeparator();
    mnCorrectParams = Item(mnRangeMenu, "mnCorrectParams", u"自動調整を適用する(&A)");
    mnCorrectCrossFade = Item(mnRangeMenu, "mnCorrectCrossFade", u"クロスフェード最適化(&C)");
    mnCrossFadeEnv = Item(mnRangeMenu, "mnCrossFadeEnv", u"クロスフェード用Env（p1p2)(&N)");
    mnForStretch = Item(mnRangeMenu, "mnForStretch", u"Stretch補正(&S)");
    // The item is made and named but hidden, so the field is never null even though the menu does
    // not show it.
    mnForStretch->setVisible(false);

    mnPlayMenu = top("mnPlayMenu", u"再生(&L)");
    mnPlayTemp = Item(mnPlayMenu, "mnPlayTemp", u"選択部分を再生(&O)", QKeySequence(Qt::Key_F5));
    mnPlayAgain = Item(mnPlayMenu, "mnPlayAgain", u"もう一度再生(&R)", QKeySequence(Qt::SHIFT | Qt::Key_F5));
    mnPauseTemp = Item(mnPlayMenu, "mnPauseTemp", u"一時停止(&P)", QKeySequence(Qt::Key_F6));
    mnStopTemp = Item(mnPlayMenu, "mnStopTemp", u"停止(&O)", QKeySequence(Qt::Key_F7));
    mnTempSaveAt = Item(mnPlayMenu, "mnTempSaveAt", u"今聞いたのを保存(S)...");
    mnPlayMenu->addSeparator();
    // The playback submenu's entry in the Play menu is named "mnMCIItem".
    mnMCI = SubMenu(mnPlayMenu, "mnMCI", u"生成ファイルを再生(&P)...");
    mnMCIPlay = Item(mnMCI, "mnMCIPlay", u"聞く(&P)");
    mnMCIPause = Item(mnMCI, "mnMCIPause", u"一時停止(&A)");
    mnMCIStop = Item(mnMCI, "mnMCIStop", u"停止(&S)");

    mnToolMenu = top("mnToolMenu", u"ツール(&T)");
    mnEditAlias = Item(mnToolMenu, "mnEditAlias", u"原音の設定(&S)...", Ctrl(Qt::Key_G));
    mnEditPrefixmap = Item(mnToolMenu, "mnEditPrefixmap", u"prefixmapを編集(&P)...");
    mnToolMenu->addSeparator();
    mnPluginParent = SubMenu(mnToolMenu, "mnPluginParent", u"プラグイン(&N)");
    // The plug-in submenu starts with a disabled "(なし)" entry at index 0, then a separator and
    // Reload, so Reload sits below the separator.
    mnPlugin.push_back(Item(mnPluginParent, "mnPlugin", u"(なし)"));
    mnPlugin[0]->setEnabled(false);
    mnPluginParent->addSeparator();
    mnPluginReload = Item(mnPluginParent, "mnPluginReload", u"リロード(&R)");
    mnNoteTools = SubMenu(mnToolMenu, "mnNoteTools", u"組み込みツール(&U)");
    mnAutoPitch = Item(mnNoteTools, "mnAutoPitch", u"オートピッチ(&A)...");
    mnAutoComb = Item(mnNoteTools, "mnAutoComb", u"母音結合(&C)...");
    mnAutoBibrato = Item(mnNoteTools, "mnAutoBibrato", u"波打たせる(&B)...");
    mnOmakase = Item(mnNoteTools, "mnOmakase", u"おま☆かせ(&M)...");
    mnSurffixBroker = Item(mnNoteTools, "mnSurffixBroker", u"&SurffixBroker...");
    mnVolumeFunc = Item(mnNoteTools, "mnVolumeFunc", u"&VolumeFunctionizer...");
    mnNoteDefault = SubMenu(mnToolMenu, "mnNoteDefault", u"音符のデフォルト(&D)");
    mnNoteDefaultBase = Item(mnNoteDefault, "mnNoteDefaultBase", u"基本設定(&B)...");
    mnNoteDefaultPitch = Item(mnNoteDefault, "mnNoteDefaultPitch", u"ピッチコントロール(&P)...");
    // The pitch default item is created but hidden, like mnForStretch, so its field is still set.
    mnNoteDefaultPitch->setVisible(false);
    mnNoteDefaultEnv = Item(mnNoteDefault, "mnNoteDefaultEnv", u"エンベロープ(&E)...");
    mnToolMenu->addSeparator();
    mnOptions = Item(mnToolMenu, "mnOptions", u"オプション(&O)...");

    mnHelpMenu = top("mnHelpMenu", u"ヘルプ(&H)");
    mnShowReadme = Item(mnHelpMenu, "mnShowReadme", u"&ReadMe.txt...");
    mnVersion = Item(mnHelpMenu, "mnVersion", u"バージョン(&V)...");

    // The pop-up menus are owned by the window but never added to the bar, so they appear only
    // when shown as pop-ups.
    mnTest = Menu(&window, "mnTest", u"テスト");
    mnToneProp = Item(mnTest, "mnToneProp", u"プロパティ");
    // addSeparator returns the separator's action; this one alone is kept and named, so it can be
    // reached later like an item, while the other separators are not kept.
    mnSeparator25 = mnTest->addSeparator();
    mnSeparator25->setObjectName(QStringLiteral("mnSeparator25"));
    mnTonePitch = Item(mnTest, "mnTonePitch", u"ピッチ...");
    mnEnvelope = Item(mnTest, "mnEnvelope", u"エンベロープ...");
    mnSetTempo = Item(mnTest, "mnSetTempo", u"テンポ...");
    mnTest->addSeparator();
    mnToneGen = Item(mnTest, "mnToneGen", u"生成・再生♪");
    mnTonePlay = Item(mnTest, "mnTonePlay", u"再生のみ♪");
    mnTest->addSeparator();
    mnToneCut = Item(mnTest, "mnToneCut", u"切り取り");
    mnToneCpy = Item(mnTest, "mnToneCpy", u"コピー");
    mnTonePaste = Item(mnTest, "mnTonePaste", u"貼り付け");
    mnToneDel = Item(mnTest, "mnToneDel", u"削除");

    mnTest2 = Menu(&window, "mnTest2", u"テスト２");
    mnWordList = Item(mnTest2, "mnWordList", u"音リスト...");
    mnToneIns = Item(mnTest2, "mnToneIns", u"挿入...");
    mnSelectAll2 = Item(mnTest2, "mnSelectAll2", u"全て選択");
    mnReleaseSelect = Item(mnTest2, "mnReleaseSelect", u"選択解除");

    mnTest3 = Menu(&window, "mnTest3", u"テスト３");
    // The candidate list starts with a single "menu0" entry, stored as mnW0[0].
    mnW0.push_back(Item(mnTest3, "mnW0", u"menu0"));

    mnTest4 = Menu(&window, "mnTest4", u"テスト４");
    // All four shape items share the object name "mnCurve", so they are told apart only by their
    // index in mnCurve, which follows this list: 0 to 3 in the order written.
    for (const char16_t* shape : {u"S形", u"直線", u"R形", u"J形"}) {
        mnCurve.push_back(Item(mnTest4, "mnCurve", shape));
    }
}
