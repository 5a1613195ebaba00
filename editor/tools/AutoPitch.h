// The auto pitch pass: a cosine glide across each note boundary, written into both notes' point lists.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace AutoPitch {

// The dialog's settings at the moment of the run; numbers are the boxes' numeric values.
struct Params {
    bool upper = true;
    double upStart = -50, upWidth = 100, upStartEx = -10, upWidthEx = 20;
    bool down = true;
    double downStart = -50, downWidth = 100, dnStartEx = -10, dnWidthEx = 20;
    bool reset = false;
    bool useParams = true;
};

// The whole number of a record's option key (its leading number, rounded); value stays when the key
// is absent.
void GetNoteOptionInt(const QString& data, const QString& key, qint32& value);
void SetNoteOptionInt(QString& data, const QString& key, qint32 value);

// The boundary between note i - 1 and note i.
void ApplyAutoPitch(const Params& params, float Tempo, qint32 i, const QList<qint32>& Notes,
                    const QList<qint32>& Lengs, const QStringList& Words, QStringList& Datas);

// The boundaries of notes max(st, 1)..min(en, last), applied to a copy of Datas that replaces it only
// when every boundary succeeded.
void Run(const Params& params, float Tempo, qint32 st, qint32 en, const QList<qint32>& Notes,
         const QList<qint32>& Lengs, const QStringList& Words, QStringList& Datas);

}  // namespace AutoPitch
