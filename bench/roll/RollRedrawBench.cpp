// A full redraw of the piano roll (background and notes) of a 5,000-note song in the default window.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <memory>

#include "Form1.h"
#include "NoteMan.h"
#include "ScrollBar.h"

namespace {

constexpr int kNotes = 5000;

// Notes as the editor makes them: Mode2 curves, vibrato, envelopes, a pitch list on some, tempo marks.
void FillSong(SongModel& s) {
    static const QStringList lyrics = {QStringLiteral("あ"), QStringLiteral("か"), QStringLiteral("きゃ"),
                                       QStringLiteral("R"), QStringLiteral("ん")};
    // The arrays are cleared first so the song holds exactly kNotes notes.
    s.Notes.clear();
    s.Lengs.clear();
    s.Words.clear();
    s.Datas.clear();
    for (int i = 0; i < kNotes; ++i) {
        s.Lengs.append(480 * (1 + i % 4));
        // Note numbers cycle through 12 values, 30 to 41, so every note falls in one octave.
        s.Notes.append(30 + i % 12);
        s.Words.append(lyrics[i % lyrics.size()]);
        QString record = QStringLiteral("40:15\t100\t0\t%1\tB50\t")
                             .arg(i % 3 == 0 ? QStringLiteral("0Q120 5 -3 0 2 4 6 8 10 8 6") : QString());
        NoteMan::SetNoteOption(record, QStringLiteral("PBS"), QStringLiteral("-40;0"));
        NoteMan::SetNoteOption(record, QStringLiteral("PBW"), QStringLiteral("80 60"));
        NoteMan::SetNoteOption(record, QStringLiteral("VBR"), QStringLiteral("65 180 35 20 20 0 0"));
        NoteMan::SetNoteOption(record, QStringLiteral("env"), QStringLiteral("0 5 35 0 100 100 0"));
        if (i % 50 == 0) NoteMan::SetNoteOption(record, QStringLiteral("tempo"), QStringLiteral("130.00"));
        s.Datas.append(record);
    }
    s.NoteCount = kNotes;
    // Start and end of the selection are both note 40.
    s.SelStart = s.SelEnd = 40;
}

Form1& Window() {
    // The window is built once and shared by every variant; the curve and scroll state one variant
    // sets stays until the next sets its own.
    static std::unique_ptr<Form1> form = [] {
        auto f = std::make_unique<Form1>();
        FillSong(f->Song);
        // ChangeGuard is raised only while the checkbox is set and lowered before scrolling and
        // redrawing.
        f->ChangeGuard = true;
        f->chkAutoPitchMode2->setChecked(true);
        f->ChangeGuard = false;
        f->VScroll1->SetValue(30);
        // One full redraw runs before any timing.
        f->RedrawAll();
        return f;
    }();
    return *form;
}

// range(0): curve view; range(1): the view lies past the song's end.
void BM_Redraw(benchmark::State& state) {
    Form1& f = Window();
    // range(0) turns the curve view on or off.
    f.mnShowCurve->setChecked(state.range(0) != 0);
    // pastEnd scrolls to the scroll bar's maximum; otherwise the view sits at position 10.
    f.HScroll1->SetValue(state.range(1) != 0 ? f.HScroll1->Max() : 10);
    for (auto _ : state) {
        // Each iteration draws the background, then the notes.
        f.DrawRollBackground();
        f.DrawNotes();
    }
}
BENCHMARK(BM_Redraw)
    ->ArgNames({"curve", "pastEnd"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The offscreen platform must be set before QApplication is built, so the widgets draw without
    // a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Widgets need a QApplication, which BENCHMARK_MAIN would not create, so main is written out.
    QApplication app(argc, argv);
    // benchmark::Initialize reads the benchmark flags from argc and argv after QApplication is
    // made.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
