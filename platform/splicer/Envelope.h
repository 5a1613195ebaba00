// The volume envelope of one joined note: p1 p2 p3 v1 v2 v3 v4 [overlap p4 p5 v5].
#pragma once

#include <string>
#include <vector>

class Envelope {
public:
    // Items as the joining call passes them. No items is "0 5 35 0 100 100 0"; fewer than seven are
    // completed the way the editor completes a short envelope; without the tail, p4 and p5 are 0 and
    // v5 is v2. The eighth item is the note's overlap in ms (a "%" marker reads as 0).
    static Envelope FromItems(const std::vector<std::string>& items);

    double OverlapMs() const { return overlap_; }

    // The level (1 is the sample's own) at t ms of a sound of endMs: the polyline through (0, 0),
    // (p1, v1), (p1 + p2, v2), (p1 + p2 + p5, v5), (end - p4 - p3, v3), (end - p4, v4), (end, 0). A point
    // that would lie before the one ahead of it is moved onto it, so overlapping parts jump, never fold.
    double Gain(double t, double endMs) const;

private:
    double p1_ = 0, p2_ = 5, p3_ = 35, p4_ = 0, p5_ = 0;
    double v1_ = 0, v2_ = 100, v3_ = 100, v4_ = 0, v5_ = 100;
    double overlap_ = 0;
};
