// Reading the joining length in both forms the renderers write.
#include "SpliceLength.h"

#include <cmath>

#include "LeadingNumber.h"

namespace SpliceLength {

std::optional<double> ToMs(std::string_view text) {
    size_t at = text.find('@');
    double ms = 0;
    if (at == std::string_view::npos) {
        ms = LeadingNumber::Read(text);
    } else {
        double ticks = LeadingNumber::Read(text.substr(0, at));
        std::string_view rest = text.substr(at + 1);
        // The tempo is written without a sign; a sign here means it is missing.
        if (rest.empty() || rest.front() == '+' || rest.front() == '-') return std::nullopt;
        size_t used = 0;
        double tempo = LeadingNumber::Read(rest, &used);
        if (!(tempo > 0)) return std::nullopt;
        // A quarter note is 480 ticks and lasts 60000 / tempo ms.
        ms = ticks * 125.0 / tempo + LeadingNumber::Read(rest.substr(used));
    }
    if (!std::isfinite(ms)) return std::nullopt;
    return ms;
}

}  // namespace SpliceLength
