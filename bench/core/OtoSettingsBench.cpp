// Load and lookup times of the voice bank index on a bank of 20,000 oto.ini entries.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "Codepage.h"
#include "Fs.h"
#include "OtoSettings.h"

namespace {

constexpr int kEntries = 20000;

// A bank of kEntries lines over a root oto.ini and four sub-folders, kana aliases included.
const QString& LargeBank() {
    // The directory is a function-local static, so the bank is written once per process and every
    // benchmark here shares it; it is removed only when the directory object is destroyed at exit.
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString subs[] = {QString(), "A", "B", "C", "D"};
        for (int s = 0; s < 5; ++s) {
            QString text;
            // Entry i goes to folder i mod 5, so each of the five oto.ini files gets 4,000 lines;
            // e.g. entry 7 lands in B as "7_7.wav=- か7,7,120,-300,80,30".
            for (int i = s; i < kEntries; i += 5) {
                text += QString("%1_%2.wav=- か%1,%2,120,-300,80,30\r\n").arg(i).arg(i % 1000);
            }
            // The root itself holds the entries whose index is a multiple of 5, and the four
            // sub-folders are made inside it.
            const QString folder = subs[s].isEmpty() ? dir.path() : dir.path() + "/" + subs[s];
            Fs::MakeDir(folder);
            // The text is written through Codepage::ToAnsi, not as UTF-16, so the kana aliases
            // reach the loader in that encoded form.
            Fs::WriteAll(folder + "/oto.ini", Codepage::ToAnsi(text));
        }
        return dir.path();
    }();
    return path;
}

void BM_LoadOtoIni(benchmark::State& state) {
    const QString& bank = LargeBank();
    // Each iteration reloads the whole bank, so the time covers reading all five files.
    for (auto _ : state) OtoSettings::LoadOtoIni(bank);
    // The counter shows how many entries the last load kept out of the 20,000 lines written.
    state.counters["entries"] = double(OtoSettings::OtoEntries().size());
}
BENCHMARK(BM_LoadOtoIni)->Unit(benchmark::kMillisecond);

void BM_FindOtoEntry(benchmark::State& state) {
    // Loaded once before timing, so only lookups are measured.
    OtoSettings::LoadOtoIni(LargeBank());
    QStringList keys;
    // Every seventh entry gives two keys, its kana alias and a key under folder D; only entries
    // with index mod 5 equal to 4 were written to D, e.g. 14 but not 7.
    for (int i = 0; i < kEntries; i += 7)
        keys << QString("- か%1").arg(i) << QString("D\\%1_%2").arg(i).arg(i % 1000);
    // This key matches none of the generated aliases, so misses are timed too.
    keys << "missing";
    qsizetype k = 0;
    for (auto _ : state) {
        // k wraps modulo the key count, so the iterations cycle through every key in order.
        QString key = keys[k++ % keys.size()];
        benchmark::DoNotOptimize(OtoSettings::FindOtoEntry(key));
    }
}
BENCHMARK(BM_FindOtoEntry);

}  // namespace

BENCHMARK_MAIN();
