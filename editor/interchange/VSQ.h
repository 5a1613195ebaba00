// VSQ files: the song as a sequence whose voice track carries the part as an INI-like text.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace VSQ {

// The phonetic symbol of a lyric, looked up whole and exactly; "a" for a lyric not in the table.
QString KanaToPhonetic(const QString& lyric);

// The voice track's text: fixed head, event list, note events and lyric handles, every line ended by
// LF. The first note starts at tick 1920 (one measure ahead), 480 ticks per quarter. A lyric or an
// intensity holding CR or LF would add lines of its own: RuntimeError 5 names the note.
QString VsqText(const QList<qint32>& Lengs, const QStringList& Words, const QList<qint32>& Notes,
                const QStringList& Datas);

// Writes the song as a format-1 file: the conductor "Master Track" (tempo, 4/4, a tempo change for
// each element carrying "tempo=") and the voice track "Voice1" holding VsqText cut into text events.
// Nothing is written without elements. The file is built whole and renamed into place, so a failed
// export (a tempo of 0 or below, a text that does not fit) leaves any earlier file as it was.
void WriteVsqFile(float Tempo, const QList<qint32>& Lengs, const QStringList& Words, const QList<qint32>& Notes,
                  const QStringList& Datas, const QString& path);

// Reads the voice track `track` (1-based; corrected to 2 when it is 1 or out of range) into the
// arrays from element 0, with the new-note defaults, and returns the element count; Tempo takes the
// file's first tempo. 0 when the conductor or the chosen track is missing, -1 when the file is not
// an SMF of format 0 or 1. A file whose text cannot be read (no tempo, division 0) or whose lengths and
// ticks pass what a song holds raises RuntimeError ErrBadFileFormat; a failed read leaves the arrays
// and Tempo as they were. Each element carries the tempo where it begins; a rest is split where the
// tempo changes inside it.
qint32 ReadVsqSong(const QString& path, float& Tempo, QList<qint32>& Lengs, QStringList& Words,
                   QList<qint32>& Notes, QStringList& Datas, qint16& track);

}  // namespace VSQ
