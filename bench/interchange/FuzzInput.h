// What every fuzz target does first: no message boxes, and the input's first byte picks the Mode2 setting.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ErrorTrap.h"
#include "GlobalSettings.h"

// Returns the first byte (0 for an empty input); its low bit is Mode2, the rest is the target's own.
inline std::uint8_t BeginFuzzInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        ErrorTrap::SetMessageSink([](const QString&, const QString&) {});
        return true;
    }();
    (void)quiet;
    const std::uint8_t pick = size > 0 ? data[0] : 0;
    GlobalSettings::App().Mode2 = (pick & 1) != 0;
    return pick;
}
