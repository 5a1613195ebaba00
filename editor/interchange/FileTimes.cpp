// A file's tempo map and clock, and the lengths that keep an imported song on the file's times.
#include "FileTimes.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Conventions.h"
#include "SMF.h"
#include "SongLength.h"
#include "SongTempo.h"

namespace FileTimes {
namespace {

// The second space-separated word is microseconds per quarter, which gives the bpm the file's
// times use; kept is what SongTempo::Kept makes of TempoEntryBpm.
TempoChange ChangeOf(const QString& entry) {
    const float bpm = SMF::TempoEntryBpm(entry);  // a value of 0 divides by zero
    const double micros = Conventions::Val(entry.section(u' ', 1, 1));
    return {qint64(SMF::TempoEntryTick(entry)), 60000000.0 / micros, float(SongTempo::Kept(bpm))};
}

bool Before(qint64 tick, const TempoChange& c) { return tick < c.tick; }

}  // namespace

TempoMap::TempoMap(const QStringList& entries, qint16 division) : division_(division) {
    // Its result is dropped; it runs before changes_[0] is written, so any error it raises on the
    // list comes first.
    SMF::FirstTempoBpm(entries);
    for (const QString& entry : entries) changes_.push_back(ChangeOf(entry));
    // The first change holds from the start whatever its tick was, and every search begins after
    // it, so At always finds at least this entry.
    changes_[0].tick = std::numeric_limits<qint64>::min();
    // Stable, so changes sharing a tick keep the file's order and At takes the last of them.
    std::stable_sort(changes_.begin() + 1, changes_.end(),
                     [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
}

void TempoMap::Add(const QString& entry) { Insert(ChangeOf(entry)); }

void TempoMap::Add(qint64 tick, double bpm) { Insert({tick, bpm, float(SongTempo::Kept(bpm))}); }

void TempoMap::Insert(const TempoChange& change) {
    changes_.insert(std::upper_bound(changes_.begin() + 1, changes_.end(), change.tick, Before), change);
}

const TempoChange& TempoMap::At(qint64 tick) const {
    return *(std::upper_bound(changes_.begin() + 1, changes_.end(), tick, Before) - 1);
}

const TempoChange* TempoMap::After(qint64 tick) const {
    const auto next = std::upper_bound(changes_.begin() + 1, changes_.end(), tick, Before);
    return next == changes_.end() ? nullptr : &*next;
}

double TempoMap::Seconds(qint64 tick) {
    // Asking for an earlier tick restarts the clock from tick 0 at the first tempo.
    if (tick < clockTick_) {
        clockTick_ = 0;
        clockSeconds_ = 0;
        clockPos_ = 0;
    }
    const auto span = [this](qint64 ticks, double bpm) { return double(ticks) * 60.0 / (division_ * bpm); };
    // Changes at or before the clock's tick, such as those at tick 0, only move the position, and
    // time is added only for the ticks the clock passes: with a division of 480 at 120 bpm, 960
    // ticks add 960*60/(480*120) = 1 second.
    while (clockPos_ + 1 < changes_.size() && changes_[clockPos_ + 1].tick <= tick) {
        const qint64 at = changes_[clockPos_ + 1].tick;
        if (at > clockTick_) {
            clockSeconds_ += span(at - clockTick_, changes_[clockPos_].bpm);
            clockTick_ = at;
        }
        ++clockPos_;
    }
    if (tick > clockTick_) {
        clockSeconds_ += span(tick - clockTick_, changes_[clockPos_].bpm);
        clockTick_ = tick;
    }
    return clockSeconds_;
}

qint32 SongClock::Fit(qint32 length, double fileEnd, double tempo) const {
    // Lengths count 32*tempo to a second, as Add shows: at tempo 120, 0.5 s left before fileEnd
    // gives an exact of 1920.
    const double exact = (fileEnd - start_ - seconds_) * 32.0 * tempo;
    // Because this is written as a negation, an exact that is not a number also keeps the file's
    // length.
    if (length % 4 == 0 && !(std::abs(exact - length) > 2)) return length;
    return SMF::ElementLength(double(SongLength::InSteps(exact)));
}

}  // namespace FileTimes
