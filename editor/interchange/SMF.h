// The Standard MIDI File byte layer: big-endian and variable-length numbers, meta texts, track chunks.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "RuntimeError.h"
#include "SmfInput.h"

namespace SMF {

// A chunk being written; exporters start a track with the single byte 0 (the first event's delta).
using TrackBuffer = QByteArray;

// The name of the last track-name event of the track ReadTrackChunk read last ("" without one).
extern QString TrackName;
// Whether the track ReadTrackChunk read last holds a note-on (a note on with a velocity above 0).
extern bool TrackHoldsNote;

// Readers. A 32-bit or 16-bit value whose first byte is 0x80 or more, or a variable-length quantity
// above 2^31 - 1, raises RuntimeError 6.
qint32 ReadLongBE(SmfInput& in);
qint16 ReadIntBE(SmfInput& in);
qint32 ReadVarLen(SmfInput& in);
qint32 ReadVarLenCount(SmfInput& in, qint16& count);

// The header chunk: false when the file does not begin with "MThd" or its format is 2 or more.
bool ReadHeader(SmfInput& in, qint16& tracks, qint16& division);

// Walks one track chunk: tempo events become "tick value" entries of tempos, text events entries of
// texts (both appended), the track-name event sets TrackName. 0 when read, -1 and the input closed
// when no "MTrk" header is there.
qint32 ReadTrackChunk(SmfInput& in, QStringList& tempos, QStringList& texts);
// As ReadTrackChunk, with each text event's bytes as the file holds them, so texts cut into several
// events can be joined before they are decoded.
qint32 ReadTrackChunkBytes(SmfInput& in, QStringList& tempos, QList<QByteArray>& texts);

// One meta event after its FF status: its type and its data (only the bytes present).
QByteArray ReadMetaEvent(SmfInput& in, quint8& type);
// Skips the data of a channel, system-exclusive or system event whose status byte was read.
void SkipEventData(SmfInput& in, quint8 status);
// A tempo list entry for a tempo event at tick; RuntimeError 9 when data holds fewer than 3 bytes.
QString TempoEntry(qint32 tick, const QByteArray& data);
// The tick and the BPM of a tempo list entry; RuntimeError 11 for a value of 0.
double TempoEntryTick(const QString& entry);
float TempoEntryBpm(const QString& entry);
// The BPM of the first entry; RuntimeError 9 when the list is empty.
float FirstTempoBpm(const QStringList& tempos);
// The status of the event after a delta time. A data byte there repeats the last channel status
// (running status) and is left to be read as the event's first data byte; a channel status is kept
// for that, a system-exclusive status ends it, a meta event leaves it in force. A data byte with no
// status to repeat raises RuntimeError ErrBadFileFormat with the format message.
quint8 ReadStatus(SmfInput& in, quint8& running);

// An element length read from a file, rounded (0 for a negative one); the format error
// (SongLength::BadFormat) beyond what a song script keeps.
qint32 ElementLength(double ticks);

// Writers: each appends exactly its bytes to the buffer.
void AppendLongBE(TrackBuffer& buffer, qint32 value);  // negative: 0
void AppendIntBE(TrackBuffer& buffer, qint16 value);   // negative: 0
void Append24BE(TrackBuffer& buffer, qint32 value);    // limited to 0..0xFFFFFF
void AppendBend14(TrackBuffer& buffer, qint32 value);  // limited to 0..16383, low 7 bits first
void AppendVarLen(TrackBuffer& buffer, qint32 value);  // negative: RuntimeError 6
void AppendByte(TrackBuffer& buffer, quint8 value);
void AppendBytes(TrackBuffer& buffer, const QByteArray& bytes);
// FF, type, the ANSI length and the ANSI bytes; no delta time.
void AppendMetaText(TrackBuffer& buffer, quint8 type, const QString& text);
// "MTrk", the byte count and the track.
void AppendTrackChunk(QByteArray& file, const TrackBuffer& track);

}  // namespace SMF
