// Reading one track of a Standard MIDI File into song elements, notes and rests.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "PitchCodec.h"
#include "SmfInput.h"

namespace SmfNoteTrack {

// A pitch list never holds more points than this (a note of some 680 quarter notes), and the pitch
// lists of one track together no more than kMaxTrackPitchPoints: a bend far after a note's start
// must not make a list of millions of points.
inline constexpr qint32 kMaxPitchPoints = PitchCodec::kMaxPitchPoints;
inline constexpr qint32 kMaxTrackPitchPoints = PitchCodec::kMaxFilePitchPoints;

// Reads the track chunk at the input's position and appends its elements at n, n + 1, ... (each
// append cuts the arrays to end at the new element); n ends as the new count, which is returned.
// tempos' first entry gives the starting tempo, further entries are tempo changes; the track's own
// tempo events are appended to it. -1 (input closed, nothing appended) without an "MTrk" header.
// Events in running status are read as the status they repeat; a data byte with no status to repeat,
// and lengths or ticks beyond what a song holds, raise RuntimeError ErrBadFileFormat. Each element
// carries the tempo where it begins, held within what a song keeps, and every note starts at the
// file's time from its first tick: an element whose file length would not end it there (a tempo
// change inside it, a tempo the song cannot keep) is given the length that does. Appended after
// elements already there, which stay as they are, a first note less than 40 ticks in takes the gap
// before it and starts where the track does.
qint32 ReadNoteTrack(SmfInput& in, qint16 division, qint32& n, QStringList& tempos, QList<qint32>& Lengs,
                     QStringList& Words, QList<qint32>& Notes, QStringList& Datas);

// The value after the first key + "=" in text, up to the next space; false (value untouched) without it.
bool FindTextItem(const QString& text, const QString& key, QString& value);

// The pitch list of one note's bends ("gap value" items joined by ","): a point every 1/96 quarter
// from the note-on, in cents, then the last value twice more; "" for fewer than two bends. The
// points stop at maxPoints (the last value still follows twice).
QString BendsToPitchList(const QString& bends, qint16 division, qint16 sensitivity, float tempo,
                         qint32 maxPoints = kMaxPitchPoints);

}  // namespace SmfNoteTrack
