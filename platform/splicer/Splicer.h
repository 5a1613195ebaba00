// One joining call: splicer OUT IN STP LENGTH [envelope...] appends a note to OUT.whd and OUT.dat.
#pragma once

#include <string>
#include <vector>

namespace Splicer {

enum Result {
    Joined = 0,         // the note is in the output
    JoinedSilence = 1,  // IN was missing or unreadable: silence of the note's length keeps the timeline
    NotJoined = 2       // bad arguments or the output could not be written: nothing was added
};

// arguments without the program name; messages, each ending in a newline, are appended to err.
Result Run(const std::vector<std::string>& arguments, std::string& err);

}  // namespace Splicer
