// Output names as a user types them, and the WAV file each one is written as.
#pragma once

#include <QString>
#include <vector>

struct WavName {
    QString typed;
    QString written;
};

// Any name that does not end in ".wav", in any letter case, gets it. The last one lies in "my.dir", which
// the test makes: a "." in a folder name is not the file's.
inline const std::vector<WavName>& WavNames() {
    static const std::vector<WavName> names{{"d1", "d1.wav"},
                                            {"ver1.5", "ver1.5.wav"},
                                            {"song.mp3", "song.mp3.wav"},
                                            {"out.WAV", "out.WAV"},
                                            {"my.dir/d1", "my.dir/d1.wav"}};
    return names;
}
