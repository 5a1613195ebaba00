// Cross-fades between neighbouring sung notes: envelopes over the next note's overlap, and start points
// that line a note's cached render up with the previous one's.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace modCrossFade {

// Neither command touches a pair whose second note overlaps less than this (ms).
inline constexpr float kMinOverlap = 10;

// Note i's p3 and note i + 1's p2 become note i + 1's overlap. Nothing happens unless both notes exist,
// are sung and that overlap is at least kMinOverlap. Values missing before the one set are taken from
// the default envelope.
void SetCrossFadeEnvelope(qint32 i, const QStringList& Words, const QList<qint32>& Notes, QStringList& Datas);

// Where the overlap should begin in B (in samples) so that B lines up with A: A's overlap starts at a0,
// B's present start point is b0, the overlap is n samples and the search spans period samples after
// the start it picks. Nothing when no position scores above zero.
std::optional<qint32> FindBestStart(const QList<qint16>& A, const QList<qint16>& B, qint32 a0, qint32 b0,
                                    qint32 n, qint32 period);

// A start point in ms as stored in "stp": one to three decimals.
QString StartPointText(double ms);

// Moves note i + 1's "stp" to the best start found against the cached renders of notes i and i + 1
// in cacheFolder. False when the pair could not be examined (a note past the song, a missing or empty
// render, an overlap under kMinOverlap); true otherwise, also when nothing better was found.
bool OptimizeCrossFade(const QString& cacheFolder, float tempo, qint32 i, const QStringList& Words,
                       const QList<qint32>& Notes, const QList<qint32>& Lengs, QStringList& Datas);

}  // namespace modCrossFade
