// The tempos a song keeps: a song script reads a note's tempo back only within these, so a tempo
// that enters the song from elsewhere is held within them, or the song would change once saved.
#pragma once

#include <algorithm>

namespace SongTempo {

inline constexpr double kLowest = 4.0;
inline constexpr double kHighest = 600.0;

// bpm held within kLowest..kHighest (a value that is no number gives kLowest).
inline double Kept(double bpm) { return bpm >= kLowest ? std::min(bpm, kHighest) : kLowest; }

}  // namespace SongTempo
