// Media control string commands by alias over RtAudio, or over a silent clock-driven output.
#include "Media.h"

#include <rtaudio/RtAudio.h>

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <cmath>

#include "Fs.h"
#include "WaveClip.h"

namespace {

// The stream opens at this rate, and Advance steps a clip by clip.rate / kOutputRate frames per
// output frame: a 22050 Hz clip moves 0.5 of its frames per output frame, a 48000 Hz one about
// 1.088.
constexpr unsigned kOutputRate = 44100;

// Only Playing moves a device; Paused and Stopped both keep the position, and the difference
// matters to resume and to play at the clip's end.
enum class Mode { Stopped, Playing, Paused };

// Splits on spaces and tabs; a double-quoted run is one word without its quotes, so a path may
// hold spaces: open "a b.wav" alias x gives open, a b.wav, alias, x. An unclosed quote takes the
// rest of the command.
QStringList Words(const QString& command) {
    QStringList words;
    const int n = command.size();
    for (int i = 0; i < n;) {
        if (command[i] == ' ' || command[i] == '\t') {
            ++i;
        } else if (command[i] == '"') {
            // With no closing quote, end is n and i becomes n + 1, which ends the loop.
            const int close = command.indexOf('"', i + 1);
            const int end = close < 0 ? n : close;
            words << command.mid(i + 1, end - i - 1);
            i = end + 1;
        } else {
            int end = i;
            while (end < n && command[end] != ' ' && command[end] != '\t') ++end;
            words << command.mid(i, end - i);
            i = end;
        }
    }
    return words;
}

// Every keyword match ignores letter case, so PLAY and play are the same verb.
bool Is(const QString& word, const char* keyword) { return word.compare(keyword, Qt::CaseInsensitive) == 0; }

// Accepts only a whole non-negative number: 1.5 and -3 fail. ms is overwritten even when it fails.
bool Milliseconds(const QString& text, qint64& ms) {
    bool ok = false;
    ms = text.toLongLong(&ok);
    return ok && ms >= 0;
}

// A steady clock, so a change of the wall clock cannot make silent playback jump.
double NowSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// One opened clip and its playback state. The position is fractional so resampling keeps its place
// between calls.
struct Media::Device {
    QString file;
    WaveClip clip;
    double position = 0;  // in the file's frames
    qint64 end = 0;       // where playing stops
    Mode mode = Mode::Stopped;

    // Rounds to the nearest frame and caps at the clip's length: 1500 ms at 22050 Hz is frame
    // 33075.
    qint64 FromMs(qint64 ms) const {
        return std::min<qint64>(clip.Frames(), static_cast<qint64>(std::llround(ms * clip.rate / 1000.0)));
    }
    qint64 ToMs(double frames) const { return std::llround(frames * 1000.0 / clip.rate); }

