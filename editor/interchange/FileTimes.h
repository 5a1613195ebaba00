// A file's tempo map and clock, and the lengths that keep an imported song on the file's times.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace FileTimes {

// A tempo of the file from its tick on: as the file has it, for its times, and as a song keeps it.
struct TempoChange {
    qint64 tick;
    double bpm;
    float kept;
};

// The tempo changes of a TempoList by tick: the first entry holds from the start, the others from
// their ticks (a change read later at a tick that has some goes after them).
class TempoMap {
public:
    // RuntimeError 9 for an empty list, 11 for a tempo value of 0.
    TempoMap(const QStringList& entries, qint16 division);

    // A change read while ticks only grow: a tempo event, or a tempo of bpm from tick on.
    void Add(const QString& entry);
    void Add(qint64 tick, double bpm);
    // The last change at or before tick.
    const TempoChange& At(qint64 tick) const;
    // The first change after tick; nullptr without one.
    const TempoChange* After(qint64 tick) const;
    // Seconds from the first tick (0 for ticks before it) to tick, as a player times them; quickest
    // when the ticks asked for only grow.
    double Seconds(qint64 tick);

private:
    void Insert(const TempoChange& change);

    std::vector<TempoChange> changes_;
    double division_;
    qint64 clockTick_ = 0;
    double clockSeconds_ = 0;
    size_t clockPos_ = 0;
};

// The song made from a file so far: where it ends in seconds.
class SongClock {
public:
    // A song whose first element starts at the file's second start.
    explicit SongClock(double start = 0) : start_(start) {}

    // The length of an element sung at tempo that ends at the file's second fileEnd: the file's length
    // when that ends it within two ticks of there and is a whole multiple of 4 ticks (all a song
    // script keeps), else the multiple of 4 that ends it nearest there. RuntimeError ErrBadFileFormat
    // beyond an element's length.
    qint32 Fit(qint32 length, double fileEnd, double tempo) const;
    void Add(qint32 length, double tempo) {
        lastStart_ = seconds_;
        seconds_ += length / (32.0 * tempo);
    }
    // Takes the last element added off the song's end, so it can be fitted and added again longer.
    void Reopen() { seconds_ = lastStart_; }

private:
    double start_ = 0;
    double lastStart_ = 0;
    double seconds_ = 0;
};

}  // namespace FileTimes
