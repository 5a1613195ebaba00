// What the sound list needs of the window it inserts into: its widget, its tempo box and the insertion.
#pragma once

#include <QString>
#include <QtGlobal>

class QWidget;

class SoundListOwner {
public:
    virtual ~SoundListOwner() = default;

    // The window the list stays beside and is closed with.
    virtual QWidget* OwnerWidget() = 0;
    // The text of the tempo box.
    virtual QString TempoBoxText() const = 0;
    // Inserts a note with the lyric word at the selection start, or with Rep only replaces the
    // lyric there; leng 0 takes the default length. Records its own undo step.
    virtual void InsertTonePub(QString& word, qint32 note, qint32 leng, bool Rep) = 0;
};
