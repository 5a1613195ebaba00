// The values both renderers compute for each note: timing, sample, resampler and joining arguments.
#pragma once

#include <QString>

#include "EnvelopeText.h"

class SongModel;
class WindowHost;

// Carried from note to note through one render.
struct RenderRunState {
    float tempo = 0;        // the tempo in force at the current note
    float prevMs = 0;       // length in ms of the note before the current one
    QString startEnvelope;  // the last "env" option of the notes 0 to first, "" when none has one
};

// Times are ms. Rests fill index, isRest, ms, nextPre, nextOvl and spliceLength only.
struct NoteRenderValues {
    qint32 index = 0;
    bool isRest = false;
    float ms = 0;
    float nextPre = 0;
    float nextOvl = 0;
    QString sample;     // relative to the voice folder, without extension ("sub\ka" for a sub-folder)
    QString extension;  // ".wav" or ".aiff"
    // Whether sample exists in the voice folder with that extension.
    bool sampleFound = false;
    QString noteName;
    double offset = 0;
    double consonant = 0;
    double cutoff = 0;
    float pre = 0;
    float ovl = 0;
    float stp = 0;
    float requiredLength = 0;  // a multiple of 50
    QString envelope;
    QString params;  // intensity, modulation and pitch data
    QString flags;
    QString spliceLength;
    QString cacheName;  // file name of the note's cached render
};

namespace RenderValues {

// The plain envelope of a note without an "env" option.
inline const QString& kDefaultEnvelope = EnvelopeText::kDefault;

// The state for a render that begins at note first.
RenderRunState StartRenderRun(const SongModel& song, qint32 first);

// The values of note i; called for first, first + 1, ... in order. Removes the note's "expression"
// option and, in Mode2, rebuilds and then removes its "pitches" option, without marking the project
// modified. RuntimeError for a tempo of 0 or an overflow.
NoteRenderValues ComputeNoteRenderValues(SongModel& song, WindowHost& host, RenderRunState& state, qint32 i);

// Length in ms of a note of ticks (1920 per quarter) at tempo, rounded to whole microseconds.
float NoteMs(qint32 ticks, float tempo);

// Shrinks an envelope's times to fit length ms; fewer than seven items are completed first.
void FitEnvelope(QString& env, qint32 length);

// Puts the tempo after the "Q" of a pitch list; a list without "Q" stays as it is.
void SetPitchTempo(QString& pitchList, float tempo);

}  // namespace RenderValues
