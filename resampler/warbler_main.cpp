// Entry point of the warbler build.
#include "ResampleFlow.h"

int main(int argc, char** argv) { return ResamplerMain(ResamplerBuild::Warbler(), argc, argv); }
