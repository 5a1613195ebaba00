// Helpers of the interchange tests: byte texts, track chunks, captured messages and the independent
// MIDI tools (mido, MIDIUtil) run under /usr/bin/python3.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "../support/TestFiles.h"
#include "Codepage.h"
#include "ErrorTrap.h"
#include "NoteMan.h"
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

// A VSQ file made by hand: the conductor's tempo events ("tick micros"), and the voice track's text
// cut into "DM:" events of at most `piece` bytes, with extra events before them.
inline QByteArray VsqFile(const QStringList& tempos, const QString& text, int division = 480, int piece = 119,
                          const QByteArray& extraEvents = {}) {
    QByteArray conductor = Meta(3, "Master Track");
    qint32 last = 0;
    for (const QString& t : tempos) {
        const qint32 tick = t.section(' ', 0, 0).toInt();
        SMF::AppendVarLen(conductor, tick - last);
        last = tick;
        SMF::AppendBytes(conductor, Hex("FF 51 03"));
        SMF::Append24BE(conductor, t.section(' ', 1, 1).toInt());
    }
    conductor += Hex("00 FF 2F 00");
    QByteArray voice = Meta(3, "Voice1") + extraEvents;
    const QByteArray bytes = Codepage::ToAnsi(text);
    for (qsizetype at = 0, k = 0; at < bytes.size(); at += piece, ++k) {
        const QByteArray chunk =
            "DM:" + QByteArray::number(k).rightJustified(4, '0') + ':' + bytes.mid(at, piece);
        voice += Hex("00 FF 01") + char(chunk.size()) + chunk;
    }
    voice += Hex("00 FF 2F 00");
    return SmfFile(1, division, {conductor, voice});
}

// Where the song starts each sung note of elements from .. count - 1, in seconds after element `from`
// begins: every element lasts its length at the tempo of the last "tempo" option up to it (tempo before
// any). Lengths in whole multiples of 4 ticks can end an element only within 2 ticks of a time, at the
// element's tempo: within is how near the note can start to a time; after an element of 4 ticks, the
// least a song holds, 4 ticks.
struct SungStart {
    double seconds;
    double within;
};
inline QList<SungStart> SungStarts(const QList<qint32>& Lengs, const QStringList& Words,
                                   const QStringList& Datas, qsizetype count, double tempo,
                                   qsizetype from = 0) {
    QList<SungStart> starts;
    double seconds = 0, within = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const QString option = NoteMan::GetNoteOption(Datas[i], QStringLiteral("tempo"));
        if (!option.isEmpty()) tempo = option.toDouble();
        if (i < from) continue;
        if (!NoteMan::IsRest(Words[i])) starts.append({seconds, within});
        seconds += Lengs[i] / 1920.0 * 60.0 / tempo;
        within = (Lengs[i] > 4 ? 2 : 4) / (32.0 * tempo) + 1e-9;
    }
    return starts;
}

// The seconds alone.
inline QList<double> NoteStarts(const QList<qint32>& Lengs, const QStringList& Words,
                                const QStringList& Datas, qsizetype count, double tempo, qsizetype from = 0) {
    QList<double> starts;
    for (const SungStart& start : SungStarts(Lengs, Words, Datas, count, tempo, from))
        starts << start.seconds;
    return starts;
}

// A tempo event of a file made in a test (microseconds a quarter from its tick on), and a note of it.
struct FileTempo {
    qint32 tick;
    qint32 micros;
};
struct FileNote {
    qint32 on, off;
};

// The seconds a player takes to tick, from the tempo events (the first at tick 0).
inline double FileSeconds(const QList<FileTempo>& tempos, int division, qint32 tick) {
    double seconds = 0;
    for (qsizetype i = 0; i < tempos.size(); ++i) {
        const qint32 end = i + 1 < tempos.size() ? std::min(tick, tempos[i + 1].tick) : tick;
        if (end > tempos[i].tick)
            seconds += (end - tempos[i].tick) * double(tempos[i].micros) / 1e6 / division;
    }
    return seconds;
}

// The events of a track of the tempo events and notes (MIDI note 60), not yet ended. At one tick note
// offs come first, then tempo events, then note ons (a note of no time with its off).
inline QByteArray TimedEvents(const QList<FileTempo>& tempos, const QList<FileNote>& notes) {
    struct Event {
        qint32 tick;
        int rank;
        QByteArray bytes;
    };
    QList<Event> events;
    for (const FileTempo& t : tempos) {
        QByteArray bytes = Hex("FF 51 03");
        SMF::Append24BE(bytes, t.micros);
        events.append({t.tick, 1, bytes});
    }
    for (const FileNote& note : notes) {
        if (note.off == note.on) {
            events.append({note.on, 2, Hex("90 3C 64 00 80 3C 00")});
        } else {
            events.append({note.on, 2, Hex("90 3C 64")});
            events.append({note.off, 0, Hex("80 3C 00")});
        }
    }
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.rank < b.rank;
    });
    QByteArray track;
    qint32 last = 0;
    for (const Event& e : events) {
        SMF::AppendVarLen(track, e.tick - last);
        track += e.bytes;
        last = e.tick;
    }
    return track;
}

// A seeded song of notes and rests with lengths of multiples of 4, a third of the elements carrying a
// tempo option of two decimals.
struct TempoSong {
    QList<qint32> Lengs, Notes;
    QStringList Words, Datas;
};
inline TempoSong RandomTempoSong(int count, quint32 seed) {
    QRandomGenerator random(seed);
    TempoSong song;
    for (int i = 0; i < count; ++i) {
        song.Words << (random.bounded(3) == 0 ? QStringLiteral("R") : QStringLiteral("あ"));
        song.Notes << 30 + random.bounded(24);
        song.Lengs << 4 * random.bounded(10, 1000);
        song.Datas << (random.bounded(3) == 0 ? QStringLiteral("\t\t\t\t\ttempo=%1.%2")
                                                    .arg(random.bounded(40, 300))
                                                    .arg(random.bounded(100), 2, 10, QChar('0'))
                                              : QString());
    }
    return song;
}

// Every note starts within a millisecond of where it should.
inline void ExpectSameTimes(const QList<double>& got, const QList<double>& want) {
    ASSERT_EQ(got.size(), want.size());
    int off = 0;
    for (qsizetype i = 0; i < want.size(); ++i) off += std::abs(got[i] - want[i]) > 0.001;
    EXPECT_EQ(off, 0) << "notes sung at another time; the last at " << got.last() << " s, not "
                      << want.last();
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
