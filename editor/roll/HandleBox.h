// A grab box of a curve point or vibrato handle on the piano roll, in twips.
#pragma once

struct HandleBox {
    float Left = 0;
    float Top = 0;
    float Right = 0;
    float Bottom = 0;
};
