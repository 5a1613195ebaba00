// The render cache: removing cached note renders, and the clean-up policies run at shut-down.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// A cached render is named "<note index>_<sample with "\" as "_">_<note name>_<length>.wav" in the
// cache folder. None of these operations reports anything: a file that cannot be deleted is skipped,
// and a folder that does not exist holds no files. Hidden files (a leading ".") are left alone, except
// the temporary files that killed tools left half written ("." + name + "." and six characters, no
// longer held by their writer): each clean-up takes them as the file of that name.
namespace RenderCache {

// The work folder's "temp.cache", used when a project names no cache folder.
QString DefaultCacheFolder();
// folder, or the default cache folder when folder is empty.
QString CacheFolderOf(const QString& folder);

// The renders of one note: "<index>_*.wav" (any letter case). An empty folder means the default one.
void DeleteNoteCache(const QString& folder, qint32 index);
// Files whose name holds "_<key>_" or begins with "<key>_", key being the sample (without extension)
// with every "\" written as "_"; matched with letter case. An empty folder means the default one.
void DeleteSampleCache(const QString& folder, const QString& sample);
// Files whose name begins with "<lyric with "\" as "_">_<note name>_", matched with letter case.
// An empty folder means the default one.
void DeleteLyricPitchCache(const QString& folder, const QString& lyric, qint32 noteNumber);

// These do nothing for an empty folder text.
void DeleteCacheWavs(const QString& folder);  // every "*.wav"
// Every file last written before now minus the setting CacheDeleteInterval days.
void DeleteOldCache(const QString& folder);
// When the files add up to more than CacheDeleteSize MB, deletes the oldest (by last write, then by
// name) until the total is below it. Sizes are summed in 64 bits, so any cache size is trimmed.
void TrimCacheSize(const QString& folder);

// The cached note renders ("<index>_*.wav") of cacheDir, or of the default cache folder when cacheDir
// is empty; other files stay, and a root folder is left alone.
void ClearCacheDir(const QString& cacheDir);

// True when path holds a whole note as the resampler writes it: a 44-byte RIFF/WAVE header whose
// data size accounts for every byte after it. A file cut short (a killed run, a full disk) is not.
bool IsWholeRender(const QString& path);
// Deletes each of files that exists but is not a whole render, so a render makes it again instead of
// joining a silent or cut note. Gives back the files that are whole.
QStringList DropDamagedRenders(const QStringList& files);
// Deletes each of files written since a failed run began: a resampler can write its note and still
// fail, and a later render must make that note again instead of joining it as cached.
void DropRendersSince(const QStringList& files, const QDateTime& since);

// The shut-down clean-up of a project's cache folder (nothing when cacheDir is empty): the first
// policy that is on of CacheDeleteOnUnload, CacheDeleteBySize, and CacheDeleteByDate with an interval
// above 0. The folder itself stays.
void CleanProjectCache(const QString& cacheDir);

}  // namespace RenderCache
