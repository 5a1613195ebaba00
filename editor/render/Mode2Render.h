// Mode2 pitch curves and vibrato rendered into the notes' sampled "pitches" and "expression" options.
#pragma once

#include <QtGlobal>

class SongModel;

namespace Mode2Render {

// Curr writes note i's own list; Prev writes the part of note i's curve that lies in note i - 1.
enum class CurveMode { Curr, Prev };
// ThisOnly adds note i's vibrato to its own list; NextOnly the part that falls into note i + 1.
enum class VibratoMode { ThisOnly, NextOnly };

// Samples at 44100 Hz between two items of a sampled list at tempo (5 ticks of 480 per quarter).
// RuntimeError for a tempo too fast (or not positive) to give a step of at least one sample.
qint32 PitchStepSamples(float tempo);

// Rebuilds note i's "pitches" (and "expression") from its curve, the next note's curve, the
// previous note's vibrato and its own vibrato, all at the tempo of note i.
void RenderNotePitches(SongModel& song, qint32 i);
// The same with the tempo of note i given by a caller that keeps it while walking the notes in order
// (finding it reads every note before i).
void RenderNotePitches(SongModel& song, qint32 i, float tempo);

void RenderMode2Pitch(SongModel& song, float tempo, float prevTempo, qint32 i, CurveMode mode);
void ApplyMode2Vibrato(SongModel& song, float tempo, qint32 i, VibratoMode mode);

// Renders notes first..last and keeps each result as the note's own pitch list.
void RenderMode2Range(SongModel& song, qint32 first, qint32 last);

}  // namespace Mode2Render
