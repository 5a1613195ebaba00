// The Standard MIDI File byte layer.
#include "SMF.h"

#include <algorithm>

#include "Codepage.h"
#include "Conventions.h"
#include "RuntimeError.h"
#include "SongLength.h"

namespace SMF {

// Reads and writes the byte-level pieces of Standard MIDI Files. The readers take bytes from an
// SmfInput and raise RuntimeError on values that would not fit a signed 32-bit or 16-bit number.
// ReadTrackChunkBytes drives ReadStatus, SkipEventData and ReadMetaEvent over one track and leaves
// what it saw in TrackName and TrackHoldsNote, which hold only until the next track is read. The
// writers append big-endian, variable-length and meta-text bytes to a plain QByteArray, and
// AppendTrackChunk wraps a finished buffer with its header and length.
QString TrackName;
bool TrackHoldsNote = false;

namespace {

// The quantity's 7-bit groups, most significant first; count (when given) grows by one per byte.
qint32 ReadVarLenCounting(SmfInput& in, qint16* count) {
    qint32 value = 0;
    quint8 b = 0;
    do {
        b = in.ReadByte();
        if (count) {
            // The count stops at the largest qint16 rather than wrapping to a negative byte count.
            if (*count == 32767) throw RuntimeError(ErrOverflow);
            ++*count;
        }
        // The check comes before the multiply: a value of 2^24 or more would pass 2^31 - 1 once
        // multiplied by 128, while 0xFFFFFF with a last group of 0x7F gives exactly 2^31 - 1.
        if (value >= (1 << 24)) throw RuntimeError(ErrOverflow);
        value = value * 128 + (b & 0x7F);
    } while (b >= 0x80);
    return value;
}

}  // namespace

qint32 ReadLongBE(SmfInput& in) {
    const quint8 b0 = in.ReadByte();
    const quint8 b1 = in.ReadByte();
    const quint8 b2 = in.ReadByte();
    const quint8 b3 = in.ReadByte();
    // A first byte of 0x80 or more would make the result negative, so it is refused; all four
    // bytes are read first, so the input has moved past them either way.
    if (b0 >= 0x80) throw RuntimeError(ErrOverflow);
    return (qint32(b0) << 24) | (qint32(b1) << 16) | (qint32(b2) << 8) | qint32(b3);
}

qint16 ReadIntBE(SmfInput& in) {
    const quint8 b0 = in.ReadByte();
    const quint8 b1 = in.ReadByte();
    if (b0 >= 0x80) throw RuntimeError(ErrOverflow);
    return qint16((b0 << 8) | b1);
}

qint32 ReadVarLenCount(SmfInput& in, qint16& count) {
    // Reset here, so count holds only the bytes of this one quantity.
    count = 0;
    return ReadVarLenCounting(in, &count);
}

qint32 ReadVarLen(SmfInput& in) { return ReadVarLenCounting(in, nullptr); }

QByteArray ReadMetaEvent(SmfInput& in, quint8& type) {
    type = in.ReadByte();
    const qint32 length = ReadVarLen(in);
    return in.ReadBytes(length);
}

// Takes as many data bytes as the status calls for: one for 0xC0 to 0xDF, 0xF1 and 0xF3, two for
// the other channel messages, 0xF2, 0xF4 and 0xF5, and none for any other status. Under running
// status the first data byte is still unread, so these counts hold there too.
void SkipEventData(SmfInput& in, quint8 status) {
    if (status == 0xF0) {
        // A system-exclusive message runs to its closing 0xF7 byte, or to the end of the input
        // when it has none.
        while (!in.AtEnd() && in.ReadByte() != 0xF7) {
        }
    } else if (status == 0xF7) {
        in.Skip(ReadVarLen(in));
    } else if ((status >= 0xC0 && status <= 0xDF) || status == 0xF1 || status == 0xF3) {
        in.Skip(1);
    } else if ((status >= 0x80 && status <= 0xBF) || (status >= 0xE0 && status <= 0xEF) || status == 0xF2 ||
               status == 0xF4 || status == 0xF5) {
        in.Skip(2);
    }
}

QString TempoEntry(qint32 tick, const QByteArray& data) {
    if (data.size() < 3) throw RuntimeError(ErrSubscript);
    // The three bytes are microseconds per quarter note, high byte first: 07 A1 20 gives 500000,
    // stored as "0 500000" for tick 0, which TempoEntryBpm turns into 60000000 / 500000 = 120.
    const qint32 value = (quint8(data[0]) << 16) | (quint8(data[1]) << 8) | quint8(data[2]);
    return QString::number(tick) + u' ' + QString::number(value);
}

double TempoEntryTick(const QString& entry) { return Conventions::Val(entry.section(u' ', 0, 0)); }

float TempoEntryBpm(const QString& entry) {
    return float(Conventions::Divide(60000000.0, Conventions::Val(entry.section(u' ', 1, 1))));
}

qint32 ElementLength(double ticks) {
    // Written as a negated "<=" so that a NaN, which compares false, is refused as well.
    if (!(ticks <= SongLength::kLongestElement)) throw SongLength::BadFormat();
    return ticks < 0 ? 0 : Conventions::CLng(ticks);
}

float FirstTempoBpm(const QStringList& tempos) {
    if (tempos.isEmpty()) throw RuntimeError(ErrSubscript);
    return TempoEntryBpm(tempos.first());
}

quint8 ReadStatus(SmfInput& in, quint8& running) {
    const quint8 next = in.PeekByte();
    // A data byte is only peeked, so the caller reads it as the event's first data byte.
    if (next < 0x80) {
        if (running == 0) throw SongLength::BadFormat();
        return running;
    }
    in.ReadByte();
    // Statuses 0x80 to 0xEF become the running status and 0xF0 to 0xF7 clear it; 0xF8 and above
    // leave it as it was.
    if (next < 0xF0) {
        running = next;
    } else if (next <= 0xF7) {
        running = 0;
    }
    // A meta event keeps the status in force: lenient writers put a lyric between notes that go on
    // in running status.
    return next;
}

bool ReadHeader(SmfInput& in, qint16& tracks, qint16& division) {
    if (in.ReadBytes(4) != "MThd") return false;
    // The header's length is read and not checked; only the format word decides, so formats 0 and
    // 1 pass.
    ReadLongBE(in);
    if (ReadIntBE(in) >= 2) return false;
    tracks = ReadIntBE(in);
    division = ReadIntBE(in);
    return true;
}

qint32 ReadTrackChunkBytes(SmfInput& in, QStringList& tempos, QList<QByteArray>& texts) {
    if (in.ReadBytes(4) != "MTrk") {
        in.Close();
        return -1;
    }
    in.EnterChunk(ReadLongBE(in));
    // Both are cleared before the walk so they describe this chunk alone, even when it holds no
    // track name or no note.
    TrackName.clear();
    TrackHoldsNote = false;
    qint32 tick = 0;
    quint8 running = 0;
    while (!in.AtEnd()) {
        const qint32 delta = ReadVarLen(in);
        if (in.AtEnd()) break;  // a delta time cut off with the chunk
        const quint8 status = ReadStatus(in, running);
        tick = Conventions::AddLng(tick, delta);
        // A note-on's key byte is skipped and its velocity kept: a velocity of 0 acts as a
        // note-off and does not count as a note.
        if (status >= 0x90 && status <= 0x9F) {
            in.ReadByte();
            if (in.ReadByte() > 0) TrackHoldsNote = true;
            continue;
        }
        if (status != 0xFF) {
            SkipEventData(in, status);
            continue;
        }
        quint8 type = 0;
        const QByteArray data = ReadMetaEvent(in, type);
        // The end-of-track event ends the walk even when bytes of the chunk remain.
        if (type == 0x2F) break;
        if (type == 0x51) {
            tempos.append(TempoEntry(tick, data));
        } else if (type == 1) {
            texts.append(data);
        } else if (type == 3) {
            TrackName = Codepage::FromAnsi(data);
        }
    }
    // Reached on each way out of the loop, so the chunk is left before the next one is read.
    in.LeaveChunk();
    return 0;
}

qint32 ReadTrackChunk(SmfInput& in, QStringList& tempos, QStringList& texts) {
    QList<QByteArray> bytes;
    const qint32 result = ReadTrackChunkBytes(in, tempos, bytes);
    // The texts are decoded only after the whole chunk is read; a -1 result adds nothing, as no
    // text was gathered.
    for (const QByteArray& text : bytes) texts.append(Codepage::FromAnsi(text));
    return result;
}

void AppendLongBE(TrackBuffer& buffer, qint32 value) {
    // A negative value is written as 0 rather than as its two's complement.
    const quint32 v = value < 0 ? 0 : quint32(value);
    buffer.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
}

void AppendIntBE(TrackBuffer& buffer, qint16 value) {
    const quint16 v = value < 0 ? 0 : quint16(value);
    buffer.append(char(v >> 8)).append(char(v));
}

void Append24BE(TrackBuffer& buffer, qint32 value) {
    // A value too large for three bytes is held at the largest one rather than wrapped into a small one.
    const quint32 v = quint32(std::clamp<qint32>(value, 0, 0xFFFFFF));
    buffer.append(char(v >> 16)).append(char(v >> 8)).append(char(v));
}

void AppendBend14(TrackBuffer& buffer, qint32 value) {
    // Held at the ends of the range: a wrapped value would bend the other way.
    const quint32 v = quint32(std::clamp<qint32>(value, 0, 16383));
    buffer.append(char(v & 0x7F)).append(char((v >> 7) & 0x7F));
}

void AppendVarLen(TrackBuffer& buffer, qint32 value) {
    if (value < 0) throw RuntimeError(ErrOverflow);
    char groups[5];
    int n = 0;
    quint32 v = quint32(value);
    // The groups are gathered lowest first and written back from the highest, each but the last
    // with its top bit set: 200 gives groups 0x48 and 0x01, written as 0x81 0x48.
    do {
        groups[n++] = char(v & 0x7F);
        v >>= 7;
    } while (v != 0);
    while (n > 1) buffer.append(char(groups[--n] | 0x80));
    buffer.append(groups[0]);
}

void AppendByte(TrackBuffer& buffer, quint8 value) { buffer.append(char(value)); }

void AppendBytes(TrackBuffer& buffer, const QByteArray& bytes) { buffer.append(bytes); }

void AppendMetaText(TrackBuffer& buffer, quint8 type, const QString& text) {
    // The length is counted after encoding, so it matches the bytes that follow.
    const QByteArray ansi = Codepage::ToAnsi(text);
    AppendByte(buffer, 0xFF);
    AppendByte(buffer, type);
    AppendVarLen(buffer, qint32(ansi.size()));
    AppendBytes(buffer, ansi);
}

void AppendTrackChunk(QByteArray& file, const TrackBuffer& track) {
    file.append("MTrk");
    // The length counts only the track's bytes, not the 8-byte chunk header.
    AppendLongBE(file, qint32(track.size()));
    file.append(track);
}

}  // namespace SMF
