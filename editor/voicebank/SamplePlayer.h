// How the voice bank tools play samples and previews; tests install a recorder in its place.
#pragma once

#include <QString>

class SamplePlayer {
public:
    virtual ~SamplePlayer() = default;

    // The media command "Play" with the path: the device opens itself and stays open.
    virtual void PlayFile(const QString& path) = 0;
    // Closes the media alias of path.
    virtual void Close(const QString& path) = 0;
    // Opens path under its alias and plays it.
    virtual void OpenAndPlay(const QString& path) = 0;
    // Plays a WAV file once as a short sound.
    virtual void PlaySound(const QString& path) = 0;

    // The installed player, else the media layer's.
    static SamplePlayer& Current();
    // nullptr puts the media layer's player back.
    static void Install(SamplePlayer* player);
};
