// A WAV or AIFF file decoded for playback: float samples of one or two channels at the file's rate.
#pragma once

#include <QString>
#include <optional>
#include <vector>

struct WaveClip {
    int rate = 44100;
    int channels = 1;            // 1 or 2; further channels of the file are dropped
    std::vector<float> samples;  // interleaved, -1..1

    qint64 Frames() const { return channels > 0 ? static_cast<qint64>(samples.size()) / channels : 0; }

    // Empty when the file is missing or is neither a PCM (8/16/24/32-bit) or float WAV file nor a PCM
    // AIFF file. A data chunk whose size runs past the end of the file (a file still being written) is
    // taken up to the end.
    static std::optional<WaveClip> Load(const QString& path);
    static std::optional<WaveClip> Parse(const QByteArray& bytes);
};
