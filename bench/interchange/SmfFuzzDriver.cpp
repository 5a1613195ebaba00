// Stand-in for libFuzzer where it is missing: feeds the fuzz target random bytes and mutations of
// seed files for a number of seconds. Usage: smf_fuzz|vsq_fuzz|plugin_answer_fuzz SECONDS
// [SEED_FILE...]
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

// Defined by whichever fuzz target this driver is linked with.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// Applies 1 to 8 edits; each step draws its position from the current size, so after a cut later
// steps stay inside the shorter array.
QByteArray Mutate(QByteArray bytes, std::mt19937& random) {
    std::uniform_int_distribution<int> kind(0, 5);
    const int steps = 1 + int(random() % 8);
    for (int s = 0; s < steps; ++s) {
        // On an empty array at is 0, so inserts still work while the bit flip and special byte
        // cases skip.
        const qsizetype at = bytes.isEmpty() ? 0 : qsizetype(random() % quint32(bytes.size()));
        switch (kind(random)) {
            case 0:  // flip bits
                // XOR with one bit chosen from 1 << 0 to 1 << 7.
                if (!bytes.isEmpty()) bytes[at] = char(bytes[at] ^ char(1 << (random() % 8)));
                break;
            case 1:  // a byte the readers care about
                if (!bytes.isEmpty()) {
                    static const char special[] = {'\0',   '\x7F', '\x80', '\xFF',
                                                   '\xF0', '\xF7', '\x2F', '\x51'};
                    bytes[at] = special[random() % sizeof special];
                }
                break;
            case 2:  // cut
                // Truncating at at drops everything from at on; at 0 empties the array.
                bytes.truncate(at);
                break;
            case 3:  // insert random bytes
                bytes.insert(at, QByteArray(1 + int(random() % 6), char(random())));
                break;
            case 4:  // repeat a piece
                // The piece is copied from at and inserted at the same place, doubling it; near
                // the end mid returns fewer bytes than asked.
                bytes.insert(at, bytes.mid(at, 1 + int(random() % 16)));
                break;
            default:  // remove a piece
                // A length past the end removes up to the end.
                bytes.remove(at, 1 + int(random() % 8));
                break;
        }
    }
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Without an argument the run lasts 60 seconds; a non-numeric argument gives 0, so no input is
    // run.
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60;
    std::vector<QByteArray> seeds;
    for (int i = 2; i < argc; ++i) {
        QFile file(QString::fromLocal8Bit(argv[i]));
        // Seed files that cannot be opened are skipped without a message.
        if (file.open(QIODevice::ReadOnly)) seeds.push_back(file.readAll());
    }
    // The fixed seed makes a run with the same seeds repeat the same inputs; only the time limit
    // changes how many.
    std::mt19937 random(12345);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    long runs = 0;
    while (std::chrono::steady_clock::now() < end) {
        QByteArray input;
        // With no seeds every input is random; otherwise about one in eight is.
        if (seeds.empty() || random() % 8 == 0) {
            // Random inputs are 0 to 511 bytes long.
            input.resize(qsizetype(random() % 512));
            for (char& c : input) c = char(random());
            // Half of the random inputs get a fixed 18-byte prefix beginning with "MThd".
            if (random() % 2) input.prepend(QByteArray("MThd\0\0\0\x06\0\x01\0\x02\x01\xE0MTrk", 18));
        } else {
            input = Mutate(seeds[random() % seeds.size()], random);
        }
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.constData()), size_t(input.size()));
        ++runs;
    }
    // A target that aborts ends the process first, so this line prints only after a run without
    // one.
    std::printf("%s: %ld inputs in %.0f s without a fault\n", qPrintable(QCoreApplication::applicationName()),
                runs, seconds);
    return 0;
}
