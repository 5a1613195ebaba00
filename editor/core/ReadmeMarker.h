// Whether a voice bank's readme was shown on this computer: the bank's "$read" marker file.
#pragma once

#include <QString>

namespace ReadmeMarker {

// The bank's readme ("readme.txt", else "read me.txt"); empty when it has none.
QString ReadmeOf(const QString& folder);
// True when the bank has a readme and its marker is missing or does not record this computer.
bool IsReadmeUnread(const QString& folder);
// After the readme was shown: writes the marker's one line for this computer unless it already holds
// it. Nothing happens without a readme; a marker that cannot be written is left as it is.
void MarkReadmeRead(const QString& folder);
// The same; true when the marker now records this computer (or there is no readme to mark).
bool MarkReadmeShown(const QString& folder);

// The line that records this computer: a hash of its machine id, never the id itself, so a bank
// copied to another computer shows its readme again there.
QString ThisComputer();
// Tests point the machine id at a file of their own; empty puts /etc/machine-id back.
void SetMachineIdFileForTests(const QString& path);

}  // namespace ReadmeMarker
