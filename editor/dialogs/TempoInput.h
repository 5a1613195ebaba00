// What a typed tempo may be: the rules of the song tempo box and of a note's tempo option.
#pragma once

#include <QString>
#include <optional>

namespace TempoInput {

// The song tempo and a note's tempo both stay within these, so no later division meets a tiny or
// negative tempo.
inline constexpr float kLowest = 10.0f;
inline constexpr float kHighest = 512.0f;

// The starting text of the song tempo question: the tempo as a plain number ("120" for 120.0).
QString SongTempoText(float tempo);

// The typed text's leading number in single precision (0 without one); nothing when it is beyond
// single precision, which is refused rather than converted.
std::optional<float> ReadTempo(const QString& text);

// The new song tempo, or nothing when the text is refused: out of range or equal to current.
std::optional<float> AcceptSongTempo(const QString& text, float current);

// The note's new "tempo" option text: "0.00"-formatted, or empty (remove) for 0 or no number;
// nothing when the text is refused and the note must not change.
std::optional<QString> NoteTempoOption(const QString& text);

}  // namespace TempoInput
