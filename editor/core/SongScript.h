// Writing the song script, the editor's own project file (also the crash-recovery file).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace NoteMan {

// The section of one note: "[#" header "]" and its key lines, every line ended by CR LF.
QString FormatNoteSection(const QString& header, qint32 length, const QString& lyric, qint32 note,
                          const QString& record);

// Creates or replaces the file; writes the notes 0 .. (number of Words) - 1.
void WriteSongScript(const QString& path, const QString& ProjectName, const QString& VoiceDir,
                     const QString& OutFile, const QString& CacheDir, const QString& Tool1,
                     const QString& Tool2, const QString& Flags, float Tempo, bool mode2,
                     const QList<qint32>& Lengs, const QStringList& Words, const QList<qint32>& Notes,
                     const QStringList& Datas);

}  // namespace NoteMan
