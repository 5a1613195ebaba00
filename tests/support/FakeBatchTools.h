// A stand-in for the joining tool and the resampler that logs how a batch started it.
#pragma once

// Named "splicer" or "resampler", it appends its name and arguments ([...] each) to calls.log beside
// itself; as the real tools would, the resampler writes its output file (reading "\" as a separator)
// and the joining tool appends to the output's ".whd" and ".dat" parts.
inline constexpr const char* kFakeBatchTool = R"(#!/bin/sh
{ printf '%s' "${0##*/}"; for a in "$@"; do printf ' [%s]' "$a"; done; printf '\n'; } >> "${0%/*}/calls.log"
case "${0##*/}" in
resampler) out=$(printf '%s' "$2" | tr '\\' '/'); : > "$out" ;;
splicer) printf 'H' >> "$1.whd"; printf '%s\n' "$2" >> "$1.dat" ;;
esac
)";
