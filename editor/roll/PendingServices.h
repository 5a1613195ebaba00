// What the main window calls of parts not built yet: each does the least that keeps the caller right.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace PendingServices {

// The MIDI devices; nothing is ever opened yet, so there is nothing to close.
void CloseMidiIn();
void CloseMidiOut();

// The rest raise a RuntimeError that says the command is not available yet, so the command stops
// before anything half-done becomes the project or is reported as saved.

// The cross-fade, envelope and parameter-correction commands, named as their menu item reads.
void NoteEnvelopeCommand(const QString& what);

}  // namespace PendingServices
