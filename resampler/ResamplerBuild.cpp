// What tells the two builds of the resampler apart: texts, flag set and filter size.
#include "ResamplerBuild.h"

const ResamplerBuild& ResamplerBuild::Resampler() {
    static const ResamplerBuild build{
        Kind::Resampler,
        "Voice Resampler Tool Ver5.42\n",
        "resampler.exe <input wavfile> <output file> <pitch_percent> <time_percent>",
        "tYAghCBNFKLfH",
        256,
        4};
    return build;
}

const ResamplerBuild& ResamplerBuild::Warbler() {
    static const ResamplerBuild build{
        Kind::Warbler,
        "Voice Resampler Ver7.62deb\n",
        "warbler.exe <input wavfile> <output file> <pitch_percent> <time_percent>",
        "tWYAghcBNFKLfCDEHbP",
        1024,
        8};
    return build;
}
