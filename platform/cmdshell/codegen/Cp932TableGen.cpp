// Writes the CP932 decoding table of the stand-in programs from the C library's converter, so the
// wholly static programs decode exactly as the editor does and load no converter at run time.
#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Decode also turns any code point at or above this value into kNone, so every table entry fits
// the char16_t arrays written out.
constexpr unsigned kNone = 0xFFFF;

// The one character that bytes decode to, kNone when they are not one whole character, or -1 when
// they are the start of one.
long Decode(iconv_t cd, const std::string& bytes) {
    // Clears the converter's shift state so nothing from the previous call carries into this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string input = bytes;
    char32_t output[4] = {};
    char* in = input.data();
    size_t inLeft = input.size();
    char* out = reinterpret_cast<char*>(output);
    size_t outLeft = sizeof output;
    if (iconv(cd, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1))
        return errno == EINVAL ? -1 : long(kNone);
    const size_t produced = (sizeof output - outLeft) / sizeof(char32_t);
    // Accepted only when every byte was used and exactly one character came out; bytes giving two
    // characters count as none.
    return inLeft == 0 && produced == 1 && output[0] < kNone ? long(output[0]) : long(kNone);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: cp932-table OUTPUT\n");
        return 2;
    }
    iconv_t cd = iconv_open("UTF-32LE", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        std::perror("iconv_open CP932");
        return 1;
    }
    std::array<unsigned, 256> single{};
    std::array<int, 256> row{};
    std::vector<std::array<unsigned, 256>> pairs;
    // Each byte is tried alone first; one reported as the start of a character becomes a lead byte
    // and gets a row covering all 256 second bytes.
    for (unsigned b = 0; b < 256; ++b) {
        const long c = Decode(cd, std::string(1, char(b)));
        single[b] = c < 0 ? kNone : unsigned(c);
        if (c >= 0) continue;
        // Rows count from 1 so that 0 can mean no lead byte; the first lead byte found gets 1,
        // pointing at kPairs[0].
        row[b] = int(pairs.size()) + 1;
        std::array<unsigned, 256> trails{};
        for (unsigned t = 0; t < 256; ++t) {
            const long p = Decode(cd, std::string{char(b), char(t)});
            // A pair that is still incomplete is stored as kNone like any other non-character.
            trails[t] = p < 0 ? kNone : unsigned(p);
        }
        pairs.push_back(trails);
    }
    iconv_close(cd);

    std::ofstream file(argv[1]);
    const auto list = [&](const std::array<unsigned, 256>& values) {
        for (unsigned i = 0; i < 256; ++i) {
            char item[16];
            // A line break follows every twelfth value.
            std::snprintf(item, sizeof item, "0x%04X,%s", values[i], i % 12 == 11 ? "\n" : "");
            file << item;
        }
        file << "\n";
    };
    file << "// Made by cp932-table from the C library's CP932 converter.\n"
            "namespace Cp932Table {\n"
            "constexpr char16_t kNone = 0xFFFF;\n"
            "// The character of each byte alone; kNone for a lead byte and for a byte that is none.\n"
            "constexpr char16_t kSingle[256] = {\n";
    list(single);
    file << "};\n// 0 for a byte that leads no pair, else its row of kPairs plus 1.\n"
            "constexpr unsigned char kLeadRow[256] = {\n";
    // Row numbers are written thirty-two to a line.
    for (unsigned b = 0; b < 256; ++b) file << row[b] << (b % 32 == 31 ? ",\n" : ",");
    file << "};\n// The character of each pair, by its second byte; kNone where the pair is none.\n"
            "constexpr char16_t kPairs["
         << pairs.size() << "][256] = {\n";
    for (const auto& trails : pairs) {
        file << "{\n";
        list(trails);
        file << "},\n";
    }
    file << "};\n}  // namespace Cp932Table\n";
    // The exit code depends only on the stream state, so a file that could not be opened or
    // written returns 1.
    return file.good() ? 0 : 1;
}
