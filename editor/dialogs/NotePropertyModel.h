// The note property dialog's rules without its window: the shown values of a range and the OK apply.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "FlagsText.h"

namespace NotePropertyModel {

// What the dialog reads of one note's record.
struct NoteFields {
    QStringList Fields;  // exactly six
    QString Pre;
    QString Ovl;
    FlagsText::Parts Flags;
    QString Stp;
    QString OptionsWithoutStp;
};

NoteFields ReadNote(const QString& record);

// The values shown for a range; "*" marks a value that differs between the notes.
struct References {
    QString Word;
    QString Leng;  // quarter-ticks, truncated towards zero
    QString Key;
    QString Pre;
    QString Ovl;
    QString Volume;
    QString Modulation;
    QString Bre;  // the breathiness part with its letter
    QString NoFilter;
    QString Flags;
    QString Options;  // without stp
    QString Stp;
};

inline const QString kMixed = QStringLiteral("*");

// RuntimeError 6 when the range reaches beyond the dialog's 16-bit indices.
References Read(qint32 st, qint32 en, const QList<qint32>& Notes, const QList<qint32>& Lengs,
                const QStringList& Words, const QStringList& Datas);

// A text box as the dialog left it: applied boxes are written on OK, mixed ones left alone.
struct Box {
    QString Text;
    bool Applied = true;
};

// The dialog's state at OK.
struct Edits {
    Box Word, Leng, Offset, Overlap, Volume, Modulation, Bre, Flags, Stp;
    QString KeyText;   // the key list's text; empty keeps every key
    int NoFilter = 0;  // 0 unchecked, 1 checked, 2 grey (each note keeps its own)
    bool OthersEnabled = false;
    QString OtherOptions;
};

// Writes the edits into every sung note st..en. The new values are made and checked for the whole
// range first, so an error (RuntimeError) leaves every note as it was. A length below one tick and a
// key outside 0..95 are not taken: the note keeps its own.
void Apply(const Edits& e, qint32 st, qint32 en, QList<qint32>& Notes, QList<qint32>& Lengs,
           QStringList& Words, QStringList& Datas);

// The whole text a number (the old runtime's IsNumeric).
bool IsNumeric(const QString& text);

}  // namespace NotePropertyModel
