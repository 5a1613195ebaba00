// Envelope items and the level they give at each moment of a note.
#include "Envelope.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "LeadingNumber.h"

Envelope Envelope::FromItems(const std::vector<std::string>& given) {
    std::vector<std::string> items = given;
    if (items.empty()) items = {"0", "5", "35", "0", "100", "100", "0"};
    if (items.size() < 7) {
        items.resize(7);
        items[2] = items[1];
        items[1] = items[0];
        if (items[1].empty()) items[1] = "5";
        if (items[2].empty()) items[2] = "35";
        items[0] = "0";
        items[3] = "0";
        items[4] = "100";
        items[5] = "100";
        items[6] = "0";
    }
    auto number = [&](size_t i) {
        double value = LeadingNumber::Read(items[i]);
        return std::isfinite(value) ? value : 0.0;
    };
    auto time = [&](size_t i) { return std::max(0.0, number(i)); };
    auto level = [&](size_t i) { return std::max(0.0, number(i)) / 100.0; };
    Envelope e;
    e.p1_ = time(0);
    e.p2_ = time(1);
    e.p3_ = time(2);
    e.v1_ = level(3);
    e.v2_ = level(4);
    e.v3_ = level(5);
    e.v4_ = level(6);
    e.overlap_ = items.size() > 7 ? number(7) : 0;
    e.p4_ = items.size() > 8 ? time(8) : 0;
    e.p5_ = items.size() > 9 ? time(9) : 0;
    e.v5_ = items.size() > 10 ? level(10) : e.v2_;
    return e;
}

Envelope::Points Envelope::PointsFor(double endMs) const {
    Points p{{0, p1_, p1_ + p2_, p1_ + p2_ + p5_, endMs - p4_ - p3_, endMs - p4_, endMs},
             {0, v1_, v2_, v5_, v3_, v4_, 0}};
    for (size_t i = 1; i < p.x.size(); ++i) p.x[i] = std::clamp(p.x[i], p.x[i - 1], endMs);
    return p;
}

double Envelope::Gain(double t, double endMs) const {
    if (t < 0 || t >= endMs) return 0;
    const Points p = PointsFor(endMs);
    for (size_t i = 0; i + 1 < p.x.size(); ++i) {
        if (t < p.x[i + 1]) return p.y[i] + (p.y[i + 1] - p.y[i]) * (t - p.x[i]) / (p.x[i + 1] - p.x[i]);
    }
    return 0;
}

Envelope::Walk::Walk(const Points& points, double samplesPerMs) : p_(points), samplesPerMs_(samplesPerMs) {
    for (size_t i = 0; i < starts_.size(); ++i) starts_[i] = FirstAtOrPast(p_.x[i]);
    Enter(0);
}

int64_t Envelope::Walk::FirstAtOrPast(double ms) const {
    if (!(ms > 0)) return 0;
    // A guess from the product, then the very comparison At's moments would make: k / rate is never
    // smaller for a larger k.
    auto k = static_cast<int64_t>(std::ceil(ms * samplesPerMs_));
    while (k > 0 && (k - 1) / samplesPerMs_ >= ms) --k;
    while (k / samplesPerMs_ < ms) ++k;
    return k;
}

void Envelope::Walk::Enter(int64_t k) {
    // Past the end (the last point), or in the first segment i whose end point lies past k.
    segment_ = 0;
    while (segment_ < 6 && k >= starts_[segment_ + 1]) ++segment_;
    segmentEnd_ = segment_ == 6 ? INT64_MAX : starts_[segment_ + 1];
}
