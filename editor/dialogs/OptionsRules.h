// The options dialog's rules: validation of the cache limits, the cache policy, the voice root and the MIDI program list.
#pragma once

#include <QString>
#include <QStringList>

struct AppSettings;

namespace OptionsRules {

// The cache choices as the dialog shows them.
struct CacheChoice {
    bool enabled = false;
    enum Option { NoDelete, OnUnload, BySize, ByDate } option = NoDelete;
    QString sizeText;
    QString daysText;
};

// "期限の設定が不正" or "上限の設定が不正" for a chosen limit that reads as 0; empty when valid.
QString ValidateCache(const CacheChoice& choice);
// The choice the settings show at load (the last true flag wins); limits from the settings when enabled.
CacheChoice CacheFromSettings(const AppSettings& settings);
// Writes the choice into the settings; an unticked cache clears the flags and keeps the limits.
void StoreCache(const CacheChoice& choice, AppSettings& settings);

// The box's text for a voice root setting, and the setting for a box's text.
QString VoiceRootText(const QString& voiceRoot);
QString VoiceRootSetting(const QString& boxText);

// A registration name may not hold a comma: the settings file separates name and folder by one.
bool IsValidRegistrationName(const QString& name);

// The entries of program.txt: lines neither empty nor starting with "#", as written.
QStringList ReadProgramList(const QString& path);
// The program change an entry stands for: its leading number, rounded; 0 for none.
qint16 ProgramOfEntry(const QString& entry);

}  // namespace OptionsRules
