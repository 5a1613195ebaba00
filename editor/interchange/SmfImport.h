// Opening Standard MIDI Files for import: the track list, one chosen track, and old ".wsq" projects.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace SmfImport {

// "1: name", "2: name", ... for the tracks in file order, stopping at the first missing chunk;
// empty when the file is no SMF or of format 2 or more. noteRow, when given, receives the row of the
// first listed track that holds a note (0 without one). RuntimeError 53 for a missing file.
QStringList ListSmfTracks(const QString& path, int* noteRow = nullptr);

// Appends the elements of track (1 = the first) at count, advancing count, with the first track's
// tempo events (or, without any, tempo) as the tempo list; tempo becomes the tempo the first new
// element is sung at.
// Returns the new count, or -1 when the file is no SMF (or of format 2 or more) or the track is
// missing. On a RuntimeError the arrays and count are put back as they were before it is raised.
qint32 ReadSmfSong(const QString& path, qint16 track, qint32& count, float& tempo, QList<qint32>& Lengs,
                   QStringList& Words, QList<qint32>& Notes, QStringList& Datas);

// Reads an old project from element 0: lines receives the text events of the first track (and of
// the second when the file declares more than two), tempo the first tempo event's BPM. Returns the
// element count, 0 when no note track follows, -1 when the file is no SMF or of format 2 or more.
// A first track without a tempo event raises RuntimeError 9.
qint32 ReadWsqFile(float& tempo, QStringList& lines, QList<qint32>& Lengs, QStringList& Words,
                   QList<qint32>& Notes, QStringList& Datas, const QString& path);

}  // namespace SmfImport
