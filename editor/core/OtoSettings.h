// The voice bank index (oto.ini of a bank and its sub-folders), its prefix map and the lyric helpers.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace OtoSettings {

// Fields of an OtoEntry: file, alias, offset, consonant, blank, pre-utterance, overlap.
inline constexpr int OtoFieldCount = 7;

// One row of prefix.map: the note name it is keyed by, and what to put around a lyric there.
struct PrefixMapEntry {
    QString key;
    QString prefix;
    QString suffix;
};

// The entries of the current bank in load order, each a TAB-separated OtoEntry text.
const QStringList& OtoEntries();

// Empties the index and the prefix map (one empty entry, one empty row).
void ResetVoiceIndex();

// Rebuilds the index from folder\oto.ini and the oto.ini of each direct sub-folder; a folder
// without one contributes its sample files. Every entry stays findable however large the bank.
void LoadOtoIni(const QString& folder);

// Exactly seven fields of the entry whose alias is key, else whose file is key + ".wav", else
// key + ".aiff"; on a hit key becomes that file name without ".wav"/".aiff". Of entries sharing
// a key the first loaded wins.
QStringList FindOtoEntry(QString& key);

// The alias of the first entry whose file is name + ".aiff" or name + ".wav", else name.
QString GetFileAlias(const QString& name);

// The .wav/.aiff files of folder, then those of each direct sub-folder as "sub\file".
QStringList ListVoiceFiles(const QString& folder);

// The fields of the entry a lyric sung on noteNumber maps to; pre and overlap from them (ms).
QStringList GetOtoPreOverlap(int noteNumber, const QString& lyric, float& pre, float& overlap);

// The effective pre-utterance and overlap of a note: its record's "pre:ovl", each missing part
// taken from the bank; 0 and 0 for a rest.
void GetNotePreOverlap(const QString& record, int noteNumber, const QString& lyric, float& pre,
                       float& overlap);

const QList<PrefixMapEntry>& PrefixMap();
// By NoteNumber: row number + 1 of the note's row, 0 for none.
const QList<int>& PrefixMapIndex();

// Reads folder\prefix.map; returns the number of rows (0 without the file).
int LoadPrefixMap(const QString& folder);

// The alias to look up for a lyric on a note; a lyric starting with "?" is taken literally.
QString ApplyPrefixMap(int noteNumber, const QString& lyric);

// The lyric that gives alias on noteNumber ("?" + name when the alias lacks the note's marks).
QString StripPrefixMap(int noteNumber, const QString& alias);

QString GetFirstMora(const QString& lyric);
QString ReduceToFirstMora(const QString& lyric);

// Aliases (and lower-cased sample names) whose last word begins with the lyric's first mora.
QStringList ListSameMoraAliases(const QString& lyric);

// The path of a cached render of the note, or "". The names tried are matched literally against
// the files of cacheFolder only.
QString FindCacheFile(const QString& cacheFolder, int noteIndex, const QString& lyric, int noteNumber);

}  // namespace OtoSettings
