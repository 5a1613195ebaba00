// Names that stand in a folder twice, as UTF-8 text and as the CP932 bytes of the same text (as a bank
// unpacked from a Windows archive over a copy of itself leaves them), and a way to ask for each in
// another letter case, so a lookup has to choose between the two.
#pragma once

namespace Cp932Twins {

struct Twin {
    const char* asked;  // UTF-8, in another letter case than either name
    const char* utf8;
    const char* cp932;
};

// Made in the folder one pair in one order, the next in the other, whatever order the folder lists them
// in then. The UTF-8 か differs from its twin in letter case too.
inline constexpr Twin kTwins[] = {
    {"あ.WAV", "\xe3\x81\x82.wav", "\x82\xa0.wav"},          {"い.WAV", "\xe3\x81\x84.wav", "\x82\xa2.wav"},
    {"う.Wav", "\xe3\x81\x86.wav", "\x82\xa4.wav"},          {"え.WAV", "\xe3\x81\x88.wav", "\x82\xa6.wav"},
    {"お.WAV", "\xe3\x81\x8a.wav", "\x82\xa8.wav"},          {"か.WAV", "\xe3\x81\x8b.Wav", "\x82\xa9.wav"},
    {"ソ.WAV", "\xe3\x82\xbd.wav", "\x83\x5c.wav"},          {"タ.WAV", "\xe3\x82\xbf.wav", "\x83\x5e.wav"},
    {"表A.WAV", "\xe8\xa1\xa8\x61.wav", "\x95\x5c\x61.wav"}, {"き.WAV", "\xe3\x81\x8d.wav", "\x82\xab.wav"},
};

// Whether the twin at index is made with its UTF-8 name first.
inline constexpr bool Utf8First(int index) { return index % 2 == 0; }

}  // namespace Cp932Twins
