// The sound list's rules: list items of sample files, the sample of an item, and a note estimated from a
// frequency table.
#pragma once

#include <QString>
#include <QtGlobal>

namespace SoundListRules {

// The note and length a sample is inserted with; length 0 leaves the length to the main window.
struct NoteEstimate {
    qint32 note = 36;
    qint32 length = 0;
    bool operator==(const NoteEstimate&) const = default;
};

// The list item of a sample file ("sub\name.wav"): the bank's alias of it, else its name without
// ".wav"/".aiff" (exact case).
QString ItemOfFile(const QString& file);
// The sample file of a list item, relative to the listed folder: the bank entry's file, else item + ".wav".
QString SampleOfItem(const QString& item);
// The tempo an estimate uses: the tempo box's number, 120 where it reads as 0.
float EstimateTempo(const QString& tempoText);
// From the frequency table of a ".wav" sample: its frames at 256 samples of 44100 Hz as ticks at
// tempo, and the note of its average frequency. No table, no average above 0, or a note not
// above 0 gives note 36 (and length 0 without an average).
NoteEstimate EstimateNote(const QString& samplePath, float tempo);

}  // namespace SoundListRules
