// A VSQ file made around a voice track text, for the VSQ fuzz target and its seeds.
#pragma once

#include <QByteArray>

#include "SMF.h"

// A file whose voice track carries text as "DM:" events (counters of four digits or more), at the given
// division; the conductor has 120 from the start and 150 from the second measure on.
inline QByteArray VsqWithText(const QByteArray& text, qint16 division) {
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
