// Batch-style path mapping: separators, case-insensitive lookup and wildcards.
#include "NativePath.h"

#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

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

std::string FindFolded(const std::string& folder, std::string_view name) {
    std::vector<std::string> hits;
    ForEachEntry(folder, [&](const std::string& entry) {
        if (AsciiCase::Same(entry, name)) hits.push_back(entry);
    });
    if (hits.empty()) return {};
    std::sort(hits.begin(), hits.end());
    return hits.front();
}

std::string Join(const std::string& folder, std::string_view name) {
    if (folder.empty()) return std::string(name);
    if (folder.back() == '/') return folder + std::string(name);
    return folder + "/" + std::string(name);
}

}  // namespace

std::string Map(std::string_view path, const std::string& base) {
    std::string text(path);
    std::replace(text.begin(), text.end(), '\\', '/');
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
            std::string found = FindFolded(result, part);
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
    size_t cut = path.find_last_of("/\\");
    std::string_view last = cut == std::string_view::npos ? path : path.substr(cut + 1);
    return last.find_first_of("*?") != std::string_view::npos;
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
    size_t cut = pattern.find_last_of("/\\");
    std::string_view last = cut == std::string_view::npos ? pattern : pattern.substr(cut + 1);
    std::string folder;
    if (cut == std::string_view::npos) {
        folder = base;
    } else {
        folder = Map(cut == 0 ? std::string_view("/") : pattern.substr(0, cut), base);
    }
    ForEachEntry(folder, [&](const std::string& entry) {
        const std::string path = Join(folder.empty() ? "." : folder, entry);
        if (WildcardMatch(last, entry) && wanted(path)) hits.push_back(Join(folder, entry));
    });
    std::sort(hits.begin(), hits.end());
    return hits;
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
