// The process-wide settings of setting.ini (AppSettings, one member per key) and the recent-file list.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Position and size of the main window in pixels (the "MainWindow" line).
struct WindowPlacement {
    qint32 Left = 0;
    qint32 Top = 0;
    qint32 Width = 0;
    qint32 Height = 0;
    bool operator==(const WindowPlacement&) const = default;
};

// Colours are red + 256 * green + 65536 * blue.
struct AppSettings {
    QStringList OtoList;             // "name TAB folder", 0-based
    QStringList History{QString()};  // position 0 always empty, paths at 1..n, newest first

    bool CacheEnable = false;
    bool CacheDeleteOnUnload = false;
    bool CacheDeleteBySize = false;
    qint32 CacheDeleteSize = 0;  // MB
    bool CacheDeleteByDate = false;
    qint32 CacheDeleteInterval = 0;  // days
    QString Tool1Path;
    QString Tool2Path;
    bool DebugMode = false;
    bool PropExpandDetail = false;

    qint32 COLOR_PIANO1 = 0xFFFFFF;
    qint32 COLOR_PIANO2 = 0x404040;
    qint32 COLOR_ROLL1 = 0xFFFFFF;
    qint32 COLOR_ROLL2 = 0xE0E0E0;
    qint32 COLOR_SEPA1 = 0xFF40FF;
    qint32 COLOR_SEPA2 = 0xFF8080;
    qint32 COLOR_BACK = 0xFFFFFF;
    qint32 COLOR_FORE = 0x000000;
    qint32 COLOR_SHADOW = 0x808080;
    qint32 COLOR_NOTE_NOR = 0xFFC000;
    qint32 COLOR_NOTE_TOP = 0xFF80FF;
    qint32 COLOR_NOTE_SEL = 0xFF40FF;
    qint32 COLOR_NOTE_TNOR = 0x000000;
    qint32 COLOR_NOTE_TTOP = 0x800000;
    qint32 COLOR_NOTE_TSEL = 0x800000;
    qint32 COLOR_NOTE_RNOR = 0xFFFFFF;
    qint32 COLOR_NOTE_RTOP = 0xC0C0C0;
    qint32 COLOR_NOTE_RSEL = 0x808080;
    qint32 COLOR_PTCH_SEL = 0x0000FF;
    qint32 COLOR_PTCH_NOR = 0xFF0000;
    qint32 COLOR_TEMPO_NOR = 0x0000FF;
    qint32 COLOR_TEMPO_ALL = 0xFF0000;

    QString TransformTitle;
    QString FormIcon;
    bool CheckVoiceFile = false;
    bool NonBatchMode = false;
    bool CompPitchDatas = true;
    bool EncPitchDatas = true;
    bool OldTime = false;
    bool NoCopyVoiceParam = false;
    bool ExcludeVowelOnSetParam = false;
    // Read from the file; the window sets it at shut-down to its normal-state placement, or resets it
    // when minimized or maximized so nothing is written.
    std::optional<WindowPlacement> MainWindow;
    QString VoiceRoot;  // empty: the program folder's "voice" folder
    QString DefaultVoice;
    bool MultiMove = true;
    bool OnlyConcat = false;
    QString MidiInDevName;
    QString MidiOutDevName;
    bool MidiSendNote = false;
    qint16 MidiProgramChange = 0;
    bool Mode2 = false;
    QString Mode2PBS = QStringLiteral("-40");
    QString Mode2PBW = QStringLiteral("80");
    QString Mode2VBR;
    qint32 Mode2VBRExclude = 0;
    QString DefaultEnv;
    qint16 DefaultVolume = 100;
    qint16 DefaultModulation = 0;
    QString DefaultFlags;
    bool SyncScroll = false;
    qint16 MTCFrameRate = 30;
};

namespace GlobalSettings {

AppSettings& App();

// Every value to its start value, then setting.ini; false when there is no file. A line whose value
// cannot be converted is skipped (its key keeps the start value). RuntimeError when the file is unreadable.
bool LoadSettings();
// Writes setting.ini anew (a new file renamed over the old one); RuntimeError naming the file and the
// reason when it cannot be written.
void SaveSettings();
// The text SaveSettings writes.
QString SettingsText();
// Reads settings text over the current values (no start values, no tool-path check).
void ApplySettingsText(const QString& text);

void ResetToStart();      // colours, lists and all other values to their start values
void SetDefaultColors();  // the colour start values
void ResetSettings();     // the non-colour start values (the lists are kept)
QString DefaultTool1Path();
QString DefaultTool2Path();

void AddHistory(const QString& path);
void RemoveHistory(const QString& path);  // the first entry equal to path
void RemoveHistory(int position);         // position 1..n; others change nothing

}  // namespace GlobalSettings
