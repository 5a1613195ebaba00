// Small files the tests make: WAV files, executable shell scripts, and an application object.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <ostream>

// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace TestFiles {

inline void PutLe(QByteArray& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.append(static_cast<char>((value >> (8 * i)) & 0xff));
}

// A 16-bit PCM WAV file around data, frames interleaved.
inline QByteArray PcmWav(const QByteArray& data, int rate = 44100, int channels = 1) {
    QByteArray wav("RIFF");
    PutLe(wav, 36 + data.size(), 4);
    wav += "WAVEfmt ";
    PutLe(wav, 16, 4);
    PutLe(wav, 1, 2);
    PutLe(wav, channels, 2);
    PutLe(wav, rate, 4);
    PutLe(wav, rate * channels * 2, 4);
    PutLe(wav, channels * 2, 2);
    PutLe(wav, 16, 2);
    wav += "data";
    PutLe(wav, data.size(), 4);
    return wav + data;
}

// A WAV file of a 440 Hz tone: frames frames at rate, channels channels, 16-bit PCM.
inline QByteArray ToneWav(int frames, int rate = 44100, int channels = 1) {
    QByteArray data;
    for (int f = 0; f < frames; ++f) {
        const auto v = static_cast<int16_t>(std::lround(8000 * std::sin(2 * M_PI * 440 * f / rate)));
        for (int c = 0; c < channels; ++c) PutLe(data, static_cast<uint16_t>(v), 2);
    }
    return PcmWav(data, rate, channels);
}

// A mono 44100 Hz WAV file of these samples.
template <typename Samples>
inline QByteArray SamplesWav(const Samples& samples) {
    QByteArray data;
    for (const auto v : samples) PutLe(data, static_cast<uint16_t>(static_cast<int16_t>(v)), 2);
    return PcmWav(data);
}

inline void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
}

inline QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An executable /bin/sh script with body as its commands.
inline QString Script(const QString& path, const QByteArray& body) {
    Write(path, "#!/bin/sh\n" + body + "\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Whether the process pid still runs: it exists and is no zombie (an orphan may wait long to be collected).
inline bool Runs(qint64 pid) {
    const QByteArray stat = Read(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype end = stat.lastIndexOf(')');
    return pid > 0 && end >= 0 && end + 2 < stat.size() && stat[end + 2] != 'Z' && stat[end + 2] != 'X';
}

// Names in CP932 bytes, as banks unpacked from Windows archives hold them, are given as bytes: Qt reads
// file names as UTF-8 and cannot name such a file.
inline bool WriteNamedInBytes(const QByteArray& path, const QByteArray& bytes) {
    FILE* file = std::fopen(path.constData(), "wb");
    if (!file) return false;
    const bool whole = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), file) == size_t(bytes.size());
    return std::fclose(file) == 0 && whole;
}

// Removes a folder with everything in it, names in CP932 bytes too, which Qt could not remove.
class RemovedAtEnd {
public:
    explicit RemovedAtEnd(const QString& folder) : folder_(QFile::encodeName(folder).toStdString()) {}
    RemovedAtEnd(const RemovedAtEnd&) = delete;
    RemovedAtEnd& operator=(const RemovedAtEnd&) = delete;
    ~RemovedAtEnd() {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

private:
    std::string folder_;
};

// The one application object of a test program, for tests whose code dispatches events.
inline void EnsureApplication() {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance()) return;
    static QCoreApplication app(argc, argv);
}

}  // namespace TestFiles
