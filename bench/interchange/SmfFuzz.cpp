// Fuzz target: any bytes through the SMF byte layer, the track readers and the import.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Conventions.h"
#include "FuzzInput.h"
#include "NoteMan.h"
#include "RuntimeError.h"
#include "SMF.h"
#include "SmfImport.h"
#include "SmfInput.h"
#include "SmfNoteTrack.h"
#include "SongTempo.h"

namespace {

// Run-time errors are the readers' way to refuse a file; anything else is a fault.
template <typename F>
void Refusable(F&& body) {
    // Only RuntimeError is caught; any other exception leaves the target and ends the run as a
    // crash.
    try {
        body();
    } catch (const RuntimeError&) {
    }
}

// The arrays must stay parallel, and the count must match them; every tempo is one a song keeps.
void CheckSong(qint32 count, const QList<qint32>& Lengs, const QStringList& Words, const QList<qint32>& Notes,
               const QStringList& Datas) {
    // An empty Words list passes only when count is 0; otherwise its size must equal count, e.g.
    // count 3 with 2 words aborts.
    if (Words.size() != count && !(count == 0 && Words.isEmpty())) std::abort();
    // The other arrays are compared only when Words is non-empty, since an empty song keeps one
    // spare element in Lengs, Notes and Datas.
    if (!Words.isEmpty() &&
        (Lengs.size() != Words.size() || Notes.size() != Words.size() || Datas.size() != Words.size()))
        std::abort();
    for (qint32 i = 0; i < count; ++i) {
        // A note without a tempo option yields an empty string and is skipped; any other value
        // must parse inside SongTempo::kLowest to kHighest.
        const QString tempo = NoteMan::GetNoteOption(Datas[i], QStringLiteral("tempo"));
        if (!tempo.isEmpty() && !(Conventions::Val(tempo) >= SongTempo::kLowest &&
                                  Conventions::Val(tempo) <= SongTempo::kHighest))
            std::abort();
    }
}

QString ScratchFile() {
    // The process id in the name keeps parallel fuzz processes from writing one file; the path is
    // computed once.
    static const QString path =
        QDir::tempPath() + QStringLiteral("/smf_fuzz_%1.mid").arg(QCoreApplication::applicationPid());
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // bytes keeps the whole input, first byte included; only the note track reader below drops it.
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // The first byte picks the division and whether Mode2 notes get their transitions.
    const quint8 pick = BeginFuzzInput(data, size);
    // The division is the first byte shifted right by one, 0 to 127; e.g. 0x61 gives 48 with Mode2
    // on.
    const qint16 division = qint16(pick >> 1);

    Refusable([&] {
        SmfInput in(bytes);
        QStringList tempos, texts;
        // At most 64 chunks are read and a negative result stops early, so the work is bounded for
        // any input.
        for (int i = 0; i < 64 && !in.AtFileEnd(); ++i) {
            if (SMF::ReadTrackChunk(in, tempos, texts) < 0) break;
        }
    });
    Refusable([&] {
        // The note track reader gets the input after its first byte, with one starting tempo and
        // the one-element arrays of an empty song.
        SmfInput in(bytes.mid(1));
        QStringList tempos{QStringLiteral("0 500000")};
        QList<qint32> lengs{0}, notes{0};
        QStringList words, datas{QString()};
        qint32 n = 0;
        SmfNoteTrack::ReadNoteTrack(in, division, n, tempos, lengs, words, notes, datas);
        CheckSong(n, lengs, words, notes, datas);
    });

    QFile file(ScratchFile());
    // Failing to open aborts, since the readers below would otherwise read whatever the file held
    // before.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
    // The file-based readers see the whole input, first byte included.
    file.write(bytes);
    file.close();
    Refusable([&] { SmfImport::ListSmfTracks(file.fileName()); });
    // Tracks 1 and 2 are both tried, so the first byte of any input is not the only track choice.
    for (qint16 track : {1, 2}) {
        Refusable([&] {
            QList<qint32> lengs{0}, notes{0};
            QStringList words, datas{QString()};
            qint32 count = 0;
            float tempo = 120;
            SmfImport::ReadSmfSong(file.fileName(), track, count, tempo, lengs, words, notes, datas);
            CheckSong(count, lengs, words, notes, datas);
        });
    }
    Refusable([&] {
        QList<qint32> lengs{0}, notes{0};
        QStringList words, datas{QString()}, lines;
        float tempo = 0;
        const qint32 n = SmfImport::ReadWsqFile(tempo, lines, lengs, words, notes, datas, file.fileName());
        // A negative count is checked as an empty song.
        CheckSong(n < 0 ? 0 : n, lengs, words, notes, datas);
    });
    return 0;
}
