// Opening an old ".wsq" project: its song and the project settings of its "@set" lines.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "SongState.h"

class SongModel;
class WindowHost;

namespace WsqProject {

// Loads the voice bank index of a folder; an empty loader is OtoSettings::LoadOtoIni.
using VoiceIndexLoader = std::function<void(const QString& folder)>;

// An old project as its file holds it: the song and the text lines of its settings track(s).
struct WsqFile {
    SongState song{{0}, {0}, {}, {QString()}, 0};
    QStringList lines;
};

// Sets the project fields named by "@rem project=", "@set tempo=" / "@rem tempo=", "@set oto=",
// "@set tool=", "@set resamp=", "@set output=" and "@set flag=" lines (exact case, the last wins).
void ApplyWsqLines(SongModel& song, const QStringList& lines, const VoiceIndexLoader& loadOtoIni = {});

// Reads the file and touches no project, so one that cannot be read leaves the open song as it was:
// false, after "ファイル形式が正しくありません" is shown, for a file that is no SMF (or holds numbers no
// song keeps); other RuntimeErrors are passed on.
bool ReadWsqProject(WindowHost& host, const QString& path, WsqFile& file);

// Makes a read file the song of the freshly reset project; with notes, its setting lines apply.
void OpenWsqProject(SongModel& song, const WsqFile& file, const VoiceIndexLoader& loadOtoIni = {});

}  // namespace WsqProject
