// Song export as a Standard MIDI File: the editor's own layout and the "TM" and "AQ" flavours.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class SongModel;

namespace SmfExport {

// Writes the song as a format-1 file with the tracks "Control" (tempo, 4/4, the setting lines) and
// "Voice A" (the notes); mode is "", "TM" or "AQ". Nothing is written without elements. The file
// is built whole and renamed into place, so a failed export leaves any earlier file as it was.
void WriteSmfFile(float tempo, const QStringList& lines, const QList<qint32>& Lengs, const QStringList& Words,
                  const QList<qint32>& Notes, const QStringList& Datas, const QString& path,
                  const QString& mode);

// The project's exports in each flavour (the window announces the two outside flavours).
void ExportSmf(const SongModel& song, const QString& path);
void ExportSmfTM(const SongModel& song, const QString& path);
void ExportSmfAQ(const SongModel& song, const QString& path);

// "songtm.cfg" and "aquestone.cfg" of the program folder, read whole into their lists (empty when
// missing); each export in that flavour reads its table again.
void LoadSongTmTable();
void LoadAquesToneTable();
const QStringList& SongTmTable();
const QStringList& AquesToneTable();

// The table value of the last line whose syllable (field 2) begins the lyric; 0 without one.
// A value outside 0..255 raises RuntimeError 6.
quint8 SongTmProgram(const QString& lyric);
quint8 AquesToneValue(const QString& lyric);  // the lyric without "?"

}  // namespace SmfExport
