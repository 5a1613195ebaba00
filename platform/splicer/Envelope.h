// The volume envelope of one joined note: p1 p2 p3 v1 v2 v3 v4 [overlap p4 p5 v5].
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class Envelope {
public:
    // The polyline of one sound: times in ms, levels (1 is the sample's own).
    struct Points {
        std::array<double, 7> x;
        std::array<double, 7> y;
    };

    // The levels of a sound sample by sample, forward only: each segment is found once, and the
    // moment of a sample is worked out only where the level slopes.
    class Walk {
    public:
        Walk(const Points& points, double samplesPerMs);
        // What Gain gives at k / samplesPerMs ms, provided k >= 0 and never decreases from call to call.
        double At(int64_t k) {
            if (k >= segmentEnd_) Enter(k);
            if (segment_ == 6) return 0;
            const size_t i = segment_;
            // A level segment gives its level exactly: the sloped form adds a zero to it.
            if (p_.y[i] == p_.y[i + 1]) return p_.y[i];
            const double t = k / samplesPerMs_;
            return p_.y[i] + (p_.y[i + 1] - p_.y[i]) * (t - p_.x[i]) / (p_.x[i + 1] - p_.x[i]);
        }

        // True, with the level and the first sample past its segment, when sample k lies on a segment
        // of one level (At gives that level for every sample up to end); same conditions as At.
        bool Level(int64_t k, double& level, int64_t& end) {
            if (k >= segmentEnd_) Enter(k);
            if (segment_ == 6 || p_.y[segment_] != p_.y[segment_ + 1]) return false;
            level = p_.y[segment_];
            end = segmentEnd_;
            return true;
        }

    private:
        // The first sample whose moment is at or past ms.
        int64_t FirstAtOrPast(double ms) const;
        void Enter(int64_t k);

        Points p_;
        double samplesPerMs_;
        std::array<int64_t, 7> starts_;  // the first sample at or past each point
        size_t segment_ = 0;             // 6: past the end
        int64_t segmentEnd_ = 0;
    };

    // Items as the joining call passes them. No items is "0 5 35 0 100 100 0"; fewer than seven are
    // completed the way the editor completes a short envelope; without the tail, p4 and p5 are 0 and
    // v5 is v2. The eighth item is the note's overlap in ms (a "%" marker reads as 0).
    static Envelope FromItems(const std::vector<std::string>& items);

    double OverlapMs() const { return overlap_; }

    // The polyline for a sound of endMs: (0, 0), (p1, v1), (p1 + p2, v2), (p1 + p2 + p5, v5),
    // (end - p4 - p3, v3), (end - p4, v4), (end, 0). A point that would lie before the one ahead of it is
    // moved onto it, so overlapping parts jump, never fold.
    Points PointsFor(double endMs) const;

    // The level at t ms of a sound of endMs: 0 outside [0, endMs).
    double Gain(double t, double endMs) const;

private:
    double p1_ = 0, p2_ = 5, p3_ = 35, p4_ = 0, p5_ = 0;
    double v1_ = 0, v2_ = 100, v3_ = 100, v4_ = 0, v5_ = 100;
    double overlap_ = 0;
};
