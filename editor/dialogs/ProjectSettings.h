// The project settings dialog's rules: names written back, the flag filter, the render cache and the voice bank list.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace ProjectSettings {

// A chosen file's folder: the path up to, not including, its last separator; empty without one.
QString ChosenFolder(const QString& path);
// Asks for a tool program with the file-open dialog the settings dialogs share; nothing when cancelled.
std::optional<QString> AskToolPath();

// ".wav" appended unless the name already ends so, in any letter case.
QString OutputName(const QString& text);
// The part of the voice combo's text after its last "\" (also "/").
QString OtoName(const QString& comboText);
// The flags without the characters a command line or a file name could take for their own.
QString FilterFlags(const QString& text);
// A change of voice folder, flags or resampler makes the cached renders stale.
bool CacheIsStale(const QString& oldFolder, const QString& newFolder, const QString& oldFlags,
                  const QString& newFlags, const QString& oldTool2, const QString& newTool2);

// The cache folder of a project: its own, or temp.cache in the work folder.
QString CacheFolder(const QString& cacheDir, const QString& tempFolder);
// True when the folder holds a cached note render ("<index>_*.wav").
bool HasCachedRenders(const QString& folder);

struct CacheDeletion {
    int deleted = 0;
    int failed = 0;
};
// Deletes the cached note renders of the folder, nothing else; an empty or root folder is left alone.
CacheDeletion DeleteCacheFiles(const QString& folder);

// The voice banks of the combo and the menu: names and folders kept in step.
class VoiceFolders {
public:
    QStringList Names;
    QStringList Folders;

    // One entry per VoiceList entry with a name and a folder.
    void Fill(const QStringList& voiceList);
    // The index of folder (exact); an unknown folder is appended, shown by name or else by itself.
    int Select(const QString& folder, const QString& name);
};

}  // namespace ProjectSettings
