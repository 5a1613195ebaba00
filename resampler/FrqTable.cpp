// A sample's frequency table in memory and its binary file form (.frq).
#include "FrqTable.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>

#include "AtomicFile.h"

namespace {

// The file is little-endian whatever the machine is, and its doubles sit at unaligned offsets.
void PutInt32(std::string& out, std::int32_t value) {
    auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
}

void PutDouble(std::string& out, double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
}

std::int32_t GetInt32(const unsigned char* in) {
    std::uint32_t bits = 0;
    for (int i = 3; i >= 0; --i) bits = (bits << 8) | in[i];
    return static_cast<std::int32_t>(bits);
}

double GetDouble(const unsigned char* in) {
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | in[i];
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace

std::string FrqTableName(const std::string& samplePath, const std::string& extension) {
    std::string name = samplePath + extension;
    const std::string wavEnding = ".wav" + extension;
    if (auto at = name.find(wavEnding); at != std::string::npos) name[at] = '_';
    return name;
}

FrqTable read_frq(const std::string& samplePath) {
    FrqTable table;
    std::ifstream file(FrqTableName(samplePath, ".frq"), std::ios::binary);
    if (!file) return table;
    std::array<unsigned char, FrqHeader::kSize> head;
    if (!file.read(reinterpret_cast<char*>(head.data()), head.size())) return table;
    FrqHeader header;
    header.samplesPerFrame = GetInt32(&head[8]);
    header.average = GetDouble(&head[12]);
    header.frames = GetInt32(&head[36]);
    if (std::memcmp(head.data(), FrqHeader::kMagic, 8) != 0 ||
        header.samplesPerFrame != kFrqSamplesPerFrame || header.frames <= 0)
        return table;

    // Tables come with voice banks: the count must fit in the file before anything is allocated for it.
    file.seekg(0, std::ios::end);
    const std::int64_t available = static_cast<std::int64_t>(file.tellg()) - FrqHeader::kSize;
    if (available < static_cast<std::int64_t>(header.frames) * FrqHeader::kFrameSize) return table;
    file.seekg(FrqHeader::kSize);
    std::vector<unsigned char> body(static_cast<std::size_t>(header.frames) * FrqHeader::kFrameSize);
    if (!file.read(reinterpret_cast<char*>(body.data()), static_cast<std::streamsize>(body.size())))
        return table;

    table.average = header.average;
    table.frequencies.resize(header.frames);
    table.amplitudes.resize(header.frames);
    for (int k = 0; k < header.frames; ++k) {
        table.frequencies[k] = GetDouble(&body[16 * static_cast<std::size_t>(k)]);
        table.amplitudes[k] = GetDouble(&body[16 * static_cast<std::size_t>(k) + 8]);
    }
    return table;
}

bool write_frq(const std::string& samplePath, const FrqTable& table, int frames) {
    frames = std::clamp(frames, 0, std::min(table.Frames(), static_cast<int>(table.amplitudes.size())));
    std::string bytes(FrqHeader::kMagic, 8);
    PutInt32(bytes, kFrqSamplesPerFrame);
    PutDouble(bytes, table.average);
    PutDouble(bytes, 0.0);
    PutDouble(bytes, 0.0);
    PutInt32(bytes, frames);
    for (int k = 0; k < frames; ++k) {
        PutDouble(bytes, table.frequencies[k]);
        PutDouble(bytes, table.amplitudes[k]);
    }
    // Every run of the voice bank reads the table back: a cut one must never replace a whole one.
    const std::string name = FrqTableName(samplePath, ".frq");
    // What a writer killed while writing a table of this folder left goes with the next table.
    const std::size_t slash = name.rfind('/');
    AtomicFile::RemoveAbandoned(slash == std::string::npos ? std::string() : name.substr(0, slash + 1),
                                ".frq");
    AtomicFile file(name);
    std::string error;
    return file.Write(bytes) && file.Commit(error);
}
