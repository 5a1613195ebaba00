// Helpers of the interchange tests: byte texts, track chunks, captured messages and the independent
// MIDI tools (mido, MIDIUtil) run under /usr/bin/python3.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

#include "../support/TestFiles.h"
#include "ErrorTrap.h"
#include "SMF.h"

namespace SmfTestTools {

// "00 FF 2F 00" from bytes, and back.
inline QByteArray Hex(const char* text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }
inline QString HexText(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex(' ').toUpper()); }

// A meta event with its delta time 0 ("00 FF type length text" in CP932).
inline QByteArray Meta(int type, const QString& text) {
    QByteArray bytes(1, '\0');
    SMF::AppendMetaText(bytes, quint8(type), text);
    return bytes;
}

// A track chunk around its event bytes, and a whole file of them.
inline QByteArray TrackChunk(const QByteArray& events) {
    const qint32 n = qint32(events.size());
    return QByteArray("MTrk") + char(n >> 24) + char(n >> 16) + char(n >> 8) + char(n) + events;
}

inline QByteArray SmfFile(int format, int division, const QList<QByteArray>& trackEvents) {
    QByteArray file = QByteArray("MThd") + Hex("00 00 00 06");
    for (int v : {format, int(trackEvents.size()), division}) file += char(v >> 8) + QByteArray(1, char(v));
    for (const QByteArray& events : trackEvents) file += TrackChunk(events);
    return file;
}

// The bodies of a file's track chunks, read by their lengths.
inline QList<QByteArray> TrackBodies(const QByteArray& file) {
    QList<QByteArray> out;
    qsizetype pos = 14;
    while (pos + 8 <= file.size()) {
        const QByteArray head = file.mid(pos + 4, 4);
        const qsizetype length =
            (quint8(head[0]) << 24) | (quint8(head[1]) << 16) | (quint8(head[2]) << 8) | quint8(head[3]);
        out.append(file.mid(pos + 8, length));
        pos += 8 + length;
    }
    return out;
}

inline QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Collects the messages shown while it lives.
class MessageCapture {
public:
    MessageCapture() {
        ErrorTrap::SetMessageSink([this](const QString& text, const QString& title) {
            messages.append(text);
            titles.append(title);
        });
    }
    ~MessageCapture() { ErrorTrap::SetMessageSink({}); }
    QStringList messages;
    QStringList titles;
};

inline constexpr const char* kPython = "/usr/bin/python3";

inline bool HasPythonModule(const QString& module) {
    QProcess p;
    p.start(QString::fromLatin1(kPython), {QStringLiteral("-c"), QStringLiteral("import ") + module});
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Runs a script of the fixtures folder; its standard output, or "" with a test failure.
inline QByteArray RunScript(const QString& script, const QStringList& args) {
    QProcess p;
    p.start(QString::fromLatin1(kPython),
            QStringList{QStringLiteral(VOKO_FIXTURES "/interchange/") + script} + args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << script.toStdString() << " failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return p.readAllStandardOutput();
}

// The file as mido reads it: {"type", "division", "tracks": [[{"tick", "type", ...}]]}; raw leaves
// texts as their bytes, one character per byte.
inline QJsonObject MidoDump(const QString& path, bool raw = false) {
    const QStringList args = raw ? QStringList{QStringLiteral("--raw"), path} : QStringList{path};
    return QJsonDocument::fromJson(RunScript(QStringLiteral("mido_dump.py"), args)).object();
}

// Writes a file with mido from its JSON description (see mido_write.py).
inline void MidoWrite(const QByteArray& json, const QString& path) {
    RunScript(QStringLiteral("mido_write.py"), {QString::fromUtf8(json), path});
}

// Writes a file with MIDIUtil from its JSON description (see midiutil_write.py).
inline void MidiUtilWrite(const QByteArray& json, const QString& path) {
    RunScript(QStringLiteral("midiutil_write.py"), {QString::fromUtf8(json), path});
}

}  // namespace SmfTestTools

#define SKIP_WITHOUT_PYTHON_MODULE(module)                                                               \
    if (!SmfTestTools::HasPythonModule(QStringLiteral(module)))                                          \
    GTEST_SKIP() << "/usr/bin/python3 with the module " module " is missing (install python3-" << module \
                 << ")"
