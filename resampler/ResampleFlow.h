// The resampler's command line and the order of its steps, shared by both builds.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "ResampleJob.h"
#include "ResamplerBuild.h"

// The text printed when arguments are missing.
std::string UsageText(const ResamplerBuild& build);

// Runs one note: `args` are the command-line arguments after the program name; messages go to `out`.
// Returns the exit code: 0, or -1 on a usage, input, length or output error.
int RunResampler(const ResamplerBuild& build, const std::vector<std::string>& args, std::ostream& out);

// Length steps of the run on a job whose input is loaded: fixed part, end blank, volume, modulation,
// offset and required length, time and pitch, and the output length t. False (with a message) when the
// note cannot be made.
bool ApplyLengthRules(ResampleJob& job, const std::vector<std::string>& args);

// Entry point of a build's program.
int ResamplerMain(const ResamplerBuild& build, int argc, char** argv);
