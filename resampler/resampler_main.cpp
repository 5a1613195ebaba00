// Entry point of the resampler build.
#include "ResampleFlow.h"

int main(int argc, char** argv) { return ResamplerMain(ResamplerBuild::Resampler(), argc, argv); }
