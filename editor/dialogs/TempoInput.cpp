// What a typed tempo may be: the rules of the song tempo box and of a note's tempo option.
#include "TempoInput.h"

#include <cmath>
#include <limits>

#include "Conventions.h"

namespace TempoInput {

namespace {

bool InRange(float v) { return v >= kLowest && v <= kHighest; }

}  // namespace

QString SongTempoText(float tempo) { return Conventions::FloatText(tempo); }

std::optional<float> ReadTempo(const QString& text) {
    const double v = Conventions::Val(text);
    if (!(std::fabs(v) <= double(std::numeric_limits<float>::max()))) return std::nullopt;
    return Conventions::CSng(v);
}

std::optional<float> AcceptSongTempo(const QString& text, float current) {
    const std::optional<float> v = ReadTempo(text);
    if (!v || !InRange(*v) || *v == current) return std::nullopt;
    return v;
}

std::optional<QString> NoteTempoOption(const QString& text) {
    const std::optional<float> v = ReadTempo(text);
    if (!v) return std::nullopt;
    if (*v == 0.0f) return QString();
    if (!InRange(*v)) return std::nullopt;
    return Conventions::Format(*v, QStringLiteral("0.00"));
}

}  // namespace TempoInput
