// Batch-style path mapping: separators, case-insensitive lookup and wildcards.
#include "NativePath.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "AsciiCase.h"

namespace fs = std::filesystem;

namespace NativePath {
namespace {

bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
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
    std::error_code ec;
    for (fs::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::string entry = it->path().filename().string();
        if (AsciiCase::Same(entry, name)) hits.push_back(entry);
    }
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
    auto wanted = [filesOnly](const fs::path& p) {
        std::error_code ec;
        return filesOnly ? fs::is_regular_file(p, ec) : fs::exists(p, ec);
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
    std::error_code ec;
    for (fs::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::string entry = it->path().filename().string();
        if (WildcardMatch(last, entry) && wanted(it->path())) hits.push_back(Join(folder, entry));
    }
    std::sort(hits.begin(), hits.end());
    return hits;
}

std::string ProgramFolder() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : self.parent_path().string();
}

}  // namespace NativePath
