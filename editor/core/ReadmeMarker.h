// Whether a voice bank's readme was shown on this computer: the bank's "$read" marker file.
#pragma once

#include <QString>

namespace ReadmeMarker {

// The bank's readme ("readme.txt", else "read me.txt"); empty when it has none.
QString ReadmeOf(const QString& folder);
// True when the bank has a readme that the marker does not record as shown on this computer.
bool IsReadmeUnread(const QString& folder);
// Records in the marker that the readme was shown here; false when it could not be written.
bool MarkReadmeShown(const QString& folder);

}  // namespace ReadmeMarker
