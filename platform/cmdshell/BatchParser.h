// Reads one batch line into a command, accepting only the lines that render batches are made of.
#pragma once

#include <string_view>

#include "BatchCommand.h"

namespace BatchParser {

// Throws BatchError for any line outside that set, so no value can turn into another command.
BatchCommand Parse(std::string_view line);

}  // namespace BatchParser
