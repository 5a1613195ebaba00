// The options dialog's rules: validation of the cache limits, the cache policy, the voice root and the MIDI program list.
#include "OptionsRules.h"

#include "Conventions.h"
#include "Fs.h"
#include "GlobalSettings.h"
#include "TextFile.h"

namespace OptionsRules {

QString ValidateCache(const CacheChoice& choice) {
    // Only the limit of the chosen option is checked; a text such as "abc" reads as 0 and is
    // rejected.
    if (choice.option == CacheChoice::ByDate && Conventions::Val(choice.daysText) == 0)
        return QStringLiteral("期限の設定が不正");
    if (choice.option == CacheChoice::BySize && Conventions::Val(choice.sizeText) == 0)
        return QStringLiteral("上限の設定が不正");
    return {};
}

CacheChoice CacheFromSettings(const AppSettings& s) {
    CacheChoice choice;
    // These defaults are shown only when the cache is off; with the cache on, the stored limits
    // replace them.
    choice.sizeText = QStringLiteral("1000");
    choice.daysText = QStringLiteral("30");
    if (!s.CacheEnable) return choice;
    choice.enabled = true;
    if (s.CacheDeleteOnUnload) choice.option = CacheChoice::OnUnload;
    if (s.CacheDeleteBySize) choice.option = CacheChoice::BySize;
    // ByDate is checked last, so when several flags are set the last true one decides the option.
    if (s.CacheDeleteByDate) choice.option = CacheChoice::ByDate;
    choice.sizeText = QString::number(s.CacheDeleteSize);
    choice.daysText = QString::number(s.CacheDeleteInterval);
    return choice;
}

void StoreCache(const CacheChoice& choice, AppSettings& s) {
    // Clearing all four flags first leaves at most one delete policy set. The limits are written
    // only for their own option, so the others keep their stored values.
    s.CacheEnable = s.CacheDeleteOnUnload = s.CacheDeleteBySize = s.CacheDeleteByDate = false;
    if (!choice.enabled) return;
    s.CacheEnable = true;
    switch (choice.option) {
        case CacheChoice::OnUnload:
            s.CacheDeleteOnUnload = true;
            break;
        case CacheChoice::BySize:
            s.CacheDeleteBySize = true;
            // Val reads the leading number and CLng rounds it, so "250.6" stores 251.
            s.CacheDeleteSize = Conventions::CLng(Conventions::Val(choice.sizeText));
            break;
        case CacheChoice::ByDate:
            s.CacheDeleteByDate = true;
            s.CacheDeleteInterval = Conventions::CLng(Conventions::Val(choice.daysText));
            break;
        case CacheChoice::NoDelete:
            break;
    }
}

QString VoiceRootText(const QString& voiceRoot) {
    // An empty setting is shown as "voice", and VoiceRootSetting maps "voice" back to empty, so a
    // box left unchanged stores nothing.
    return voiceRoot.isEmpty() ? QStringLiteral("voice") : voiceRoot;
}

QString VoiceRootSetting(const QString& boxText) {
    return boxText.isEmpty() || boxText == QLatin1String("voice") ? QString() : boxText;
}

bool IsValidRegistrationName(const QString& name) { return !name.contains(QLatin1Char(',')); }

QStringList ReadProgramList(const QString& path) {
    QStringList entries;
    // A missing file gives an empty list rather than an error.
    if (!Fs::IsFile(path)) return entries;
    for (const QString& line : TextFile::ReadAnsiLines(path)) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        entries.append(line);
    }
    return entries;
}

// The leading number is read and rounded: "12 Piano" gives 12, and an entry that starts with no
// number gives 0.
qint16 ProgramOfEntry(const QString& entry) { return Conventions::CInt(Conventions::Val(entry)); }

}  // namespace OptionsRules
