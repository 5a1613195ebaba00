// The hidden files the tools write beside their targets before renaming them into place.
#pragma once

#include <QString>

// A tool writes "." + name + "." and six characters beside the file name it is making, and holds a lock
// (flock) on it until it has its name; a killed tool lets go of it.
namespace ToolTemporaries {

// Deletes the temporary files that killed tools left in folder for names matching pattern (Fs's
// wildcards); files that a running tool is still writing stay.
void DropStale(const QString& folder, const QString& pattern);

}  // namespace ToolTemporaries
