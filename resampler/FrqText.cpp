// The text form of a sample's frequency table (.frt).
#include "FrqText.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "PitchScale.h"

namespace {

// read_frt only checks that the first line begins with this text, so any line ending or trailing
// text after it passes; write_frt writes it with a CRLF ending.
constexpr char kFirstLine[] = "frequencies list Ver0.03";
// A line is read in pieces of at most 511 characters, as the table's readers always have.
constexpr int kLineBuffer = 512;
// The shortest frame line that still holds two numbers: "0 0" and a line feed.
constexpr long kShortestFrameLine = 4;

using File = std::unique_ptr<std::FILE, decltype(&std::fclose)>;

// The handle closes the file when it leaves scope, so every early return in the reader and writer
// closes it; a failed fopen gives a handle that tests false.
File Open(const std::string& path, const char* mode) {
    return File(std::fopen(path.c_str(), mode), &std::fclose);
}

bool StartsWith(const char* line, const char* prefix) {
    return std::strncmp(line, prefix, std::strlen(prefix)) == 0;
}

// True for a line of only carriage returns and line feeds, so the blank line after the header ends
// the header loop with CRLF or LF endings alike.
bool IsEmptyLine(const char* line) { return line[std::strspn(line, "\r\n")] == '\0'; }

}  // namespace

FrqTable read_frt(const std::string& samplePath) {
    FrqTable table;
    File file = Open(FrqTableName(samplePath, ".frt"), "rb");
    if (!file) return table;
    char line[kLineBuffer];
    if (!std::fgets(line, sizeof line, file.get()) || !StartsWith(line, kFirstLine)) return table;

    int samplesPerFrame = kFrqSamplesPerFrame;
    int frames = 0;
    double average = 0.0;
    // Unknown header lines are skipped, and a line sscanf cannot parse keeps the default; a
    // missing "length: " line leaves frames at 0 and the table is refused below.
    while (std::fgets(line, sizeof line, file.get()) && !IsEmptyLine(line)) {
        if (StartsWith(line, "freq_avg: ")) {
            std::sscanf(line, "freq_avg: %lfHz", &average);
        } else if (StartsWith(line, "step: ")) {
            std::sscanf(line, "step: %d", &samplesPerFrame);
        } else if (StartsWith(line, "length: ")) {
            std::sscanf(line, "length: %d", &frames);
        }
    }
    if (samplesPerFrame != kFrqSamplesPerFrame || frames <= 0) return table;

    // The announced count must fit in what is left of the file before anything is allocated for it.
    const long here = std::ftell(file.get());
    if (here < 0 || std::fseek(file.get(), 0, SEEK_END) != 0) return table;
    const long left = std::ftell(file.get()) - here;
    // Each frame line needs at least 4 bytes: with 100 bytes left at most 25 frames fit, so a
    // header announcing 30 returns the empty table.
    if (left < 0 || left / kShortestFrameLine < frames || std::fseek(file.get(), here, SEEK_SET) != 0)
        return table;

    // The frames are read into locals so that a bad or missing line returns an empty table, not a
    // partly filled one.
    std::vector<double> frequencies(frames), amplitudes(frames);
    for (int k = 0; k < frames; ++k) {
        if (!std::fgets(line, sizeof line, file.get()) ||
            std::sscanf(line, "%lf\t%lfHz", &amplitudes[k], &frequencies[k]) != 2)
            return table;
    }
    table.frequencies = std::move(frequencies);
    table.amplitudes = std::move(amplitudes);
    table.average = average;
    return table;
}

bool write_frt(const std::string& samplePath, const FrqTable& table, int frames) {
    // Clamped so neither vector is read past its end; a negative count writes a header with length
    // 0.
    frames = std::clamp(frames, 0, std::min(table.Frames(), static_cast<int>(table.amplitudes.size())));
    File file = Open(FrqTableName(samplePath, ".frt"), "wb");
    if (!file) return false;
    std::FILE* out = file.get();
    std::fprintf(out, "%s\r\n", kFirstLine);
    std::fprintf(out, "freq_avg: %0.5lfHz (%s)\r\n", table.average, freq_to_note_name(table.average).c_str());
    std::fprintf(out, "step: %d\r\n", kFrqSamplesPerFrame);
    std::fprintf(out, "length: %d\r\n\r\n", frames);
    for (int k = 0; k < frames; ++k) {
        std::fprintf(out, "%5.5lf\t%0.5lfHz\t(%s)\r\n", table.amplitudes[k], table.frequencies[k],
                     freq_to_note_name(table.frequencies[k]).c_str());
    }
    // Success is judged after the flush, so an error that shows only when buffered bytes reach the
    // file still gives false.
    return std::fflush(out) == 0 && !std::ferror(out);
}
