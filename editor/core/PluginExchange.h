// The text a plug-in is handed for a range of notes, and the merge of its answer into the song.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace NoteMan {

// Runs the plug-in of that name on the exchange text and gives back its answer, or "" when there is
// none (the plug-in running window's go operation).
using PluginRunner = std::function<QString(const QString& pName, const QString& pDatas)>;

// The settings lines, the note before the range, the notes first..last that exist, the note after it.
QString PluginExchangeText(const QString& VoiceDir, const QString& CacheDir, qint32 first, qint32 last,
                           float tempo, const QList<qint32>& Lengs, const QStringList& Words,
                           const QList<qint32>& Notes, const QStringList& Datas);

// Applies the sections of an answer to the arrays, walking a position that starts at first; last follows
// the deletions and insertions. The caller recounts the notes.
void ApplyPluginAnswer(const QString& answer, qint32 first, qint32& last, QList<qint32>& Lengs,
                       QStringList& Words, QList<qint32>& Notes, QStringList& Datas);

// Hands the range to the plug-in and applies its answer: "True" when an answer was applied, else "" with
// the song untouched.
QString RunPluginExchange(const PluginRunner& go, const QString& pName, const QString& VoiceDir,
                          const QString& CacheDir, qint32 first, qint32& last, float tempo,
                          QList<qint32>& Lengs, QStringList& Words, QList<qint32>& Notes, QStringList& Datas);

}  // namespace NoteMan
