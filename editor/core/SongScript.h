// The song script, the editor's own project file (also the crash-recovery file): writing and reading.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace NoteMan {

// The section of one note: "[#" header "]" and its key lines, every line ended by CR LF.
QString FormatNoteSection(const QString& header, qint32 length, const QString& lyric, qint32 note,
                          const QString& record);

// Merges the values of one section text into the given note; values that are missing or fail their
// checks leave the note's own value.
void ParseNoteSection(const QString& text, qint32& length, QString& lyric, qint32& note, QString& record);

// Creates or replaces the file; writes the notes 0 .. (number of Words) - 1.
void WriteSongScript(const QString& path, const QString& ProjectName, const QString& VoiceDir,
                     const QString& OutFile, const QString& CacheDir, const QString& Tool1,
                     const QString& Tool2, const QString& Flags, float Tempo, bool mode2,
                     const QList<qint32>& Lengs, const QStringList& Words, const QList<qint32>& Notes,
                     const QStringList& Datas);

// Reads the file's notes into the arrays from startIndex on and returns the index after the last stored
// note (also left in startIndex). Settings the file does not name keep their values; mode2 starts
// false. A missing file, or a known setting line without "=", raises RuntimeError.
qint32 ReadSongScript(const QString& path, QString& ProjectName, QString& VoiceDir, QString& OutFile,
                      QString& CacheDir, QString& Tool1, QString& Tool2, QString& Flags, float& Tempo,
                      bool& mode2, qint32& startIndex, QList<qint32>& Lengs, QStringList& Words,
                      QList<qint32>& Notes, QStringList& Datas);

// Reads the file as ReadSongScript would and raises what it raises, and the format error
// (SongLength::BadFormat) when its notes together last longer than the piano roll can show.
void CheckSongScriptLength(const QString& path);

// Whether a note's "Tempo" value is read back (a number that rounds to 4 .. 600): a tempo outside it
// would be lost between saving and opening.
bool KeepsNoteTempo(const QString& value);

// False for a file that is not empty yet holds no section head at all (a MIDI file, a binary file
// given the song script's extension): reading it would give an empty song that the next save would
// write over it. A missing file raises RuntimeError.
bool IsSongScriptFile(const QString& path);

// A value that as a whole reads as one decimal number (spaces around it allowed).
bool IsDecimalNumber(const QString& value, double& number);

}  // namespace NoteMan
