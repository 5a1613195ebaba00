// Media control string commands by alias (open, play, pause, seek, status, close) and short sounds.
#pragma once

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

class RtAudio;
struct WaveClip;

// The devices the editor opens by alias, mixed into one audio output. Where no sound device can be
// opened, a silent output driven by the clock takes its place, so positions and modes advance the
// same way without sound.
class Media {
public:
    enum class Output { Auto, Silent };
    using Clock = std::function<double()>;  // seconds, any origin

    // Errors the commands report; ErrorString gives their texts.
    enum Error {
        Done = 0,
        ErrUnknownCommand = 1,
        ErrNotOpen,
        ErrFileNotFound,
        ErrBadFile,
        ErrAliasInUse,
        ErrBadArgument,
    };

    // clock: the silent output's time; empty means the steady clock.
    explicit Media(Output output = Output::Auto, Clock clock = {});
    ~Media();
    Media(const Media&) = delete;
    Media& operator=(const Media&) = delete;

    // The editor's devices; silent when the environment sets VOKO_AUDIO=silent.
    static Media& Instance();

    // Runs one command and returns Done or an error; answer receives a status query's answer.
    //   open <file> [type <t>] [alias <a>]      (the alias defaults to the file text)
    //   close <a>|all    play <a>|<file> [from <ms>] [to <ms>]    pause <a>   resume <a>   stop <a>
    //   seek <a> to start|end|<ms>    status <a> mode|position|length|ready
    // Words may be quoted with double quotes; aliases and words compare without letter case.
    int SendString(const QString& command, QString* answer = nullptr);
    static QString ErrorString(int error);

    // Plays a WAV file once, replacing a sound still playing; an empty or unreadable file just stops it.
    void PlaySound(const QString& file);

    // The absolute path of the file open under alias, empty when the alias is not open.
    QString FileOf(const QString& alias);

    bool IsSilent();

private:
    struct Device;

    void EnsureOutput();
    bool OpenSoundDevice();
    void Pump();
    void Render(float* out, unsigned frames);
    static int Callback(void* out, void* in, unsigned frames, double time, unsigned status, void* self);
    Device* Find(const QString& alias);
    int Open(const QStringList& words);
    int Play(const QStringList& words);

    std::mutex mutex_;
    Output output_;
    Clock clock_;
    double lastTime_ = -1;
    bool outputChosen_ = false;
    std::map<QString, std::unique_ptr<Device>> devices_;  // by lower-case alias
    std::unique_ptr<Device> sound_;
    std::unique_ptr<RtAudio> audio_;  // last, so its thread stops before the devices go
};
