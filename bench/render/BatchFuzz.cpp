// Fuzz target: any bytes as a render batch opened as a project and appended after a song's notes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "../../tests/core/FakeWindowHost.h"
#include "../interchange/FuzzInput.h"
#include "BatchProject.h"
#include "PitchCodec.h"
#include "RuntimeError.h"
#include "SongModel.h"

namespace {

// The arrays stay parallel with one spare element in an empty song, records keep their six fields,
// and decoded pitch lists stay within their bounds (a list the file spells out point by point is
// bounded by the file itself).
void CheckSong(const SongModel& song, qsizetype inputSize) {
    const qsizetype n = song.NoteCount;
    const qsizetype arrays = std::max<qsizetype>(n, 1);
    if (song.Words.size() != n || song.Lengs.size() != arrays || song.Notes.size() != arrays ||
        song.Datas.size() != arrays)
        std::abort();
    qint64 points = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QString& record = song.Datas[i];
        if (record.count(u'\t') > 5) std::abort();
        const qsizetype listPoints = record.section(u'\t', 3, 3).count(u' ') + 1;
        if (listPoints > std::max<qsizetype>(PitchCodec::kMaxPitchPoints, inputSize)) std::abort();
        points += listPoints;
    }
    if (points > PitchCodec::kMaxFilePitchPoints + n + inputSize) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte picks Mode2 and the number of notes the batch is appended to; the rest is the batch.
    const quint8 pick = BeginFuzzInput(data, size);
    const QByteArray bytes = AfterFirstByte(data, size);
    const QString path = WriteScratchFile(bytes, "batch_fuzz", ".bat");

    FakeWindowHost host;
    SongModel opened(host);
    opened.ClearSong();
    try {
        BatchProject::OpenBatchProject(opened, host, path);
    } catch (const RuntimeError&) {
        // A run-time error is the reader's way to refuse the file; anything else is a fault.
    }
    CheckSong(opened, bytes.size());

    // Appended with the voice folder and index the batch left, to a song of 0 to 3 notes.
    SongModel song(host);
    song.ClearSong();
    song.VoiceDir = opened.VoiceDir;
    const qint32 count = (pick >> 1) & 3;
    for (qint32 i = 0; i < count; ++i) {
        if (i > 0) {
            song.Lengs << 0;
            song.Notes << 0;
            song.Datas << QString();
        }
        song.Lengs[i] = 480;
        song.Notes[i] = 60 + i;
        song.Words << QStringLiteral("あ");
        song.Datas[i] = QStringLiteral("\t100\t0\t\t\ttempo=120");
    }
    song.NoteCount = count;
    const SongState before = song.Snapshot();
    if (!BatchProject::AppendBatchProject(song, host, path) && !(song.Snapshot() == before)) std::abort();
    CheckSong(song, bytes.size());
    return 0;
}
