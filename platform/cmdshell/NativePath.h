// Maps batch-style paths ("\" separators, any letter case) onto the Linux file system, where a name may
// be UTF-8 or, unpacked from a Windows archive, the CP932 bytes of its text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace NativePath {

// "\" becomes "/" unless it is the second byte of a CP932 pair (ソ is 83 5C) in a name that is no
// UTF-8; a relative path is taken from base (the current folder when base is empty); each component
// that does not exist as written is looked up by its text, ignoring ASCII letter case, as the batch
// files' home file system would find it: among the names in UTF-8, then among those in CP932 bytes.
// Components past the first missing one stay as written.
std::string Map(std::string_view path, const std::string& base = {});

// What to hand a program for path: as written, unless a name on its way is in CP932 bytes on disk;
// then the mapped path (relative to base again when path was), so the program gets the very bytes.
std::string ForProgram(std::string_view path, const std::string& base);

// True when the last component holds "*" or "?".
bool HasWildcard(std::string_view path);

// "*" (any run) and "?" (one character), ASCII letters in any case.
bool WildcardMatch(std::string_view pattern, std::string_view name);

// Full paths of the entries of the pattern's folder whose names (as text) match its last component,
// sorted; only regular files when filesOnly. A pattern without wildcards names at most its mapped self.
std::vector<std::string> Glob(std::string_view pattern, const std::string& base, bool filesOnly);

// The folder of the running program (empty when it cannot be told).
std::string ProgramFolder();

}  // namespace NativePath
