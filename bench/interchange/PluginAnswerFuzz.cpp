// Fuzz target: any bytes as a plug-in's answer, read back from its file and applied to a song.
#include <QStringList>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Codepage.h"
#include "Fs.h"
#include "FuzzInput.h"
#include "Module1.h"
#include "PluginExchange.h"
#include "RuntimeError.h"
#include "TextFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte picks the song's length and the selection; the rest is the answer file.
    const quint8 pick = BeginFuzzInput(data, size);
    const QString path = WriteScratchFile(AfterFirstByte(data, size), "plugin_answer_fuzz", ".txt");
    // Read back as the plug-in run reads it: bounded, every line ended by CR LF.
    QString answer;
    for (const QString& line :
         TextFile::SplitLines(Codepage::FromAnsi(Fs::ReadRegularFile(path, Module1::kMaxAnswerBytes))))
        answer += line + QStringLiteral("\r\n");

    const qint32 count = pick >> 5;  // 0 to 7 notes
    QList<qint32> lengs, notes;
    QStringList words, datas;
    for (qint32 i = 0; i < count; ++i) {
        lengs << 480 * (i + 1);
        notes << 36 + i;
        words << QStringLiteral("あ%1").arg(i);
        datas << QStringLiteral("\t100\t0\t\t\ttempo=120");
    }
    if (count == 0) {
        lengs = {0};
        notes = {0};
        datas = {QString()};
    }
    const qint32 first = std::min<qint32>((pick >> 1) & 3, count);
    qint32 last = std::min<qint32>(first + ((pick >> 3) & 3), count);
    try {
        NoteMan::RunPluginExchange([&](const QString&, const QString&) { return answer; },
                                   QStringLiteral("P"), QStringLiteral("/v"), QString(), first, last, 120,
                                   lengs, words, notes, datas);
    } catch (const RuntimeError&) {
        // Run-time errors are a refusal the command reports; anything else is a fault.
    }
    // The arrays stay parallel (an empty song keeps one spare element), and the range stays in the song.
    const qsizetype n = words.size();
    if (lengs.size() < n || notes.size() < n || datas.size() < n) std::abort();
    if (lengs.size() != notes.size() || lengs.size() != datas.size()) std::abort();
    if (last < first - 1 || last > n) std::abort();
    for (const QString& record : datas) {
        if (record.count(u'\t') > 5) std::abort();
    }
    return 0;
}
