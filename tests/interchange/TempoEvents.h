// The tempo events of a conductor track, read by the tests on their own.
#pragma once

#include <QByteArray>
#include <QList>
#include <utility>

// Each tempo event of a track that holds only meta events: its tick and its microseconds per quarter.
inline QList<std::pair<qint64, qint64>> TempoEvents(const QByteArray& track) {
    QList<std::pair<qint64, qint64>> out;
    qsizetype at = 0;
    const auto number = [&] {
        qint64 value = 0;
        do value = value * 128 + (quint8(track[at]) & 0x7F);
        while (quint8(track[at++]) & 0x80);
        return value;
    };
    qint64 tick = 0;
    while (at + 2 < track.size()) {
        tick += number();
        const quint8 type = quint8(track[at + 1]);
        at += 2;
        const qint64 length = number();
        if (type == 0x51 && length == 3) {
            out.append(
                {tick, (quint8(track[at]) << 16) | (quint8(track[at + 1]) << 8) | quint8(track[at + 2])});
        }
        at += length;
    }
    return out;
}

// The microseconds per quarter of those events alone.
inline QList<qint64> TempoMicros(const QByteArray& track) {
    QList<qint64> out;
    for (const auto& [tick, micros] : TempoEvents(track)) out << micros;
    return out;
}
