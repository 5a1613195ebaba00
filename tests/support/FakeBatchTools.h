// A stand-in for the joining tool and the resampler that logs how a batch started it.
#pragma once

// Named "splicer" or "resampler", it appends its name and arguments ([...] each) to calls.log beside
// itself in one write, so runs at the same time never mix their lines; as the real tools would, the
// resampler writes its output file (a whole WAV file of no samples) and the joining tool appends to the
// output's ".whd" and ".dat" parts, both reading "\" as a separator.
inline constexpr const char* kFakeBatchTool = R"(#!/bin/sh
line=$(printf '%s' "${0##*/}"; for a in "$@"; do printf ' [%s]' "$a"; done)
printf '%s\n' "$line" >> "${0%/*}/calls.log"
case "${0##*/}" in
resampler) out=$(printf '%s' "$2" | tr '\\' '/')
  printf 'RIFF\044\0\0\0WAVEfmt \020\0\0\0\001\0\001\0D\254\0\0\210X\001\0\002\0\020\0data\0\0\0\0' > "$out" ;;
splicer) out=$(printf '%s' "$1" | tr '\\' '/'); printf 'H' >> "$out.whd"; printf '%s\n' "$2" >> "$out.dat" ;;
esac
)";
