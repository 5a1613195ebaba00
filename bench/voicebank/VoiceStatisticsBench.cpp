// The profile dialog's statistics of a 5,000-sample bank: with 95% of the tables missing and with all
// of them present. Goal: the missing tables cost no more than twice what reading every table costs.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstring>

#include "SampleFiles.h"
#include "VoiceStatistics.h"

namespace {

// A bank of 5,000 samples; every twentieth (or every one) has a 100-frame table.
void Statistics(benchmark::State& state) {
    const int every = int(state.range(0));
    QTemporaryDir bank;
    FrqHeader header;
    std::memcpy(header.magic, "FREQ0003", 8);
    header.samplesPerFrame = 256;
    header.averageFreq = 220;
    header.frameCount = 100;
    const QList<double> data(200, 220.0);
    for (int i = 0; i < 5000; ++i) {
        const QString sample = bank.filePath(QStringLiteral("s%1.wav").arg(i, 5, 10, QLatin1Char('0')));
        QFile file(sample);
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(1000, '\0'));
        file.close();
        if (i % every == 0) SampleFiles::WriteFrqTable(header, data, sample);
    }
    for (auto _ : state) {
        VoiceStatistics::Scan scan;
        const QString text = VoiceStatistics::Text(
            bank.path(), scan, [] {}, [] { return false; });
        benchmark::DoNotOptimize(text);
    }
}
// 20: 95% of the tables missing; 1: all present.
BENCHMARK(Statistics)->Arg(20)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
