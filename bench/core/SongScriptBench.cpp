// Loading and saving a song script of 10,000 notes.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "NoteMan.h"
#include "SongScript.h"

namespace {

constexpr int kNotes = 10000;

// Song holds every argument WriteSongScript and ReadSongScript take, so saving and loading pass
// the same set of fields.
struct Song {
    QString ProjectName = QStringLiteral("ベンチ"), VoiceDir = QStringLiteral("%VOICE%uta"), OutFile,
            CacheDir, Tool1 = QStringLiteral("splicer.exe"), Tool2 = QStringLiteral("resampler.exe"), Flags;
    float Tempo = 120;
    bool mode2 = true;
    QList<qint32> Lengs, Notes;
    QStringList Words, Datas;
};

// Notes as the editor makes them: voice values, a pitch list on some, Mode2 curves, vibrato, envelopes.
Song MakeSong() {
    static const QStringList lyrics = {QStringLiteral("あ"), QStringLiteral("か"), QStringLiteral("きゃ"),
                                       QStringLiteral("R"), QStringLiteral("ん")};
    Song s;
    for (int i = 0; i < kNotes; ++i) {
        // Lengths cycle through 480, 960, 1440 and 1920 ticks; e.g. note 5 gets 480 * (1 + 1) =
        // 960.
        s.Lengs.append(480 * (1 + i % 4));
        // Note numbers cycle through 24 values, 30 to 53.
        s.Notes.append(30 + i % 24);
        s.Words.append(lyrics[i % lyrics.size()]);
        // Only every third note (i % 3 == 0) carries a pitch list in its fourth tab field, so the
        // file mixes notes with and without one.
        QString record = QStringLiteral("40:15\t100\t0\t%1\tB50\t")
                             .arg(i % 3 == 0 ? QStringLiteral("0Q120 5 -3 0 2 4 6 8 10 8 6") : QString());
        NoteMan::SetNoteOption(record, QStringLiteral("PBS"), QStringLiteral("-40;0"));
        NoteMan::SetNoteOption(record, QStringLiteral("PBW"), QStringLiteral("80"));
        NoteMan::SetNoteOption(record, QStringLiteral("VBR"), QStringLiteral("65 180 35 20 20 0 0"));
        NoteMan::SetNoteOption(record, QStringLiteral("env"), QStringLiteral("0 5 35 0 100 100 0"));
        // Every fiftieth note gets a tempo option, 200 of the 10,000.
        if (i % 50 == 0) NoteMan::SetNoteOption(record, QStringLiteral("tempo"), QStringLiteral("130.00"));
        s.Datas.append(record);
    }
    return s;
}

// All fourteen song values are passed by argument, in the order WriteSongScript takes them.
void Save(const Song& s, const QString& path) {
    NoteMan::WriteSongScript(path, s.ProjectName, s.VoiceDir, s.OutFile, s.CacheDir, s.Tool1, s.Tool2,
                             s.Flags, s.Tempo, s.mode2, s.Lengs, s.Words, s.Notes, s.Datas);
}

void BM_SaveSongScript(benchmark::State& state) {
    QTemporaryDir dir;
    // The song is built before the loop, so only writing it is timed.
    const Song song = MakeSong();
    const QString path = dir.filePath(QStringLiteral("song.vos"));
    // Every iteration writes to the same path.
    for (auto _ : state) Save(song, path);
}
BENCHMARK(BM_SaveSongScript)->Unit(benchmark::kMillisecond);

void BM_LoadSongScript(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("song.vos"));
    // The file is written once before timing; each iteration only reads it.
    Save(MakeSong(), path);
    for (auto _ : state) {
        // A fresh Song per iteration, so every read starts from the same state.
        Song s;
        // The arrays start with one element each, the shape an empty song has.
        s.Lengs = {0};
        s.Notes = {0};
        s.Datas = {QString()};
        // start is passed in as 0 and not checked after the read.
        qint32 start = 0;
        const qint32 n =
            NoteMan::ReadSongScript(path, s.ProjectName, s.VoiceDir, s.OutFile, s.CacheDir, s.Tool1, s.Tool2,
                                    s.Flags, s.Tempo, s.mode2, start, s.Lengs, s.Words, s.Notes, s.Datas);
        // A count other than 10,000 marks the run as failed instead of reporting a time for a
        // wrong read.
        if (n != kNotes) state.SkipWithError("wrong note count");
        benchmark::DoNotOptimize(s.Datas.data());
    }
}
BENCHMARK(BM_LoadSongScript)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
