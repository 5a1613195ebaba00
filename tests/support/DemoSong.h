// The demo song read as the editor opens a song script: voice bank and tools from the program folder.
#pragma once

#include <QString>

#include "GlobalSettings.h"
#include "OtoSettings.h"
#include "ProjectPaths.h"
#include "SongModel.h"
#include "SongScript.h"

// Returns the song's Mode2 flag (also set in the settings), which the window's check box would show.
inline bool LoadDemoSong(SongModel& song, const QString& path) {
    song.ClearSong();
    qint32 start = 0;
    bool mode2 = false;
    float tempo = song.Tempo;
    song.NoteCount = NoteMan::ReadSongScript(path, song.ProjectName, song.VoiceDir, song.OutFile,
                                             song.CacheDir, song.Tool1, song.Tool2, song.Flags, tempo, mode2,
                                             start, song.Lengs, song.Words, song.Notes, song.Datas);
    GlobalSettings::App().Mode2 = mode2;
    const ProjectPaths::PathContext c = ProjectPaths::CurrentContext();
    song.VoiceDir = ProjectPaths::ExpandVoiceDir(song.VoiceDir, c);
    song.Tool1 = ProjectPaths::ExpandToolPath(song.Tool1, c);
    song.Tool2 = ProjectPaths::ExpandToolPath(song.Tool2, c);
    song.Tempo = tempo;
    OtoSettings::LoadOtoIni(song.VoiceDir);
    return mode2;
}
