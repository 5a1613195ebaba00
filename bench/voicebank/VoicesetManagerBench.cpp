// Loading a bank of 5,000 samples into the voice set manager: scan, merge, sort and fill the list.
// Goal: well under one second per load. Run offscreen: QT_QPA_PLATFORM=offscreen VoicesetManagerBench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include "Codepage.h"
#include "frmVoicesetManager.h"

namespace {

void LoadFiveThousand(benchmark::State& state) {
    QTemporaryDir bank;
    QString oto;
    for (int i = 0; i < 5000; ++i) {
        const QString name = QStringLiteral("s%1.wav").arg(i, 5, 10, QLatin1Char('0'));
        QFile(bank.filePath(name)).open(QIODevice::WriteOnly);
        if (i % 2 == 0) QFile(bank.filePath(QStringLiteral("s%1_wav.frq").arg(i, 5, 10, QLatin1Char('0')))).open(QIODevice::WriteOnly);
        oto += name + QStringLiteral("=alias%1,10,20,30,40,50\r\n").arg(i);
    }
    QFile file(bank.filePath(QStringLiteral("oto.ini")));
    file.open(QIODevice::WriteOnly);
    file.write(Codepage::ToAnsi(oto));
    file.close();

    for (auto _ : state) {
        frmVoicesetManager form;
        form.Model.BankFolder = bank.path();
        form.Form_Load();
        benchmark::DoNotOptimize(form.Model.List.Count());
    }
}
BENCHMARK(LoadFiveThousand)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
