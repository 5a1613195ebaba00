// The main window's menu bar and its hidden pop-up menus, with the items named as the handlers use them.
#pragma once

#include <vector>

class QAction;
class QMainWindow;
class QMenu;

class Form1Menus {
public:
    // Builds every menu of the window; the window owns them.
    void BuildMenus(QMainWindow& window);

    // Top-level menus of the menu bar.
    QMenu* mnFileMenu = nullptr;
    QMenu* mnEditMenu = nullptr;
    QMenu* mnViewMenu = nullptr;
    QMenu* mnSearchMenu = nullptr;
    QMenu* mnRangeMenu = nullptr;
    QMenu* mnPlayMenu = nullptr;
    QMenu* mnToolMenu = nullptr;
    QMenu* mnHelpMenu = nullptr;

    // File.
    QAction* mnNew = nullptr;
    QAction* mnOpen = nullptr;
    QAction* mnSave = nullptr;
    QAction* mnSaveAt = nullptr;
    QAction* mnAppendLoad = nullptr;
    QAction* mnImport = nullptr;
    QAction* mnSaveExport = nullptr;
    QAction* mnProjSetting = nullptr;
    QAction* mnGenerate = nullptr;
    QMenu* mnRecent = nullptr;
    // Item 0 is the placeholder shown while the recent-file list is empty.
    std::vector<QAction*> mnHistory;
    QAction* mnQuit = nullptr;

    // Edit.
    QAction* mnUndo = nullptr;
    QAction* mnRedo = nullptr;
    QAction* mnCut = nullptr;
    QAction* mnCopy = nullptr;
    QAction* mnPaste = nullptr;
    QAction* mnDelete = nullptr;
    QAction* mnInsert = nullptr;
    QAction* mnMoveUp = nullptr;
    QAction* mnMoveDown = nullptr;
    QAction* mnMoveNote = nullptr;
    QAction* mnNoteMerge = nullptr;
    QAction* mnQuontize = nullptr;
    QAction* mnRemoveR = nullptr;
    QAction* mnPropRange = nullptr;
    QAction* mnSelectAll = nullptr;
    QAction* mnSelectNotes = nullptr;

    // View.
    QAction* mnZoomIn = nullptr;
    QAction* mnZoomOut = nullptr;
    QAction* mnHeightLarge = nullptr;
    QAction* mnHeightSmall = nullptr;
    QAction* mnMeasure4 = nullptr;
    QAction* mnMeasure3 = nullptr;
    QAction* mnShowCurve = nullptr;
    QAction* mnInsertFrom = nullptr;

    // Search.
    QAction* mnSearch = nullptr;
    QAction* mnSearchRev = nullptr;
    QAction* mnNoteNext = nullptr;
    QAction* mnNoteBack = nullptr;
    QAction* mnNoteTop = nullptr;
    QAction* mnNoteLast = nullptr;
    QAction* mnGotoTop = nullptr;
    QAction* mnGotoEnd = nullptr;

    // Selection.
    QAction* mnPitchEdit = nullptr;
    QAction* mnEnvEdit = nullptr;
    QAction* mnResetEnvelop = nullptr;
    QAction* mnCorrectParams = nullptr;
    QAction* mnCorrectCrossFade = nullptr;
    QAction* mnCrossFadeEnv = nullptr;
    QAction* mnForStretch = nullptr;

    // Play.
    QAction* mnPlayTemp = nullptr;
    QAction* mnPlayAgain = nullptr;
    QAction* mnPauseTemp = nullptr;
    QAction* mnStopTemp = nullptr;
    QAction* mnTempSaveAt = nullptr;
    QMenu* mnMCI = nullptr;
    QAction* mnMCIPlay = nullptr;
    QAction* mnMCIPause = nullptr;
    QAction* mnMCIStop = nullptr;

    // Tools.
    QAction* mnEditAlias = nullptr;
    QAction* mnEditPrefixmap = nullptr;
    QMenu* mnPluginParent = nullptr;
    // Item 0 is the "(なし)" placeholder; items 1.. are the plug-ins.
    std::vector<QAction*> mnPlugin;
    QAction* mnPluginReload = nullptr;
    QMenu* mnNoteTools = nullptr;
    QAction* mnAutoPitch = nullptr;
    QAction* mnAutoComb = nullptr;
    QAction* mnAutoBibrato = nullptr;
    QAction* mnOmakase = nullptr;
    QAction* mnSurffixBroker = nullptr;
    QAction* mnVolumeFunc = nullptr;
    QMenu* mnNoteDefault = nullptr;
    QAction* mnNoteDefaultBase = nullptr;
    QAction* mnNoteDefaultPitch = nullptr;
    QAction* mnNoteDefaultEnv = nullptr;
    QAction* mnOptions = nullptr;

    // Help.
    QAction* mnShowReadme = nullptr;
    QAction* mnVersion = nullptr;

    // Pop-up menus of the piano roll, never shown in the menu bar.
    QMenu* mnTest = nullptr;  // over a note
    QAction* mnToneProp = nullptr;
    QAction* mnToneGen = nullptr;
    QAction* mnTonePlay = nullptr;
    QAction* mnToneCut = nullptr;
    QAction* mnToneCpy = nullptr;
    QAction* mnTonePaste = nullptr;
    QAction* mnToneDel = nullptr;
    QAction* mnSeparator25 = nullptr;
    QAction* mnTonePitch = nullptr;
    QAction* mnEnvelope = nullptr;
    QAction* mnSetTempo = nullptr;
    QMenu* mnTest2 = nullptr;  // over an empty place
    QAction* mnWordList = nullptr;
    QAction* mnToneIns = nullptr;
    QAction* mnSelectAll2 = nullptr;
    QAction* mnReleaseSelect = nullptr;
    QMenu* mnTest3 = nullptr;  // alias candidates of a lyric
    std::vector<QAction*> mnW0;
    QMenu* mnTest4 = nullptr;  // curve shapes
    std::vector<QAction*> mnCurve;
};
