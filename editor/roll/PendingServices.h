// What the main window calls of parts not built yet: each does the least that keeps the caller right.
#pragma once

#include <QString>
#include <QStringList>

namespace PendingServices {

// The MIDI devices; nothing is ever opened yet, so there is nothing to close.
void CloseMidiIn();
void CloseMidiOut();

// The names of the discovered plug-ins; none are discovered yet.
QStringList ScanPluginNames();

// The reader of render batches as projects; it raises a RuntimeError that says such a file cannot
// be opened yet, so nothing half-read becomes the project.
void OpenBatchProject(const QString& path);

}  // namespace PendingServices
