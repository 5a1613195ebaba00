// Loading banks into the voice set manager: scan, merge, key, sort and fill the list.
// Run offscreen: QT_QPA_PLATFORM=offscreen VoicesetManagerBench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include "Codepage.h"
#include "frmVoicesetManager.h"

namespace {

void WriteOto(const QTemporaryDir& bank, const QString& oto) {
    QFile file(bank.filePath(QStringLiteral("oto.ini")));
    file.open(QIODevice::WriteOnly);
    file.write(Codepage::ToAnsi(oto));
}

void LoadEachRound(benchmark::State& state, const QTemporaryDir& bank) {
    for (auto _ : state) {
        frmVoicesetManager form;
        form.Model.BankFolder = bank.path();
        form.Form_Load();
        benchmark::DoNotOptimize(form.Model.List.Count());
    }
}

// 5,000 samples, half of them with a table. Goal: well under one second per load.
void LoadFiveThousand(benchmark::State& state) {
    QTemporaryDir bank;
    QString oto;
    for (int i = 0; i < 5000; ++i) {
        const QString name = QStringLiteral("s%1.wav").arg(i, 5, 10, QLatin1Char('0'));
        QFile(bank.filePath(name)).open(QIODevice::WriteOnly);
        if (i % 2 == 0)
            QFile(bank.filePath(QStringLiteral("s%1_wav.frq").arg(i, 5, 10, QLatin1Char('0'))))
                .open(QIODevice::WriteOnly);
        oto += name + QStringLiteral("=alias%1,10,20,30,40,50\r\n").arg(i);
    }
    WriteOto(bank, oto);
    LoadEachRound(state, bank);
}
BENCHMARK(LoadFiveThousand)->Unit(benchmark::kMillisecond);

// One sample with 20,000 aliases, keyed a.wav, a.wav0, a.wav1, ... Goal: under one second per load.
void LoadTwentyThousandAliasesOfOneSample(benchmark::State& state) {
    QTemporaryDir bank;
    QFile(bank.filePath(QStringLiteral("a.wav"))).open(QIODevice::WriteOnly);
    QString oto;
    for (int i = 0; i < 20000; ++i) oto += QStringLiteral("a.wav=alias%1,10,20,30,40,50\r\n").arg(i);
    WriteOto(bank, oto);
    LoadEachRound(state, bank);
}
BENCHMARK(LoadTwentyThousandAliasesOfOneSample)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
