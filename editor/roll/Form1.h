// The main window: the song it owns, its menus and controls, start-up, layout and shut-down.
#pragma once

#include <QMainWindow>
#include <QSet>
#include <QVariant>
#include <functional>
#include <vector>

#include "EditorSongServices.h"
#include "Form1Menus.h"
#include "HandleBox.h"
#include "MidiInHandler.h"
#include "Mode2Render.h"
#include "NoteRectRecord.h"
#include "NormalizePBW.h"
#include "RenderControls.h"
#include "RollGeometry.h"
#include "SongModel.h"
#include "SoundListOwner.h"
#include "ToolConsent.h"
#include "WindowHost.h"

class LineControl;
class PictureBox;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMimeData;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTimer;
class ScrollBar;
class Shape;
class StatusBar;

// Loading the window is the program's start and unloading it the program's end: main() builds it,
// runs Form_Load and shows it; closing it runs Form_Unload, which may keep it open.
class Form1 : public QMainWindow,
              public Form1Menus,
              public WindowHost,
              public RenderControls,
              public SoundListOwner {
    Q_OBJECT

public:
    // commandLine: the program's arguments joined by single spaces.
    explicit Form1(const QString& commandLine = {}, QWidget* parent = nullptr);
    ~Form1() override;

    const QString CommandLine;
    SongModel Song;

    // ---- Controls ----
    QWidget* Client;  // the client area below the menu bar, holding every control
    QLabel* lblVoice;
    QPushButton* btnPlay;
    QPushButton* btnPause;
    QPushButton* btnStop;
    QPushButton* cmdZoomIn;
    QPushButton* cmdZoomOut;
    QPushButton* cmdNoteTop;
    QPushButton* cmdNoteLast;
    QPushButton* cmdGoTop;
    QPushButton* cmdGoEnd;
    std::vector<QRadioButton*> optMode;  // 0 select, 1 pencil
    QCheckBox* chkAutoPitchMode2;
    QCheckBox* chkTraceMode;
    QPushButton* cmdRender;
    QPushButton* cmdResetEnvelop;
    QPushButton* cmdAcceptAutoCorrect;
    QPushButton* cmdCorrectCrossFade;
    QPushButton* cmdCrossFadeEnv;
    QLineEdit* txtTempo;
    QComboBox* Combo1;
    QComboBox* cmbQuntize;
    QLineEdit* Text2;
    QPushButton* cmdLyricIns;
    QPushButton* cmdLyricRepl;
    QPushButton* cmdInsR;
    PictureBox* Picture2 = nullptr;  // read by the event filter while the controls are being made
    Shape* Shape1;
    Shape* shpHandle;
    QLabel* lbNumber;
    LineControl* Line1;
    LineControl* Line2;
    QLineEdit* Text1;
    ScrollBar* HScroll1;
    ScrollBar* VScroll1;
    QCheckBox* chkView;
    QCheckBox* chkCurve;
    QPushButton* cmdHeightSmall;
    QPushButton* cmdHeightLarge;
    StatusBar* StatusBar1;
    QListWidget* lstSort;
    QTimer* tmrMidiNote;

    // ---- View state (survives a project reset) ----
    float Zoom = 2;          // ticks per twip
    qint16 RowHeight = 210;  // twips per semitone row
    float RulerHeight = 375;
    qint16 BeatsPerMeasure = 4;
    qint16 ParamView = 0;
    qint32 CurrentNote = -1;
    qint32 TotalTicks = 0;
    // Set while code itself changes the Mode2 check box, so its click handlers do nothing.
    bool ClickGuard = false;
    bool& ChangeGuard = ClickGuard;
    // Set while the Enter that committed the inline lyric box is still to arrive at the roll.
    qint16 LyricBoxGuard = 0;
    std::vector<NoteRectRecord> NoteRect{1};
    std::vector<HandleBox> Mode2Points{1};
    std::vector<HandleBox> VibratoHandles{1};

    // True when the last unload was cancelled; the quit command ends the program only when it is false.
    static inline bool UnloadCancelled = false;
    // Form_Unload runs without questions (ShutDownWithoutQuestions).
    bool Unattended = false;
    // Start-up is asking whether to recover the song a crashed instance left.
    bool RecoveryUnanswered = false;
    // Form_Unload has run to its end.
    bool ShutDown = false;

    // ---- Window events ----
    void Form_Load();
    void Form_Unload(qint16& Cancel);
    void Form_Resize();
    // The shut-down when the session ends (SIGTERM, SIGHUP, SIGINT): Form_Unload without its save
    // question, with nothing asked (a failure goes to stderr) and the programs the editor runs ended
    // first. A modified song is written up to date into the recovery file, which stays with the work
    // folder for the next start to offer. False when the window had already shut down.
    bool ShutDownWithoutQuestions();

    // ---- Public operations ----
    void ResetProject();
    QString DefaultVoiceFolder();
    void RedrawAll();
    void DrawRollBackground();
    // Any marker leaves out the handles of the note at the selection start.
    void DrawNotes(const QVariant& marker = QVariant());
    float GetTempo(int Index) const { return Song.GetTempo(Index); }
    void InsertTonePub(QString& word, qint32 note, qint32 leng, bool Rep) override {
        Song.InsertTonePub(word, note, leng, Rep);
    }
    // The Mode2 curves of one note, or of a range kept as the notes' own pitch lists.
    void RenderNotePitches(qint32 index) { Mode2Render::RenderNotePitches(Song, index); }
    void RenderMode2Range(qint32 first, qint32 last) { Mode2Render::RenderMode2Range(Song, first, last); }
    void NormalizePBW(qint32& leng, QString& data, float& Tempo) { ::NormalizePBW(leng, data, Tempo); }

    // Project files (Form1_File.cpp).
    // False when the file is not a project of any kind: the format message was shown and the project
    // is a new, untitled one.
    bool OpenProject(const QString& path);
    void OpenSongScript(const QString& path);
    bool SaveProject();
    bool SaveProjectAs();
    void SaveSongScript(const QString& path);
    void UpdateVoiceLabel();
    void RefreshHistoryMenu();
    void ExportSmf(const QString& path);
    void ExportSmfTM(const QString& path);
    void ExportSmfAQ(const QString& path);
    void ExportVsq(const QString& path);
    // Asks whether to save a modified project before it is replaced or the window closes; true
    // means go on (No, or Yes and saved).
    bool SaveQuestion();
    void RebuildPluginMenu();

    // ---- Handlers ----
    void Combo1_Click();
    void HScroll1_Change();
    void HScroll1_Scroll();
    void VScroll1_Change();
    void VScroll1_Scroll();
    void mnQuit_Click();
    void mnNew_Click();
    void mnOpen_Click();
    void mnSave_Click();
    void mnSaveAt_Click();
    void mnAppendLoad_Click();
    void mnImport_Click();
    void mnSaveExport_Click();
    void mnHistory_Click(int Index);
    void mnProjSetting_Click();
    void Form_OLEDragDrop(const QMimeData* Data);
    void Picture2_OLEDragDrop(const QMimeData* Data);

    // Render and playback (Form1_Render.cpp).
    void mnGenerate_Click();
    // The save dialog for the output file: path gets the chosen name, ending in ".wav". False when
    // cancelled, or when the user will not replace the file of that name.
    bool AskOutputFile(QString& path);
    bool RunBatchAndWait(const QString& batch, const QString& output);
    // Renders notes first..last into the selection file "temp.wav" of the work folder.
    bool RenderSelection(qint32& first, qint32& last);
    // Plays notes first..last, rendering them unless the selection file is paused or playing.
    void PlaySelection(qint32& first, qint32& last);
    void mnPlayTemp_Click();
    void mnPlayAgain_Click();
    void mnPauseTemp_Click();
    void mnStopTemp_Click();
    void mnTempSaveAt_Click();
    void mnMCIPlay_Click();
    void mnMCIPause_Click();
    void mnMCIStop_Click();
    void btnPlay_Click();
    void btnPause_Click();
    void btnStop_Click();
    void mnToneGen_Click();
    void mnTonePlay_Click();

    // Voice bank tools (Form1_Voice.cpp).
    // Whether Ctrl is held at this moment; tests replace it.
    static std::function<bool()> CtrlKeyDown;
    void mnEditAlias_Click();
    void mnEditPrefixmap_Click();
    void lblVoice_Click();
    // Note properties, note defaults and the Mode2 commands (Form1_Props.cpp).
    // The note a context menu applies to.
    qint32 TargetNote = 0;
    void mnToneProp_Click();
    void mnPropRange_Click();
    void mnNoteDefaultBase_Click();
    void mnNoteDefaultEnv_Click();
    void ShowPitchControl();
    void mnNoteDefaultPitch_Click();
    void chkAutoPitchMode2_Click();
    void cmdRender_Click();
    void mnCurve_Click(int Index);
    void mnTonePitch_Click();
    void mnPitchEdit_Click();

    // Pitch editing (Form1_Pitch.cpp).
    void EditNotePitch();

    // ---- Lyric entry, inline lyric box, tempo commands (Form1_Lyric.cpp, Form1_Tempo.cpp) ----
    // InsertMode true inserts one note per word at the selection; false puts the words onto the
    // selected notes as lyrics.
    void EnterLyricLine(bool& InsertMode);
    void cmdLyricIns_Click();
    void cmdLyricRepl_Click();
    // Opens the inline lyric box over note i and puts the caret on it.
    void ShowLyricBox(qint32 i);
    // Closes an open inline lyric box, storing a changed text as the lyric of the caret note with
    // its undo step; true when the lyric changed. A roll press commits the box through it.
    bool CommitLyricBox();
    void Text1_KeyPress(qint16& KeyAscii);
    void Text1_LostFocus();
    void Text2_DblClick();
    // Opens the alias menu for note Index; no menu without candidates.
    void ShowAliasMenu(qint16& Index);
    void mnW0_Click(int Index);
    void txtTempo_Click();
    void mnSetTempo_Click();
    // ---- Piano roll view, drawing and overlays (Form1_Roll.cpp) ----
    // The view values the roll's coordinate rules read, taken from the members and controls.
    RollView View() const;
    bool CurveView() const;
    // Alt alone, or the pencil tool.
    bool IsPencilMode(int Shift) const;
    void DrawNoteOverlays(float T, qint32 i, qint32 x, qint32 y, qint32 w, bool selected, const QVariant& marker);
    void DrawMode2Curve(qint32 i, qint32 x, qint32 y, double kms, qint32 colour, const QVariant& marker);
    void DrawVibrato(qint32 i, qint32 selStart, qint32 x, qint32 y, double kms, qint32 colour,
                     const QVariant& marker);
    void DrawCurveSegment(double x1, double y1, double x2, double y2, qint32 colour, const QString& shape);
    void mnZoomIn_Click();
    void mnZoomOut_Click();
    void cmdZoomIn_Click();
    void cmdZoomOut_Click();
    void mnHeightLarge_Click();
    void mnHeightSmall_Click();
    void cmdHeightLarge_Click();
    void cmdHeightSmall_Click();
    void mnMeasure4_Click();
    void mnMeasure3_Click();
    void mnShowCurve_Click();
    void chkCurve_Click();
    void chkView_Click();
    void chkTraceMode_Click();
    void optMode_Click(int Index);
    void StatusBar1_PanelClick(int Index);

    // Note tools and plug-ins (Form1_Tools.cpp).
    void mnPlugin_Click(int Index);
    void mnPluginReload_Click();
    void mnAutoPitch_Click();
    void mnAutoComb_Click();
    void mnAutoBibrato_Click();
    void mnOmakase_Click();
    void mnSurffixBroker_Click();
    void mnVolumeFunc_Click();

    // Cross-fade, envelope and parameter-correction commands on the selection (Form1_Envelope.cpp).
    void cmdCrossFadeEnv_Click();
    void mnCrossFadeEnv_Click();
    void cmdCorrectCrossFade_Click();
    void mnCorrectCrossFade_Click();
    void mnResetEnvelop_Click();
    void cmdResetEnvelop_Click();
    void mnCorrectParams_Click();
    void cmdAcceptAutoCorrect_Click();
    void mnForStretch_Click();
    void mnEnvelope_Click();
    void mnEnvEdit_Click();

    // ---- Keyboard and note-list edit commands (Form1_Keys.cpp, Form1_Edit.cpp) ----
    // KeyCode: Enter 13, arrows 37..40, letters 65..90; Shift: 1 Shift + 2 Ctrl + 4 Alt.
    void Picture2_KeyUp(qint16 KeyCode, qint16 Shift);
    void mnCopy_Click();
    void mnCut_Click();
    void mnDelete_Click();
    void mnPaste_Click();
    void mnInsert_Click();
    void cmdInsR_Click();
    void mnToneIns_Click();
    void TransposeNotes(qint16 Delta, bool& NoHistory);
    void mnMoveUp_Click();
    void mnMoveDown_Click();
    void mnMoveNote_Click();
    void mnNoteMerge_Click();
    void mnQuontize_Click();
    void mnRemoveR_Click();
    void mnSearch_Click();
    void mnSearchRev_Click();
    void mnSelectAll_Click();
    void mnReleaseSelect_Click();
    void mnUndo_Click();
    void mnRedo_Click();
    void mnToneCpy_Click();
    void mnToneCut_Click();
    void mnTonePaste_Click();
    void mnToneDel_Click();
    void mnWordList_Click();
    void mnSelectAll2_Click();
    void mnShowReadme_Click();
    // Opens a document with the desktop's program and returns the opener's process id (see
    // Process::OpenWithDesktop); tests replace it.
    static std::function<qint64(const QString&)> OpenDocument;

    // Settings, sound list and About box (Form1_Dialogs.cpp).
    void mnOptions_Click();
    void mnVersion_Click();
    void mnInsertFrom_Click();
    // ---- SoundListOwner ----
    QWidget* OwnerWidget() override { return this; }
    QString TempoBoxText() const override;

    // ---- Piano roll navigation and mouse editing (Form1_Mouse.cpp) ----
    // The drag in progress; a press sets at most one.
    bool NoteDrag = false;
    bool PencilDrag = false;  // a pencil or range drag, decided at each event by IsPencilMode
    bool PitchPointDrag = false;
    bool VibratoHandleDrag = false;
    bool MidiPreview = false;
    qint32 DragX = 0;
    qint32 DragY = 0;
    float DragIntensity = 0;
    QString DragBefore;
    qint16 PointIndex = -1;
    qint16 HandleIndex = -1;
    bool MultiMoveCopy = false;
    bool InStrip = false;
    void NoteToRightEdge(qint32 Index);
    // True exactly when it scrolled.
    bool NoteToInSideWindow(qint32 Index);
    void NoteToLeftEdge(qint32 Index);
    void mnNoteNext_Click();
    void mnNoteBack_Click();
    void mnNoteTop_Click();
    void mnNoteLast_Click();
    void cmdNoteTop_Click();
    void cmdNoteLast_Click();
    void mnGotoTop_Click();
    void mnGotoEnd_Click();
    void cmdGoTop_Click();
    void cmdGoEnd_Click();
    void mnSelectNotes_Click();
    qint32 InsertIndexAtX(float& x);
    float InsertPointX(float& x);
    void SelectRange(qint16& ShiftState, bool Commit);
    // Button 1 left, 2 right, 4 middle; Shift 1 Shift, 2 Ctrl, 4 Alt; X and Y in twips.
    void Picture2_MouseDown(int Button, int Shift, double X, double Y);
    void Picture2_MouseMove(int Button, int Shift, double X, double Y);
    void Picture2_MouseUp(int Button, int Shift, double X, double Y);
    void Picture2_DblClick();
    void BeginNoteDrag(qint32 i, int Button, int Shift, double dx, double dy);
    void TrackNoteDrag(qint32 i, int Button, int Shift, double dx, double dy);
    void ApplyNoteDrag(qint32 i, int Button, int Shift, double dx, double dy);
    qint32 GetIntensity(qint32 i) const;
    void SetIntensity(qint32 i, qint32 v);
    // Sounds the note on the MIDI output and returns true; without one plays its tone sample, false.
    bool PreviewNoteOn(qint32 note);
    void PreviewNoteOff();
    void SpeakScale(qint32 note);
    void tmrMidiNote_Timer();

    // ---- MIDI devices, note input, follow (Form1_Midi.cpp) ----
    QCheckBox* chkMidiCnn;     // the input open
    QCheckBox* chkMidiIn;      // note input from it
    QCheckBox* chkSyncScroll;  // the roll follows its time code or clock
    QCheckBox* chkMidiMon;     // the output open
    // The MIDI state: note input and follow flags, clock, time code, preview note, follow place.
    MidiInHandler Midi{Song};
    void chkMidiCnn_Click();
    void chkMidiIn_Click();
    void chkSyncScroll_Click();
    void chkMidiMon_Click();
    void OnMidiInMessage(qint32 message, quint32 param, const QByteArray& data);
    void MidiPlay(qint32 spp) { Midi.MidiPlay(spp); }
    void GetPlayNotes1(qint32& st, qint32& en, qint32 tmc) { Midi.GetPlayNotes1(st, en, tmc); }
    void NoteSelectAndScroll(qint32 index);

    // ---- WindowHost ----
    int MsgBox(const QString& prompt, int style, const QString& title) override;
    void Redraw() override { RedrawAll(); }
    void UpdateTitle() override;
    void SetEditMenu(EditMenuItem item, const std::optional<QString>& caption, bool enabled) override;
    QString LyricLine() const override;
    void SetLyricLine(const QString& text) override;
    void SetTempoText(const QString& text) override;
    // With t = 0 the tempo box stays and the status bar shows the song tempo's beat.
    void ShowTempo(float t) override;
    void ResizeNoteRects(int count) override;
    void SetVoiceFileFlag(int index, qint16 flag) override;
    bool Mode2Checked() const override;

    // ---- RenderControls ----
    void SetRenderCommandsEnabled(bool enabled) override;
    void SetWindowEnabled(bool enabled) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildControls();
    // Lays out the first toolbar row anew so that no caption is cut or covered.
    void FitToolbarRow();
    void ConnectHandlers();
    // Start-up from the error convention on (steps 6 to 17).
    void LoadSteps();
    void LoadFormIcon();
    void OpenRecoveredSong();
    void ApplyWindowPlacement();
    void StoreWindowPlacement();
    void CleanWorkFolder(bool keepRecovery);
    // True when an unattended shut-down leaves the recovery file for the next start.
    bool KeepsRecoveryFile() const;
    void ConnectFileHandlers();
    void ConnectRenderHandlers();
    void ConnectVoiceHandlers();
    void ConnectPropHandlers();
    void ConnectLyricHandlers();
    void ConnectToolHandlers();
    void ConnectEnvelopeHandlers();
    // Runs handler whenever the menu item is chosen.
    void OnTriggered(QAction* action, void (Form1::*handler)());
    void ConnectKeyHandlers();
    // Keys pressed while the roll had the focus and not yet released: only their releases act.
    QSet<int> KeysPressedOnRoll;
    // The pencil's pointer or the default one over the roll; nothing else.
    void SetRollPointer(bool pencil);
    void ConnectEditHandlers();
    // The lyric line, the inline lyric box or the tempo box when it has the focus: edit keys act there.
    enum class TextBoxKey { Copy, Cut, Paste, SelectAll };
    QLineEdit* FocusedTextBox() const;
    bool SendToTextBox(TextBoxKey key);
    // The range and the typed unit (× 4) of quantize and rest removal; false when there is nothing
    // to do or the question was cancelled.
    bool AskUnitRange(const QString& prompt, qint32& first, qint32& last, double& unit);
    void SearchLyric(bool forward);
    // Tells the user when the opener of the readme ends without having opened it.
    void WatchReadmeOpener(const QString& readme, qint64 opener);
    void ConnectDialogHandlers();
    void ConnectRollHandlers();
    void ConnectMouseHandlers();
    void BuildMidiControls();
    void ConnectMidiHandlers();
    bool RollMouseEvent(QEvent* event);
    void HideDragFeedback();
    void MouseDownSteps(int Button, int Shift, double X, double Y);
    void MouseMoveSteps(int Button, int Shift, double X, double Y);
    void MouseUpSteps(int Button, int Shift, double X, double Y);
    void CommitPitchPoint();
    void InsertPencilNote();
    // The song changes of a note drag (Form1_NoteDrag.cpp), with their undo and redo texts.
    void ChangeDraggedNote(qint32 i, int Shift, QString& U, QString& D);
    // The selection ends held within the song's notes; the notes from SelStart to SelEnd.
    std::vector<qint32> LimitedSelection();
    // The history line deleting note index.
    static QString DeleteLine(qint32 index);
    double VisibleTicks() const;
    // Twips per ms at the caret note's tempo; 0 without one.
    double SelectedMsTwips() const;
    QString SelectionFile() const;
    // True when no file has the name path, else the user's answer to whether to replace it.
    bool MayReplace(const QString& path);
    // OutFile, taken from the project's folder unless absolute.
    QString OutputFilePath() const;

    EditorSongServices services_;
    ToolConsent toolConsent_;
};
