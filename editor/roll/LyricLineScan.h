// Reads a lyric entry line into its words, each with the length and pitch its tokens left in force.
#pragma once

#include <QString>
#include <vector>

namespace LyricLineScan {

struct LyricWord {
    QString word;
    qint32 length;  // ticks
    qint32 note;    // NoteNumber
    bool operator==(const LyricWord&) const = default;
};

// Words are single characters (of any plane), a character with a following small kana, or the text
// between double quotes; spaces separate them. "/L" with 1, 2, 3, 4, 6, 8, 12, 16, 24 or 32 sets the
// length of the words after it to 7680 / n; "/" with a note name ("C4", "F#3", "Eb5") sets their pitch.
// Any other token is skipped. The first words take defaultLength and C4.
std::vector<LyricWord> Scan(const QString& line, qint32 defaultLength);

}  // namespace LyricLineScan
