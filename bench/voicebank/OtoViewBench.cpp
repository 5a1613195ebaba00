// Redrawing the oto editor's view of a 10 s sample: the drawing list and its painting on the picture box.
// Goal: a full redraw well within one 60 Hz frame (16.7 ms), so dragging and scrolling never lag.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cmath>

#include "DrawOpPainter.h"
#include "OtoView.h"
#include "PictureBox.h"

namespace {

OtoView TenSeconds(double zoom) {
    OtoView view;
    const int frames = 441000;
    view.Samples.resize(frames);
    for (int i = 0; i < frames; ++i) view.Samples[i] = qint16(8000 * std::sin(2 * M_PI * 220 * i / 44100.0));
    view.Pitch.resize(frames / 256 + 1);
    for (qsizetype k = 0; k < view.Pitch.size(); ++k) view.Pitch[k] = k % 50 < 3 ? 0 : 0.05 * std::sin(k / 20.0);
    view.Channels = 1;
    view.L = frames;
    view.Values = {4410, 2205, 8820, 2646, 1323};
    view.Z = zoom;
    view.W = 15000;
    view.H = 3000;
    view.Y0 = 1400;
    return view;
}

void Redraw(benchmark::State& state) {
    const OtoView view = TenSeconds(state.range(0) / 100.0);
    PictureBox picture;
    picture.resize(1000, 200);
    for (auto _ : state) {
        picture.Cls();
        DrawOpPainter::Paint(picture, view.DrawOtoView());
        benchmark::DoNotOptimize(picture.Image().constBits());
    }
}
// Zooms 0.25, 2 and 8 (in hundredths).
BENCHMARK(Redraw)->Arg(25)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
