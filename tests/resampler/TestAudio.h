// Test helpers for the resampler: WAV and AIFF bytes built in memory, temporary folders, running programs.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace testaudio {

// Fields of the fmt chunk, written as given without any check; formatTag 1 is integer PCM.
struct WavSpec {
    std::uint16_t formatTag = 1;
    std::uint16_t channels = 1;
    std::uint32_t rate = 44100;
    std::uint16_t bits = 16;
    std::int32_t blockAlign = -1;  // -1: channels x bytes per sample
    std::uint32_t fmtSize = 16;    // beyond 16 filled with zeros
};

// A fresh folder removed at the end of the test.
class TempDir {
public:
    TempDir();
    ~TempDir();
    // Copying is removed because each copy would remove the same folder in its destructor.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

private:
    std::filesystem::path dir_;
};

struct RunResult {
    int exitCode = 0;
    std::string output;
};

// Little-endian bytes, lowest first: 0x00010203 gives 03 02 01 00.
inline std::string Le32(std::uint32_t v) {
    std::string s;
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
    return s;
}

inline std::string Le16(std::uint16_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }

namespace detail {
inline std::string Be32(std::uint32_t v) {
    std::string s;
    for (int i = 3; i >= 0; --i) s.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
    return s;
}
inline std::string Be16(std::uint16_t v) { return {static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)}; }

// 80-bit extended value of a whole number.
inline std::string Ext80(std::uint32_t value) {
    std::string s(10, '\0');
    // Zero has no set bit to find, so it returns ten zero bytes instead of shifting forever.
    if (value == 0) return s;
    // Shifts until the top bit is set, lowering the exponent each time: 44100 lies in [2^15,
    // 2^16), so it shifts 16 times, giving exponent 15 and biased 16398. The mantissa bytes then
    // hold 44100 << 16 with the explicit integer bit on top, and the last four bytes stay zero.
    int exponent = 31;
    while (!(value & 0x80000000u)) value <<= 1, --exponent;
    const int biased = 16383 + exponent;
    s[0] = static_cast<char>(biased >> 8);
    s[1] = static_cast<char>(biased & 0xFF);
    const std::string mantissa = detail::Be32(value);
    s.replace(2, 4, mantissa);
    return s;
}
}  // namespace detail

// The size field counts the body without the pad byte added after an odd body.
inline std::string Chunk(const std::string& id, const std::string& body) {
    std::string c = id + Le32(static_cast<std::uint32_t>(body.size())) + body;
    if (body.size() % 2) c.push_back('\0');
    return c;
}

inline std::string FmtBody(const WavSpec& layout) {
    // With blockAlign -1, two channels of 24 bits give 2 × 3 = 6, and the byte rate below is then
    // rate × 6.
    const std::uint16_t align = layout.blockAlign >= 0
                                    ? static_cast<std::uint16_t>(layout.blockAlign)
                                    : static_cast<std::uint16_t>(layout.channels * ((layout.bits + 7) / 8));
    std::string body = Le16(layout.formatTag) + Le16(layout.channels) + Le32(layout.rate) +
                       Le32(layout.rate * align) + Le16(align) + Le16(layout.bits);
    // resize pads past 16 bytes with zeros and, below 16, cuts the field list short.
    body.resize(layout.fmtSize, '\0');
    return body;
}

inline std::string PcmBytes(const std::vector<std::int16_t>& samples) {
    std::string s;
    for (const auto v : samples) s += Le16(static_cast<std::uint16_t>(v));
    return s;
}

inline std::string Riff(const std::vector<std::string>& chunks) {
    std::string body = "WAVE";
    for (const auto& c : chunks) body += c;
    // The RIFF size counts WAVE and the chunks, not its own eight header bytes.
    return "RIFF" + Le32(static_cast<std::uint32_t>(body.size())) + body;
}

inline std::string Wav(const std::vector<std::int16_t>& samples, const WavSpec& layout = {}) {
    return Riff({Chunk("fmt ", FmtBody(layout)), Chunk("data", PcmBytes(samples))});
}

inline std::string Aiff(const std::vector<std::int16_t>& samples, std::uint16_t channels, std::uint32_t rate,
                        std::uint32_t frames, std::uint16_t bits = 16) {
    // frames is written as given, not taken from samples.size(); COMM is always 18 bytes, so it
    // needs no pad byte.
    const std::string comm =
        detail::Be16(channels) + detail::Be32(frames) + detail::Be16(bits) + detail::Ext80(rate);
    // SSND begins with its offset and block size, both zero, before the big-endian samples.
    std::string data = detail::Be32(0) + detail::Be32(0);
    for (const auto v : samples) data += detail::Be16(static_cast<std::uint16_t>(v));
    std::string body = "AIFF";
    body += "COMM" + detail::Be32(static_cast<std::uint32_t>(comm.size())) + comm;
    body += "SSND" + detail::Be32(static_cast<std::uint32_t>(data.size())) + data;
    return "FORM" + detail::Be32(static_cast<std::uint32_t>(body.size())) + body;
}

inline std::vector<std::int16_t> Sine(int count, double hz, double rate, double amplitude = 8000) {
    std::vector<std::int16_t> s(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        s[i] = static_cast<std::int16_t>(amplitude * std::sin(2 * std::numbers::pi * hz * i / rate));
    return s;
}

inline TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "voko_resampler_XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, which is why it gets the string's writable buffer.
    dir_ = ::mkdtemp(pattern.data());
}

inline TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(dir_, ignored);
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are on disk when this
    // returns.
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline RunResult RunCommand(const std::string& commandLine) {
    RunResult result;
    // Only standard output is read; a caller that wants standard error must redirect it in the
    // command line.
    FILE* pipe = ::popen(commandLine.c_str(), "r");
    if (!pipe) return {-1000, {}};
    std::array<char, 4096> buffer;
    std::size_t got;
    // The whole output is read before pclose, which waits for the program to end.
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        result.output.append(buffer.data(), got);
    const int status = ::pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
    return result;
}

inline std::string Quote(const std::string& text) {
    std::string q = "'";
    // Each quote becomes '\'', which closes the quote, adds an escaped one and reopens: it's gives
    // 'it'\''s'.
    for (const char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

inline std::string Program(const std::string& name) { return Quote(std::string(VOKO_BIN) + "/" + name); }

}  // namespace testaudio
