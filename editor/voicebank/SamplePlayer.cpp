// How the voice bank tools play samples and previews; tests install a recorder in its place.
#include "SamplePlayer.h"

#include "Media.h"
#include "Module1.h"

namespace {

// The default player, which passes each call on to the Media and Module1 layers.
class MediaSamplePlayer final : public SamplePlayer {
public:
    void PlayFile(const QString& path) override {
        // A copy is needed because path is const. Backslashes become "/" and the path is quoted so
        // that spaces stay within one argument.
        QString quoted = path;
        Media::Instance().SendString(QStringLiteral("Play \"") + quoted.replace(u'\\', u'/') + u'"');
    }
    void Close(const QString& path) override { Module1::MciClose(path); }
    void OpenAndPlay(const QString& path) override {
        Module1::MciOpen(path);
        Module1::MciPlay(path);
    }
    void PlaySound(const QString& path) override { Module1::PlaySoundAsync(path); }
};

// A function-local static gives a single slot shared by Current and Install. It is empty until
// Install is called.
SamplePlayer*& Installed() {
    static SamplePlayer* player = nullptr;
    return player;
}

}  // namespace

// The slot is checked on every call, so an Install takes effect at once. The installed player is
// not owned here.
SamplePlayer& SamplePlayer::Current() {
    static MediaSamplePlayer media;
    return Installed() ? *Installed() : media;
}

void SamplePlayer::Install(SamplePlayer* player) { Installed() = player; }
