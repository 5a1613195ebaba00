// Fuzz target: any bytes through the VSQ import, as a whole file and as the text of a voice track.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzInput.h"
#include "RuntimeError.h"
#include "SmfImport.h"
#include "VSQ.h"
#include "VsqFile.h"

namespace {

QString ScratchFile() {
    static const QString path =
        QDir::tempPath() + QStringLiteral("/vsq_fuzz_%1.vsq").arg(QCoreApplication::applicationPid());
    return path;
}

void ReadAll(const QByteArray& bytes) {
    QFile file(ScratchFile());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
    file.write(bytes);
    file.close();
    try {
        SmfImport::ListSmfTracks(file.fileName());
    } catch (const RuntimeError&) {
    }
    for (qint16 wanted : {1, 2, 3}) {
        QList<qint32> lengs{0}, notes{0};
        QStringList words, datas{QString()};
        float tempo = 120;
        qint16 track = wanted;
        try {
            const qint32 n = VSQ::ReadVsqSong(file.fileName(), tempo, lengs, words, notes, datas, track);
            // The arrays stay parallel and the count matches them.
            if (n > 0 && (words.size() != n || lengs.size() != n || notes.size() != n || datas.size() != n))
                std::abort();
        } catch (const RuntimeError&) {
            // Run-time errors are the reader's way to refuse a file; anything else is a fault.
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // The first byte picks the whether Mode2 defaults apply and a division for the text-wrapped file.
    const quint8 pick = BeginFuzzInput(data, size);
    ReadAll(bytes);
    // The text of an exported file sits behind its voice track's name; as text it is walked at once.
    const qsizetype at = bytes.indexOf("DM:0000:");
    QByteArray text;
    if (at >= 0) {
        for (qsizetype p = at; p >= 0; p = bytes.indexOf("DM:", p + 3)) {
            const qsizetype colon = bytes.indexOf(':', p + 3);
            if (colon < 0) break;
            const qsizetype next = bytes.indexOf("DM:", colon);
            const qsizetype end = next < 0 ? bytes.size() : std::max(next - 3, colon + 1);
            text += bytes.mid(colon + 1, end - (colon + 1));
        }
    } else {
        text = bytes.mid(1);
    }
    ReadAll(VsqWithText(text, qint16(pick >> 1)));
    return 0;
}
