// What every fuzz target does first: no message boxes, and the input's first byte picks the Mode2 setting;
// and the scratch file through which targets hand their input to a reader.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "ErrorTrap.h"
#include "GlobalSettings.h"

// Returns the first byte (0 for an empty input); its low bit is Mode2, the rest is the target's own.
inline std::uint8_t BeginFuzzInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        ErrorTrap::SetMessageSink([](const QString&, const QString&) {});
        return true;
    }();
    (void)quiet;
    const std::uint8_t pick = size > 0 ? data[0] : 0;
    GlobalSettings::App().Mode2 = (pick & 1) != 0;
    return pick;
}

// The input after its first byte.
inline QByteArray AfterFirstByte(const std::uint8_t* data, std::size_t size) {
    return size > 0 ? QByteArray(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1)) : QByteArray();
}

// Writes bytes to this process's own file name_<pid>extension in the temporary folder; returns its path.
inline QString WriteScratchFile(const QByteArray& bytes, const char* name, const char* extension) {
    QFile file(QDir::tempPath() + QStringLiteral("/%1_%2%3")
                                      .arg(QLatin1String(name))
                                      .arg(QCoreApplication::applicationPid())
                                      .arg(QLatin1String(extension)));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
    return file.fileName();
}
