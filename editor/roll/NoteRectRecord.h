// The per-note screen record of the piano roll, rebuilt by every redraw and read by hit tests.
#pragma once

#include <QtGlobal>
#include <array>

struct NoteRectRecord {
    float X = 0;  // left edge in twips, negative when the note is not on screen
    float Y = 0;
    float Width = 0;
    float Height = 0;
    float Tempo = 0;
    qint16 VoiceMissing = 0;
    float Pre = 0;
    float Ovl = 0;
    std::array<qint16, 11> Env{};
};
