// The text form of a sample's frequency table (.frt).
#pragma once

#include <string>

#include "FrqTable.h"

// Reads the sample's .frt; a table without frames when the file is missing, not a table, or lacks
// any of the frame lines its header announces.
FrqTable read_frt(const std::string& samplePath);

// Writes the first `frames` frames of the table as the sample's .frt; false when it cannot be written.
bool write_frt(const std::string& samplePath, const FrqTable& table, int frames);