    // Moves the device on by the output's frames, mixing it into out when there is one.
    void Advance(float* out, unsigned frames) {
        if (mode != Mode::Playing) return;
        const double step = static_cast<double>(clip.rate) / kOutputRate;
        if (out == nullptr) {
            position += step * frames;
        } else {
            for (unsigned i = 0; i < frames && position < end; ++i, position += step) {
                const qint64 at = static_cast<qint64>(position);
                // Capping next at end - 1 keeps interpolation from reading past the stop point; at
                // the last frame a and b are the same sample.
                const qint64 next = std::min(at + 1, end - 1);
                const float frac = static_cast<float>(position - at);
                for (int c = 0; c < 2; ++c) {
                    // A mono clip feeds both output channels; with more than two channels only the
                    // first two are heard.
                    const int ch = std::min(c, clip.channels - 1);
                    const float a = clip.samples[at * clip.channels + ch];
                    const float b = clip.samples[next * clip.channels + ch];
                    // Linear interpolation, added rather than stored so every playing device and
                    // the sound mix into one buffer.
                    out[i * 2 + c] += a + (b - a) * frac;
                }
            }
        }
        // Pinning the position to end makes status position report the stop point rather than an
        // overshoot from the silent path.
        if (position >= end) {
            position = static_cast<double>(end);
            mode = Mode::Stopped;
        }
    }
};

// A clock can be given, as tests do; without one the steady clock is used.
Media::Media(Output output, Clock clock) : output_(output), clock_(std::move(clock)) {
    if (!clock_) clock_ = NowSeconds;
}

Media::~Media() {
    if (audio_ && audio_->isStreamOpen()) audio_->closeStream();
}

Media& Media::Instance() {
    // VOKO_AUDIO=silent forces the clock-driven output; otherwise a sound device is tried on first
    // need.
    static Media media(qEnvironmentVariable("VOKO_AUDIO") == "silent" ? Output::Silent : Output::Auto);
    return media;
}

// A code not listed here gives an empty string.
QString Media::ErrorString(int error) {
    switch (error) {
        case Done:
            return "エラーはありません。";
        case ErrUnknownCommand:
            return "解釈できないコマンドです。";
        case ErrNotOpen:
            return "このエイリアスのデバイスは開かれていません。";
        case ErrFileNotFound:
            return "ファイルが見つかりません。";
        case ErrBadFile:
            return "再生できないファイル形式です。";
        case ErrAliasInUse:
            return "このエイリアスは既に使われています。";
        case ErrBadArgument:
            return "コマンドの引数が正しくありません。";
        default:
            return {};
    }
}

bool Media::IsSilent() {
    std::lock_guard lock(mutex_);
    EnsureOutput();
    return !audio_;
}

// The choice is made once: if no sound device opens, the output stays silent and is not tried
// again.
void Media::EnsureOutput() {
    if (outputChosen_) return;
    outputChosen_ = true;
    if (output_ == Output::Auto) OpenSoundDevice();
}

// Pulse first, then ALSA, each only when RtAudio was built with it; the first that opens and
// starts a stereo float stream is kept.
bool Media::OpenSoundDevice() {
    std::vector<RtAudio::Api> compiled;
    RtAudio::getCompiledApi(compiled);
    // JACK is left out: probing it without a server floods stderr, and its users run a Pulse bridge.
    for (RtAudio::Api api : {RtAudio::LINUX_PULSE, RtAudio::LINUX_ALSA}) {
        if (std::find(compiled.begin(), compiled.end(), api) == compiled.end()) continue;
        // Without a sound card ALSA has nothing to offer but complaints on stderr.
        if (api == RtAudio::LINUX_ALSA && QDir("/dev/snd").entryList({"pcmC*"}, QDir::System).isEmpty())
            continue;
        try {
            auto audio = std::make_unique<RtAudio>(api);
            audio->showWarnings(false);
            if (audio->getDeviceCount() == 0) continue;
            RtAudio::StreamParameters parameters;
            parameters.deviceId = audio->getDefaultOutputDevice();
            parameters.nChannels = 2;
            unsigned frames = 512;
            // The stream calls Callback with this Media as its user data; frames may be changed by
            // RtAudio.
            audio->openStream(&parameters, nullptr, RTAUDIO_FLOAT32, kOutputRate, &frames, &Callback, this);
            audio->startStream();
            audio_ = std::move(audio);
            return true;
        } catch (const std::exception&) {
        }
    }
    return false;
}

// Runs on the audio thread. The buffer is zeroed first because Render adds into it; the lock keeps
// commands from changing devices mid-mix.
int Media::Callback(void* out, void*, unsigned frames, double, unsigned, void* self) {
    auto* media = static_cast<Media*>(self);
    std::fill_n(static_cast<float*>(out), frames * 2, 0.0f);
    std::lock_guard lock(media->mutex_);
    media->Render(static_cast<float*>(out), frames);
    return 0;
}

// With out null this only moves positions, as the silent output needs. Clamping keeps several loud
// devices mixed together within the float range.
void Media::Render(float* out, unsigned frames) {
    for (auto& [alias, device] : devices_) device->Advance(out, frames);
    if (sound_) sound_->Advance(out, frames);
    if (out) {
        for (unsigned i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
    }
}

// The silent output moves every device on by the time passed since the last command.
void Media::Pump() {
    // With a real output the callback moves devices, so only the time is recorded; the same
    // happens while lastTime_ is still negative.
    const double now = clock_();
    if (lastTime_ < 0 || audio_) {
        lastTime_ = now;
        return;
    }
    // Elapsed time becomes whole output frames, and lastTime_ moves on only by those frames, so
    // the fraction carries over: 0.0101 s gives 445 frames and keeps the rest for next time.
    const double elapsed = std::max(0.0, now - lastTime_);
    const auto frames = static_cast<unsigned>(std::min(elapsed * kOutputRate, 4.0e9));
    lastTime_ += static_cast<double>(frames) / kOutputRate;
    Render(nullptr, frames);
}

// Aliases are stored in lower case, so any letter case finds them.
Media::Device* Media::Find(const QString& alias) {
    const auto it = devices_.find(alias.toLower());
    return it == devices_.end() ? nullptr : it->second.get();
}

QString Media::FileOf(const QString& alias) {
    std::lock_guard lock(mutex_);
    const Device* device = Find(alias);
    return device ? device->file : QString();
}

// Pump runs first so every device's position is current before the command reads or changes it. An
// empty command is unknown; a verb without a target is a bad argument.
int Media::SendString(const QString& command, QString* answer) {
    std::lock_guard lock(mutex_);
    Pump();
    if (answer) answer->clear();
    const QStringList words = Words(command);
    if (words.size() < 2) return words.isEmpty() ? ErrUnknownCommand : ErrBadArgument;
    const QString& verb = words[0];
    if (Is(verb, "open")) return Open(words);
    if (Is(verb, "play")) return Play(words);
    if (Is(verb, "close")) {
        // close all always means every device, never an alias named all; the sound from PlaySound
        // is not a device and keeps playing.
        if (Is(words[1], "all")) {
            devices_.clear();
            return Done;
        }
        return devices_.erase(words[1].toLower()) ? Done : ErrNotOpen;
    }
    Device* device = Find(words[1]);
    if (Is(verb, "pause") || Is(verb, "resume") || Is(verb, "stop") || Is(verb, "seek") ||
        Is(verb, "status")) {
        if (!device) return ErrNotOpen;
    } else {
        return ErrUnknownCommand;
    }
    if (Is(verb, "pause")) {
        // Pausing a stopped device does nothing and still succeeds.
        if (device->mode == Mode::Playing) device->mode = Mode::Paused;
        return Done;
    }
    if (Is(verb, "resume")) {
        if (device->mode == Mode::Paused) device->mode = Mode::Playing;
        return Done;
    }
    // The position stays, so a later play continues from here unless it was at the end.
    if (Is(verb, "stop")) {
        device->mode = Mode::Stopped;
        return Done;
    }
    if (Is(verb, "seek")) {
        qint64 ms = 0;
        // Only seek alias to start, to end or to a number of milliseconds is accepted.
        if (words.size() != 4 || !Is(words[2], "to")) return ErrBadArgument;
        if (Is(words[3], "start")) {
            device->position = 0;
        } else if (Is(words[3], "end")) {
            device->position = static_cast<double>(device->clip.Frames());
        } else if (Milliseconds(words[3], ms)) {
            device->position = static_cast<double>(device->FromMs(ms));
        } else {
            return ErrBadArgument;
        }
        device->mode = Mode::Stopped;  // seeking stops playback
        return Done;
    }
    // status
    if (words.size() != 3) return ErrBadArgument;
    QString result;
    if (Is(words[2], "mode")) {
        result = device->mode == Mode::Playing  ? "playing"
                 : device->mode == Mode::Paused ? "paused"
                                                : "stopped";
    } else if (Is(words[2], "position")) {
        result = QString::number(device->ToMs(device->position));
    } else if (Is(words[2], "length")) {
        result = QString::number(device->ToMs(static_cast<double>(device->clip.Frames())));
    } else if (Is(words[2], "ready")) {
        // A clip is loaded whole at open, so an open device is always ready.
        result = "true";
    } else {
        return ErrBadArgument;
    }
    if (answer) *answer = result;
    return Done;
}

// words[1] is the file. alias name replaces the default alias, type and its value are skipped,
// wait and shareable are ignored: open v.wav type waveaudio alias v opens v.wav as v.
int Media::Open(const QStringList& words) {
    QString alias = words[1];
    for (int i = 2; i < words.size(); ++i) {
        if ((Is(words[i], "alias") || Is(words[i], "type")) && i + 1 < words.size()) {
            if (Is(words[i], "alias")) alias = words[i + 1];
            ++i;
        } else if (!Is(words[i], "wait") && !Is(words[i], "shareable")) {
            return ErrBadArgument;
        }
    }
    // The alias is checked before the file is touched, so a taken alias wins over a missing file.
    if (Find(alias)) return ErrAliasInUse;
    const QString path = Fs::Native(words[1]);
    if (!Fs::IsFile(path)) return ErrFileNotFound;
    std::optional<WaveClip> clip = WaveClip::Load(path);
    if (!clip) return ErrBadFile;
    EnsureOutput();
    auto device = std::make_unique<Device>();
    device->file = QFileInfo(path).absoluteFilePath();
    device->clip = std::move(*clip);
    device->end = device->clip.Frames();
    devices_[alias.toLower()] = std::move(device);
    return Done;
}

// from or to without a valid millisecond value falls through and, not being wait or notify, is a
// bad argument: play x from -5 fails.
int Media::Play(const QStringList& words) {
    qint64 from = -1, to = -1;
    for (int i = 2; i < words.size(); ++i) {
        if (i + 1 < words.size() && Is(words[i], "from") && Milliseconds(words[i + 1], from)) {
            ++i;
        } else if (i + 1 < words.size() && Is(words[i], "to") && Milliseconds(words[i + 1], to)) {
            ++i;
        } else if (!Is(words[i], "wait") && !Is(words[i], "notify")) {
            return ErrBadArgument;
        }
    }
    Device* device = Find(words[1]);
    if (!device) {
        // A file named in place of an alias opens itself under its own name and stays open.
        const int opened = Open({"open", words[1]});
        // A missing file reads as an unknown alias, as the caller named one.
        if (opened != Done) return opened == ErrFileNotFound ? ErrNotOpen : opened;
        device = Find(words[1]);
    }
    EnsureOutput();
    const qint64 frames = device->clip.Frames();
    if (from >= 0) {
        device->position = static_cast<double>(device->FromMs(from));
    } else if (device->mode != Mode::Paused && device->position >= static_cast<double>(frames)) {
        device->position = 0;  // played to its end: play means from the start again
    }
    // A to beyond the clip is capped at its length by FromMs.
    device->end = to >= 0 ? std::max<qint64>(device->FromMs(to), 0) : frames;
    // from at or past to leaves the device stopped, and the command still succeeds.
    device->mode = device->position < static_cast<double>(device->end) ? Mode::Playing : Mode::Stopped;
    return Done;
}

// One sound at a time: a new call replaces the last one, an empty name only silences it, and a
// file that fails to load leaves no sound.
void Media::PlaySound(const QString& file) {
    std::lock_guard lock(mutex_);
    Pump();
    sound_.reset();
    if (file.isEmpty()) return;
    std::optional<WaveClip> clip = WaveClip::Load(file);
    if (!clip) return;
    EnsureOutput();
    sound_ = std::make_unique<Device>();
    sound_->file = file;
    sound_->clip = std::move(*clip);
    sound_->end = sound_->clip.Frames();
    sound_->mode = Mode::Playing;
}
