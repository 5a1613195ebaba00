// How long a song may be: the piano roll's scroll range and the longest element a song script keeps.
#pragma once

#include <QList>

#include "RuntimeError.h"

namespace SongLength {

// The longest song the piano roll can scroll through at every zoom and width: its scroll bar's
// maximum, the song's beats of 1920 ticks beyond the first screen plus 32, is a 16-bit number.
inline constexpr double kLongestSong = (32767.0 - 32) * 1920;
// The longest element a song script saves and reads back, in ticks.
inline constexpr double kLongestElement = 3455999.0 * 4;
// A song script keeps every length in whole steps of this many ticks; the shortest note is one step.
inline constexpr qint32 kStep = 4;

// ticks in whole steps (halves to even): the length a song script keeps that lasts nearest that long.
qint64 InSteps(double ticks);

// Elements 0 .. count - 1 together, in ticks.
qint64 Ticks(const QList<qint32>& Lengs, qint32 count);
// False when elements 0 .. count - 1 together, and added ticks more, last longer than kLongestSong.
bool FitsTheRoll(const QList<qint32>& Lengs, qint32 count, qint64 added = 0);

// The error of an edit that would take the song past kLongestSong: the song could be neither shown
// nor opened again once saved. ErrInvalidCall with a text that says so.
RuntimeError TooLong();

// The error of a file that cannot become a song: ErrBadFileFormat with the format message the file
// commands show ("ファイル形式が正しくありません。").
RuntimeError BadFormat();

// TooLong when notes lasting added ticks more would take elements 0 .. count - 1 past kLongestSong.
void CheckRoom(const QList<qint32>& Lengs, qint32 count, qint64 added);

// The error of an edit that would make one note longer than kLongestElement: a song script would
// read it back 60 ticks long. ErrInvalidCall with a text that says so.
RuntimeError NoteTooLong();

// Whether an error raised while a file was read only says that the file cannot become a song: the
// format error, or a number too large for its field, which can only have come from the file.
bool IsFormatError(const RuntimeError& e);

}  // namespace SongLength
