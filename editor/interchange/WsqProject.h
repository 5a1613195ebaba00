// Opening an old ".wsq" project: its song and the project settings of its "@set" lines.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class SongModel;
class WindowHost;

namespace WsqProject {

// Loads the voice bank index of a folder; an empty loader is OtoSettings::LoadOtoIni.
using VoiceIndexLoader = std::function<void(const QString& folder)>;

// Sets the project fields named by "@rem project=", "@set tempo=" / "@rem tempo=", "@set oto=",
// "@set tool=", "@set resamp=", "@set output=" and "@set flag=" lines (exact case, the last wins).
void ApplyWsqLines(SongModel& song, const QStringList& lines, const VoiceIndexLoader& loadOtoIni = {});

// Reads the file into the freshly reset song; with notes, applies its setting lines. A file that is no
// SMF shows "ファイル形式が正しくありません" and leaves the song empty. A RuntimeError leaves the song
// empty and is passed on.
void OpenWsqProject(SongModel& song, WindowHost& host, const QString& path,
                    const VoiceIndexLoader& loadOtoIni = {});

}  // namespace WsqProject
