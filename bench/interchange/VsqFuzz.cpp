// Fuzz target: any bytes through the VSQ import, as a whole file and as the text of a voice track.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzInput.h"
#include "RuntimeError.h"
#include "SMF.h"
#include "SmfImport.h"
#include "VSQ.h"

namespace {

QString ScratchFile() {
    static const QString path =
        QDir::tempPath() + QStringLiteral("/vsq_fuzz_%1.vsq").arg(QCoreApplication::applicationPid());
    return path;
}

// A file whose voice track carries text as "DM:" events, at the given division.
QByteArray WithText(const QByteArray& text, qint16 division) {
    // 120 from the start, 150 from the second measure on.
    QByteArray conductor(1, '\0');
    SMF::AppendBytes(conductor, QByteArray("\xFF\x51\x03\x07\xA1\x20", 6));
    SMF::AppendVarLen(conductor, 3840);
    SMF::AppendBytes(conductor, QByteArray("\xFF\x51\x03\x06\x1A\x80\x00\xFF\x2F\x00", 10));
    QByteArray voice(1, '\0');
    SMF::AppendMetaText(voice, 0x03, QStringLiteral("Voice1"));
    for (qsizetype at = 0, k = 0; at < text.size(); at += 119, ++k) {
        const QByteArray piece =
            "DM:" + QByteArray::number(k).rightJustified(4, '0') + ':' + text.mid(at, 119);
        SMF::AppendBytes(voice, QByteArray("\x00\xFF\x01", 3));
        SMF::AppendByte(voice, quint8(piece.size()));
        SMF::AppendBytes(voice, piece);
    }
    SMF::AppendBytes(voice, QByteArray("\x00\xFF\x2F\x00", 4));
    QByteArray file("MThd");
    SMF::AppendLongBE(file, 6);
    SMF::AppendIntBE(file, 1);
    SMF::AppendIntBE(file, 2);
    SMF::AppendIntBE(file, division);
    SMF::AppendTrackChunk(file, conductor);
    SMF::AppendTrackChunk(file, voice);
    return file;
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
        for (qsizetype p = at; p >= 0 && p + 8 <= bytes.size(); p = bytes.indexOf("DM:", p + 8)) {
            const qsizetype next = bytes.indexOf("DM:", p + 8);
            text += bytes.mid(p + 8, (next < 0 ? bytes.size() : next - 3) - (p + 8));
        }
    } else {
        text = bytes.mid(1);
    }
    ReadAll(WithText(text, qint16(pick >> 1)));
    return 0;
}
