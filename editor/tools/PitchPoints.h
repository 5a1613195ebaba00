// What the pitch tools share: point spacing, note time, the old-style point list and its "Q" mark.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace PitchPoints {

// π as the tools hold it: 4·atan(1) in single precision.
float Pi();

// The spacing in ms of the points of a list marked "Q" at tempo T (20 ticks, rounded to whole samples
// at 44100 Hz). A tempo of 0 is a division by zero (error 11), a negative one an invalid call (error 5).
float Step(float T);
// The length in ms of a note of leng ticks (1920 per quarter) at tempo T; the same tempo checks.
float NoteMs(qint32 leng, float T);

// The items of a point list; an empty field is an empty list.
QStringList Items(const QString& field);
// Item 0 rewritten as its numeric value, "Q" and the tempo (an item that carries "Q" reads as the
// number before it, so runs never pile up marks); the items joined with blanks.
QString JoinMarked(QStringList items, float T);

// Error 9 unless note i exists in all four arrays.
void RequireNote(qint32 i, const QList<qint32>& Notes, const QList<qint32>& Lengs, const QStringList& Words,
                 const QStringList& Datas);

// A rest as these tools see one: empty or "R" once blanks are trimmed (a lower-case "r" is sung).
bool IsRestLyric(const QString& lyric);

// A whole number written as a point value.
QString PointText(double value);

}  // namespace PitchPoints
