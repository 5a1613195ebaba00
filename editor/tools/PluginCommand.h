// The plug-in command around a runner: the range, the undo and redo texts, the selection and the caches.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "PluginExchange.h"

class SongModel;

namespace PluginCommand {

// Hands the range to the plug-in and merges its answer into the arrays (NoteMan::RunPluginExchange).
using Exchange = std::function<QString(const NoteMan::PluginRunner& go, const QString& pName,
                                       const QString& VoiceDir, const QString& CacheDir, qint32 first,
                                       qint32& last, float tempo, QList<qint32>& Lengs, QStringList& Words,
                                       QList<qint32>& Notes, QStringList& Datas)>;

// Runs the plug-in name on the selection. The answer is merged into copies of the song arrays and
// becomes the song, with its undo step "プラグインの実行", its selection and its deleted caches, only
// when the merge completed; an error leaves song, history and caches as they were and is passed on.
// True when an answer was applied (the caller redraws).
bool RunPlugin(SongModel& song, const QString& name, const NoteMan::PluginRunner& go,
               const Exchange& exchange = NoteMan::RunPluginExchange);

}  // namespace PluginCommand
