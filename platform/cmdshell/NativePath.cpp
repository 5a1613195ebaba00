// Batch-style path mapping: separators, lookup by text in any case and in CP932 bytes, and wildcards.
#include "NativePath.h"

#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include "AnsiText.h"
#include "AsciiCase.h"

// System calls rather than the standard file system library: the splicer maps its paths with this and
// starts once per note; that library and the locale machinery it brings double the program.

namespace NativePath {
namespace {

bool Exists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

// Calls visit(name) for each entry of folder (the current folder when empty) but "." and "..".
void ForEachEntry(const std::string& folder, const std::function<void(const std::string&)>& visit) {
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return;
    while (const dirent* entry = readdir(dir)) {
        std::string_view name(entry->d_name);
        if (name != "." && name != "..") visit(std::string(name));
    }
    closedir(dir);
}

// Length of the UTF-8 sequence that starts with c, so "?" takes a whole character.
size_t CharLength(unsigned char c) {
    if (c >= 0xF0) return 4;
    if (c >= 0xE0) return 3;
    if (c >= 0xC0) return 2;
    return 1;
}

// The text a name stands for: itself when it is UTF-8, else what its CP932 bytes say, else its bytes.
std::string TextOf(std::string_view name) {
    if (AnsiText::IsUtf8(name)) return std::string(name);
    return AnsiText::ToUtf8(name).value_or(std::string(name));
}

// The entry of folder that name finds as the Windows file system would: the same text in any ASCII
// letter case, a UTF-8 name before one in CP932 bytes, then the first in byte order.
std::string FindEntry(const std::string& folder, std::string_view name) {
    const std::string wanted = AsciiCase::Folded(TextOf(name));
    std::string best;
    bool bestIsText = false;
    ForEachEntry(folder, [&](const std::string& entry) {
        if (AsciiCase::Folded(TextOf(entry)) != wanted) return;
        const bool isText = AnsiText::IsUtf8(entry);
        if (best.empty() || (isText && !bestIsText) || (isText == bestIsText && entry < best)) {
            best = entry;
            bestIsText = isText;
        }
    });
    return best;
}

std::string Join(const std::string& folder, std::string_view name) {
    if (folder.empty()) return std::string(name);
    if (folder.back() == '/') return folder + std::string(name);
    return folder + "/" + std::string(name);
}

// Whether name, read as CP932, ends in a lead byte without its second byte; never when it is UTF-8.
bool EndsInHalfPair(std::string_view name) {
    if (AnsiText::IsUtf8(name)) return false;
    bool half = false;
    for (char c : name) half = !half && AnsiText::IsLeadByte(static_cast<unsigned char>(c));
    return half;
}

// "/" always separates, and so does "\" but as the second byte of a CP932 pair: where the bytes since
// the last separator are no UTF-8 and end in a lead byte still without its second byte. UTF-8 bytes
// never end in half a pair, so the "\" after a UTF-8 name such as "あ" (E3 81 82) separates.
std::string WithSlashes(std::string_view path) {
    std::string text(path);
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '/') {
            start = i + 1;
        } else if (text[i] == '\\' && !EndsInHalfPair(std::string_view(text).substr(start, i - start))) {
            text[i] = '/';
            start = i + 1;
        }
    }
    return text;
}

}  // namespace

std::string Map(std::string_view path, const std::string& base) {
    std::string text = WithSlashes(path);
    if (!text.empty() && text.front() != '/' && !base.empty()) text = Join(base, text);
    if (text.empty() || Exists(text)) return text;

    std::string result = text.front() == '/' ? "/" : "";
    bool lookingUp = true;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t slash = text.find('/', pos);
        if (slash == std::string::npos) slash = text.size();
        std::string_view part(text.data() + pos, slash - pos);
        pos = slash + 1;
        if (part.empty()) continue;
        std::string candidate = Join(result, part);
        if (lookingUp && !Exists(candidate) && part != "." && part != "..") {
            std::string found = FindEntry(result, part);
            if (found.empty()) {
                lookingUp = false;
            } else {
                candidate = Join(result, found);
            }
        }
        result = candidate;
    }
    if (text.back() == '/' && !result.empty() && result.back() != '/') result += '/';
    return result;
}

bool HasWildcard(std::string_view path) {
    const std::string text = WithSlashes(path);
    return text.find_first_of("*?", text.rfind('/') + 1) != std::string::npos;
}

bool WildcardMatch(std::string_view pattern, std::string_view name) {
    size_t p = 0, n = 0;
    size_t starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && pattern[p] == '?') {
            ++p;
            n += CharLength(static_cast<unsigned char>(name[n]));
        } else if (p < pattern.size() && AsciiCase::Fold(pattern[p]) == AsciiCase::Fold(name[n])) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            starN += CharLength(static_cast<unsigned char>(name[starN]));
            n = starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size() && n == name.size();
}

std::vector<std::string> Glob(std::string_view pattern, const std::string& base, bool filesOnly) {
    std::vector<std::string> hits;
    auto wanted = [filesOnly](const std::string& p) {
        struct stat info {};
        return stat(p.c_str(), &info) == 0 && (!filesOnly || S_ISREG(info.st_mode));
    };
    if (!HasWildcard(pattern)) {
        std::string mapped = Map(pattern, base);
        if (!mapped.empty() && wanted(mapped)) hits.push_back(mapped);
        return hits;
    }
    const std::string text = WithSlashes(pattern);
    const size_t cut = text.rfind('/');
    const std::string last = TextOf(cut == std::string::npos ? text : text.substr(cut + 1));
    std::string folder;
    if (cut == std::string::npos) {
        folder = base;
    } else {
        folder = Map(cut == 0 ? std::string("/") : text.substr(0, cut), base);
    }
    ForEachEntry(folder, [&](const std::string& entry) {
        const std::string path = Join(folder.empty() ? "." : folder, entry);
        if (WildcardMatch(last, TextOf(entry)) && wanted(path)) hits.push_back(Join(folder, entry));
    });
    std::sort(hits.begin(), hits.end());
    return hits;
}

std::string ForProgram(std::string_view path, const std::string& base) {
    // An ASCII text is its own CP932 bytes: nothing to find.
    if (std::all_of(path.begin(), path.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(path);
    std::string mapped = Map(path, base);
    if (AnsiText::IsUtf8(mapped)) return std::string(path);
    const std::string prefix = Join(base, "");
    const bool relative = WithSlashes(path).front() != '/' && !base.empty();
    return relative && mapped.starts_with(prefix) ? mapped.substr(prefix.size()) : mapped;
}

std::string ProgramFolder() {
    char self[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof self) return {};
    std::string path(self, static_cast<size_t>(length));
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace NativePath
