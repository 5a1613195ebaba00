// What the main window calls of parts not built yet: each does the least that keeps the caller right.
#pragma once

namespace PendingServices {

// The MIDI devices; nothing is ever opened yet, so there is nothing to close.
void CloseMidiIn();
void CloseMidiOut();

}  // namespace PendingServices
