// Song export as a Standard MIDI File.
#include "SmfExport.h"

#include <algorithm>
#include <cmath>

#include "AppPaths.h"
#include "Conventions.h"
#include "Fs.h"
#include "NoteMan.h"
#include "RuntimeError.h"
#include "SMF.h"
#include "SongModel.h"
#include "TextFile.h"

using namespace SMF;

namespace SmfExport {
namespace {

// Writes a song as a format 1 Standard MIDI File with 480 ticks per quarter note and two tracks: a
// control track carrying the song's tempo, settings text lines and the tempo changes found in
// element records, and a voice track carrying each note. Element lengths are divided by 4 to give
// file ticks, and both tracks advance by the same VoiceTicks so their events line up. The mode
// picks what the voice track puts before each note-on: text events with the lyric and its items
// when empty, a program change from the songtm.cfg table for "TM", or a controller 0x0A value from
// the aquestone.cfg table for "AQ". Those tables live in function-local statics that VoiceTrack
// reloads each time it runs in its mode.
const QString kVoiceNotice = QStringLiteral(
    "このファイル形式は予告無く変更・廃止される可能性があります。\n"
    "対応プログラムを作成する場合はそのリスクを覚悟の上作成してください。");

// A function-local static, so the table is built on first use and shared by every lookup until it
// is replaced.
QStringList& TmTable() {
    static QStringList table;
    return table;
}

QStringList& AqTable() {
    static QStringList table;
    return table;
}

QStringList ReadTable(const QString& name) {
    const QString path = AppPaths::ReadPath(name);
    // A missing file gives an empty table, for which every lookup yields 0.
    return Fs::IsFile(path) ? TextFile::ReadAnsiLines(path) : QStringList();
}

quint8 TableValue(const QStringList& table, const QString& lyric) {
    // Searched from the last line back, so a later line wins over an earlier one. A line matches
    // when the lyric starts with its third tab field, so an empty third field matches any
    // non-empty lyric. The first field is rounded half to even: "2.5" gives 2.
    for (qsizetype i = table.size() - 1; i >= 0; --i) {
        const QStringList fields = table[i].split(u'\t');
        if (fields.size() < 3 || lyric.isEmpty() || !lyric.startsWith(fields[2])) continue;
        const double value = Conventions::RoundHalfEven(Conventions::Val(fields[0]));
        if (value < 0 || value > 255) throw RuntimeError(ErrOverflow);
        return quint8(value);
    }
    return 0;
}

template <typename T>
const T& At(const QList<T>& list, qsizetype i) {
    if (i < 0 || i >= list.size()) throw RuntimeError(ErrSubscript);
    return list[i];
}

// A byte inside a channel message must stay below 0x80: a larger one would read as a status byte.
quint8 DataByte(double value) {
    if (value < 0 || value > 127) throw RuntimeError(ErrOverflow);
    return quint8(value);
}

// The MIDI note of element i; one outside 0..127 names the note, so the user can find and mend it.
quint8 NoteKey(qint32 note, qsizetype i, const QString& lyric) {
    // Note 36 gives key 60; the sum is taken in 64 bits so that an extreme note cannot wrap before
    // the range check.
    const qint64 key = qint64(note) + 24;
    if (key < 0 || key > 127) {
        throw RuntimeError(ErrOverflow, QStringLiteral("ノート %1「%2」の音程はMIDIの範囲(0～127)外です: %3")
                                            .arg(i)
                                            .arg(lyric)
                                            .arg(key));
    }
    return quint8(key);
}

// The number that starts right after the first "tempo=" of a record, or nothing without one.
bool RecordTempo(const QString& record, double& value) {
    const qsizetype at = record.indexOf(QStringLiteral("tempo="));
    if (at < 0) return false;
    value = Conventions::Val(record.mid(at + 6));
    return true;
}

void AppendTempo(TrackBuffer& track, qint32 micros) {
    AppendByte(track, 0xFF);
    AppendByte(track, 0x51);
    AppendByte(track, 0x03);
    Append24BE(track, micros);
}

void AppendController(TrackBuffer& track, quint8 controller, quint8 value) {
    AppendByte(track, 0);
    AppendByte(track, 0xB0);
    AppendByte(track, controller);
    AppendByte(track, value);
}

void AppendEndOfTrack(TrackBuffer& track) { AppendBytes(track, QByteArray("\x00\xFF\x2F\x00", 4)); }

// The file ticks an element takes in the voice track: a rest's quarter ticks add to the gap before
// the next note, a note lasts at least 0.
qint32 VoiceTicks(qint32 length, const QString& word) {
    return NoteMan::IsRest(word) ? length / 4 : std::max(length / 4, 0);
}

TrackBuffer ControlTrack(float tempo, const QStringList& lines, const QList<qint32>& Lengs,
                         const QStringList& Words, const QStringList& Datas) {
    const qsizetype count = Words.size();
    // The track opens with the 0 delta of its first event, as each later event is written after
    // its own delta.
    TrackBuffer track(1, '\0');
    AppendMetaText(track, 0x03, QStringLiteral("Control"));
    AppendByte(track, 0);
    // The tempo as the song shows it: 4.8 gives 12,500,000 microseconds, not one less.
    const double bpm = Conventions::AsShown(tempo);
    AppendTempo(track, Conventions::CLng(Conventions::IntFloor(Conventions::Divide(60.0, bpm) * 1000000.0)));
    AppendBytes(track, QByteArray("\x00\xFF\x58\x04\x04\x02\x18\x08", 8));
    AppendByte(track, 0);
    AppendMetaText(track, 0x06, QStringLiteral("Setup"));
    AppendByte(track, 0);
    AppendMetaText(track, 0x01, QStringLiteral("Settings"));
    for (const QString& line : lines) {
        AppendByte(track, 0);
        AppendMetaText(track, 0x01, line);
    }
    // Each element moves on by the ticks the voice track gives it, so a change lands where its
    // element starts there.
    double since = 0;
    for (qsizetype j = 0; j < count; ++j) {
        double value = 0;
        if (RecordTempo(At(Datas, j), value)) {
            // The record's tempo is cut to two decimals before the division: "tempo=130.456" gives
            // 130.45 and floor(60000000 / 130.45) = 459946 microseconds.
            const double micros =
                Conventions::IntFloor(Conventions::Divide(60000000.0, Conventions::CutDecimals(value, 2)));
            // The delta is the ticks since the last tempo event written here: with two elements of
            // length 1920 and a tempo only in the second record, the change comes 480 ticks in.
            AppendVarLen(track, Conventions::CLng(since));
            AppendTempo(track, Conventions::CLng(micros));
            since = 0;
        }
        since += VoiceTicks(At(Lengs, j), Words[j]);
    }
    AppendEndOfTrack(track);
    return track;
}

// The "offset", "mod", "flag" and option items of a note's item text ("" when there are none).
QString ItemsText(const QStringList& fields) {
    QString items;
    // Fields 0, 2, 4 and 5 give offset, mod, flag and options; an offset of 0 or a mod of 100 is
    // left out, so a plain note yields no text.
    const double pre = Conventions::Val(fields[0]);
    if (pre != 0) items += QStringLiteral(" offset=") + Conventions::DoubleText(pre);
    if (!fields[2].isEmpty() && fields[2] != QStringLiteral("100"))
        items += QStringLiteral(" mod=") + fields[2];
    if (!fields[4].isEmpty()) items += QStringLiteral(" flag=") + fields[4];
    if (!fields[5].isEmpty()) {
        QString options = fields[5];
        // Spaces inside the options become commas first, then each item separator becomes a space,
        // so items stay apart while none holds a space.
        options.replace(u' ', u',').replace(NoteMan::kItemSeparator, QStringLiteral(" "));
        items += u' ' + options;
    }
    return items;
}

// Bends every 5 ticks from the note's pitch list, then one back to the centre; returns the ticks
// of the note left for its note off.
qint32 AppendBends(TrackBuffer& track, const QStringList& fields, double runningTempo, qint32 length) {
    // One step is 1/96 of a quarter note in samples at 44100 Hz, rounded: at 120 BPM, 60 / 96 /
    // 120 * 44100 = 229.69 gives 230 samples, about 5.215 ms.
    const double step = Conventions::IntFloor(Conventions::Divide(60.0 / 96.0, runningTempo) * 44100 + 0.5);
    const float stepMs = float(step / 44100 * 1000);
    // The points that fall inside the pre-utterance lie before the note's start.
    qint32 k = Conventions::CLng(Conventions::Divide(Conventions::Val(fields[0]), stepMs));
    const QStringList items = fields[3].split(u' ');
    qint32 left = length;
    auto centre = [&](qint32 delta) {
        AppendVarLen(track, delta);
        AppendByte(track, 0xE0);
        AppendBend14(track, 8192);
    };
    // Each point after the first takes 5 ticks of the note; once 5 or fewer remain, the centring
    // bend takes them all. For length 20 with enough points from k = 0, points go out at 0, 5, 10
    // and 15 ticks, the centring bend at 20, and 0 is returned, so the note-off follows at once.
    while (true) {
        // Out of points: the centring bend comes at most 5 ticks on, and the rest of the note is
        // returned for the note-off.
        if (k < 0 || k >= items.size()) {
            if (left > 5) {
                centre(5);
                left -= 5;
            } else {
                centre(left);
                left = 0;
            }
            return left;
        }
        if (left <= 5) {
            centre(left);
            return 0;
        }
        if (k == 0) {
            AppendByte(track, 0);
        } else {
            AppendVarLen(track, 5);
            left -= 5;
        }
        AppendByte(track, 0xE0);
        // Each pitch unit moves the bend 8.191 from the centre 8192: a value of 100 gives 9011.1,
        // written as 9011.
        const double bend = Conventions::Val(items[k]) * 8.191 + 8192;
        AppendBend14(track, Conventions::CLng(std::clamp(bend, 0.0, 16383.0)));
        ++k;
    }
}

TrackBuffer VoiceTrack(float tempo, const QList<qint32>& Lengs, const QStringList& Words,
                       const QList<qint32>& Notes, const QStringList& Datas, const QString& mode) {
    const bool tm = mode == QStringLiteral("TM");
    const bool aq = mode == QStringLiteral("AQ");
    const bool plain = !tm && !aq;
    TrackBuffer track(1, '\0');
    AppendMetaText(track, 0x03, QStringLiteral("Voice A"));
    AppendByte(track, 0);
    AppendMetaText(track, 0x01, kVoiceNotice);
    // Controllers 0x65 and 0x64 at 0 select registered parameter 0, the pitch-bend range in the
    // MIDI standard, and data entry sets it to 80 in AQ mode and 10 otherwise.
    AppendController(track, 0x65, 0);
    AppendController(track, 0x64, 0);
    AppendController(track, 0x06, aq ? 80 : 10);
    AppendController(track, 0x26, 0);
    if (tm) {
        // Bank select, MSB 50 and LSB 0, ahead of the TM program changes.
        AppendController(track, 0x00, 50);
        AppendController(track, 0x20, 0);
        LoadSongTmTable();
    } else if (aq) {
        LoadAquesToneTable();
    }
    // Starts at the song tempo and takes each note's own tempo= value as it comes, so bends use
    // the tempo their note is sung at; a rest's record does not change it.
    double runningTempo = tempo;
    qint32 gap = 0;
    for (qsizetype i = 0; i < Words.size(); ++i) {
        QStringList fields = NoteMan::SplitRecord(At(Datas, i));
        // A velocity field reading 0 becomes 100.
        if (Conventions::Val(fields[1]) == 0) fields[1] = QStringLiteral("100");
        const qint32 length = At(Lengs, i);
        if (NoteMan::IsRest(Words[i])) {
            // A rest writes nothing; its ticks are added to the delta of the next event.
            gap = Conventions::AddLng(gap, VoiceTicks(length, Words[i]));
            continue;
        }
        RecordTempo(Datas[i], runningTempo);
        // The element's index, four digits wide (7 gives "0007"), ties the text events to their
        // note.
        const QString index = Conventions::Format(double(i), QStringLiteral("0000"));
        if (plain) {
            const QString items = ItemsText(fields);
            if (!items.isEmpty()) {
                // Only the first event after a rest carries the gap; the ones after it go at delta
                // 0.
                AppendVarLen(track, gap);
                AppendMetaText(track, 0x01, index + u':' + items);
                gap = 0;
            }
            if (!fields[3].isEmpty()) {
                AppendVarLen(track, gap);
                AppendMetaText(track, 0x01, index + QStringLiteral(": pitch=") + fields[3]);
                gap = 0;
            }
            AppendVarLen(track, gap);
            AppendMetaText(track, 0x05, QString(Words[i]).remove(u'?'));
        } else if (tm) {
            AppendVarLen(track, gap);
            AppendByte(track, 0xC0);
            AppendByte(track, DataByte(SongTmProgram(Words[i])));
        } else {
            AppendVarLen(track, gap);
            AppendByte(track, 0xB0);
            AppendByte(track, 0x0A);
            AppendByte(track, DataByte(AquesToneValue(Words[i])));
        }
        const quint8 key = NoteKey(At(Notes, i), i, Words[i]);
        const double velocity = Conventions::RoundHalfEven(Conventions::Val(fields[1]));
        // The note-on follows the text, program or controller event at delta 0; its velocity is
        // rounded half to even and held at 127.
        AppendByte(track, 0);
        AppendByte(track, 0x90);
        AppendByte(track, key);
        AppendByte(track, DataByte(std::min(velocity, 127.0)));
        qint32 left = VoiceTicks(length, Words[i]);
        // Bends are written only for a pitch list containing 'Q'; they take ticks out of left,
        // which then gives the note-off's delta.
        if (!fields[3].isEmpty() && fields[3].contains(u'Q'))
            left = AppendBends(track, fields, runningTempo, left);
        AppendVarLen(track, left);
        AppendByte(track, 0x80);
        AppendByte(track, key);
        AppendByte(track, 0);
        gap = 0;
    }
    AppendEndOfTrack(track);
    return track;
}

QStringList ProjectLine(const SongModel& song) {
    return {QStringLiteral("@rem project=") + song.ProjectName};
}

}  // namespace

void WriteSmfFile(float tempo, const QStringList& lines, const QList<qint32>& Lengs, const QStringList& Words,
                  const QList<qint32>& Notes, const QStringList& Datas, const QString& path,
                  const QString& mode) {
    // With no elements nothing is written, and no file is created.
    if (Words.isEmpty()) return;
    // A header length of 6, format 1, two tracks and 480 ticks per quarter note.
    QByteArray file("MThd");
    AppendLongBE(file, 6);
    AppendIntBE(file, 1);
    AppendIntBE(file, 2);
    AppendIntBE(file, 480);
    AppendTrackChunk(file, ControlTrack(tempo, lines, Lengs, Words, Datas));
    AppendTrackChunk(file, VoiceTrack(tempo, Lengs, Words, Notes, Datas, mode));
    Fs::WriteAllAtomic(path, file);
}

void ExportSmf(const SongModel& song, const QString& path) {
    // The plain export adds a "@set tempo=" line after the project line; the TM and AQ exports
    // write the project line alone.
    const QStringList lines = ProjectLine(song)
                              << QStringLiteral("@set tempo=") + Conventions::FloatText(song.Tempo);
    WriteSmfFile(song.Tempo, lines, song.Lengs, song.Words, song.Notes, song.Datas, path, QString());
}

void ExportSmfTM(const SongModel& song, const QString& path) {
    WriteSmfFile(song.Tempo, ProjectLine(song), song.Lengs, song.Words, song.Notes, song.Datas, path,
                 QStringLiteral("TM"));
}

void ExportSmfAQ(const SongModel& song, const QString& path) {
    WriteSmfFile(song.Tempo, ProjectLine(song), song.Lengs, song.Words, song.Notes, song.Datas, path,
                 QStringLiteral("AQ"));
}

void LoadSongTmTable() { TmTable() = ReadTable(QStringLiteral("songtm.cfg")); }
void LoadAquesToneTable() { AqTable() = ReadTable(QStringLiteral("aquestone.cfg")); }
const QStringList& SongTmTable() { return TmTable(); }
const QStringList& AquesToneTable() { return AqTable(); }

quint8 SongTmProgram(const QString& lyric) { return TableValue(TmTable(), lyric); }
// The '?' marks are removed before the aquestone lookup, as for the lyric text, while the songtm
// lookup sees the lyric as it is.
quint8 AquesToneValue(const QString& lyric) { return TableValue(AqTable(), QString(lyric).remove(u'?')); }

}  // namespace SmfExport
