// Timing corrections of one note record: the automatic pre-utterance, overlap, start point and envelope
// fit, the stretch of the bank's values by pitch, and storing an edited envelope.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace NoteCorrection {

// Fits note i's pre-utterance, overlap, start point and envelope between its neighbours at tempo (ms
// from ticks at that tempo). True when the note counts as changed; otherwise its record stays as it
// was. RuntimeError 11 for a tempo of 0, 6 for values beyond range.
bool AutoCorrectNote(qint32 i, float tempo, const QList<qint32>& Notes, const QList<qint32>& Lengs,
                     const QStringList& Words, QStringList& Datas);

// Note i gets the bank's pre-utterance and overlap scaled by its sample's average pitch over the note's
// own. False, the record untouched, when the sample in voiceDir has no readable frequency table.
bool StretchNote(qint32 i, const QString& voiceDir, const QList<qint32>& Notes, const QStringList& Words,
                 QStringList& Datas);

// Writes env into the record's "env" items (an empty env empties them, keeping their separators; a
// record without one gets it appended) and "pre:ovl" into field 0.
void StoreEnvelope(QString& record, const QString& env, const QString& pre, const QString& ovl);

}  // namespace NoteCorrection
