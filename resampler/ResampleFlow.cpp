// The resampler's command line and the order of its steps, shared by both builds.
#include "ResampleFlow.h"

#include <cmath>
#include <filesystem>
#include <iostream>
#include <new>
#include <span>

#include "FrqTable.h"
#include "NativePath.h"
#include "Noise.h"
#include "PitchAnalysis.h"
#include "Resynth.h"
#include "ScanFormat.h"
#include "WavFile.h"

namespace {

// Ten minutes of output: far beyond any sung note, and it keeps the buffers of a run within memory and the
// output's 32-bit sizes, whatever the arguments ask for.
constexpr double kMaxOutputSamples = 44100.0 * 600;

bool Given(const std::vector<std::string>& args, std::size_t position) { return args.size() >= position; }
const std::string& Arg(const std::vector<std::string>& args, std::size_t position) {
    return args[position - 1];
}

std::int32_t Rounded(double x) { return TruncInt32(x + 0.5); }

// The voice-bank tools pass "nul", the null device of the batch files' home system, as the output when
// they only want the sample's frequency table: the note is thrown away and no file of that name is made.
bool NamesNullDevice(const std::string& path) {
    const auto slash = path.find_last_of("\\/");
    const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    return name.size() == 3 && (name[0] | 0x20) == 'n' && (name[1] | 0x20) == 'u' && (name[2] | 0x20) == 'l';
}

// The note replaces its output file only once it is whole (write_wav), so the output can never be the
// input itself: writing it would destroy the sample, whatever letter case or link names it.
bool NamesInput(const std::string& output, const std::string& input) {
    std::error_code error;
    return std::filesystem::equivalent(output, input, error);
}

// A run that cannot make its note removes an older one under the output name, so the joining tool
// cannot take it for this note. (A note that cannot be written leaves the older file as it was.)
void RemoveOutput(const std::string& output) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::symlink_status(output, error);
    if (!error && (fs::is_regular_file(status) || fs::is_symlink(status))) fs::remove(output, error);
}

bool LoadInput(ResampleJob& job, std::ostream& out) {
    LoadedSample loaded = IsAiffPath(job.inputPath) ? load_aiff(job.inputPath, kSamplePad, out)
                                                    : load_wav(job.inputPath, kSamplePad, out);
    if (loaded.status == LoadedSample::Status::Fatal) return false;
    if (!loaded.Loaded()) {
        out << "file load error.\n";
        return false;
    }
    if (loaded.format.bitsPerSample != 16) {
        out << "file format error.(16 bit only.\n\n";
        return false;
    }
    job.format = loaded.format;
    job.dataSize = loaded.dataSize;
    job.samples = std::move(loaded.samples);
    job.rate = static_cast<std::int32_t>(loaded.format.sampleRate);
    job.channels = static_cast<std::int16_t>(loaded.format.channels);
    job.sampleCount = loaded.Frames();
    job.n = job.sampleCount;
    return true;
}

// Argument 7 and the used length decide how much input the note takes and how far it is stretched.
void ApplyRequiredLength(ResampleJob& job, double required) {
    const double target = (required + 1) * 0.001 * 44100;
    if (target < job.fixedOut) {
        job.n = Rounded(target);
        job.timePercent = 100;
        return;
    }
    // A used part that ends within the fixed part leaves nothing to stretch: the whole part is stretched.
    if (job.n - job.fixedIn <= 0) job.fixedIn = job.fixedOut = 0.0;
    if ((job.n - job.fixedIn) * job.timePercent * 0.01 > (target - job.fixedOut) * job.q) {
        job.n = TruncInt32((target - job.fixedOut) * job.q / job.timePercent * 100 + job.fixedIn);
        job.timePercent = 100;
    } else {
        job.timePercent = (target - job.fixedOut) * job.q / (job.n - job.fixedIn) * 100;
    }
}

}  // namespace

std::string UsageText(const ResamplerBuild& build) {
    std::string text(build.versionLine);
    text += "Usage is ...\n";
    text += build.programLine;
    text +=
        " [<flags> [<offset> <length_require> [<fixed length> [<end_blank> [<volume> [<modulation> [<pich "
        "bend>...]]]]]]]\n"
        "flags:\n"
        "    N : No formant filter\n"
        "    G : (Re)Genetate frequency list\n"
        "    T : Export text frequency list\n"
        "    B : Bressiness parameter. B0..B100, default B50\n"
        "ex :\nresampler.exe infile.wav outfile.wav 120 100 GB60\n";
    return text;
}

bool ApplyLengthRules(ResampleJob& job, const std::vector<std::string>& args) {
    std::ostream& out = *job.out;
    const double rate = job.rate;
    job.q = rate / 44100.0;

    if (Given(args, 8)) {
        const double x = rate * DoubleOr(Arg(args, 8), 0.0) * 0.001;
        if (x >= 128) {
            job.fixedIn = x;
            job.fixedOut = x / job.q;
        }
    }
    out << CFormat("fixed:%0.3lf\n", job.fixedOut);

    if (Given(args, 9)) {
        job.o = TruncInt32(rate * DoubleOr(Arg(args, 6), 0.0) / 1000 + 1);
        double e = rate * DoubleOr(Arg(args, 9), 0.0) * 0.001;
        if (e < 0) {
            if (job.n > job.o - e) job.n = TruncInt32(job.o - e);
            e = 0;
        }
        if (job.n > e) {
            out << CFormat("終りのブランク %0.3lf\n", e);
            job.n = TruncInt32(job.n - e);
        }
    }
    if (Given(args, 10)) {
        const double volume = DoubleOr(Arg(args, 10), 1.0);
        out << CFormat("ボリューム %0.3lf%%\n", volume);
        job.volumeFactor = volume * 0.01;
    }
    if (Given(args, 11)) {
        job.modulation = DoubleOr(Arg(args, 11), 100.0);
        out << CFormat("モジュレーション %0.3lf%%\n", job.modulation);
    }

    job.timePercent = DoubleOr(Arg(args, 4), 100.0);
    if (Given(args, 7)) {
        job.o = TruncInt32(rate * DoubleOr(Arg(args, 6), 0.0) / 1000 + 1);
        job.n = TruncInt32(static_cast<double>(job.n) - job.o);
        const double required = DoubleOr(Arg(args, 7), 0.0);
        if (required > 0 && job.n > 0) ApplyRequiredLength(job, required);
    }

    const std::int32_t tenths = job.flags.IntValue('t', 0);
    if (!(job.avg > 0) || !std::isfinite(job.avg)) job.avg = kScaleBase;
    const TargetPitch pitch = ReadTargetPitch(Arg(args, 3), job.avg, tenths);
    job.targetFrequency = pitch.frequency;
    job.pitchPercent = pitch.percent;
    if (pitch.fromNoteName) out << CFormat("%0.3lfHz→%0.3lfHz\n", job.avg, job.targetFrequency);

    if (job.timePercent == 100 && job.pitchPercent == 100) {
        out << "伸縮なし\n";
        job.timeFactor = 1;
    } else {
        out << CFormat("ピッチ %0.3lf%%\n", job.pitchPercent);
        out << CFormat("タイム %0.3lf%%\n", job.timePercent);
        job.timeFactor = job.timePercent * 0.01;
    }
    if (!(job.timeFactor > 0) || !std::isfinite(job.timeFactor)) {
        out << "time_percent error.\n";
        return false;
    }

    // A used part that is empty, or cut before the fixed part ends, gives an empty note, never a negative
    // length.
    double t = 0;
    if (job.n > 0) {
        t = job.fixedIn == 0.0 ? job.n * job.timeFactor / job.q
                               : ((job.n - job.fixedIn) * job.timeFactor + job.fixedIn) / job.q;
    }
    if (!(t + 0.5 < kMaxOutputSamples)) {
        out << "length error.\n";
        return false;
    }
    job.t = std::max(Rounded(t), 0);
    out << CFormat("長さ %d → %d\n", job.n, job.t);
    return true;
}

int RunResampler(const ResamplerBuild& build, const std::vector<std::string>& args, std::ostream& out) {
    if (args.size() < 4) {
        out << UsageText(build);
        return -1;
    }
    ResampleJob job;
    job.build = &build;
    job.out = &out;
    // Render batches name files the Windows way ("\" separators, any letter case).
    job.inputPath = NativePath::Map(Arg(args, 1));
    job.outputPath = NamesNullDevice(Arg(args, 2)) ? "/dev/null" : NativePath::Map(Arg(args, 2));
    if (Given(args, 5)) job.flags = ResamplerFlags(Arg(args, 5));
    if (NamesInput(job.outputPath, job.inputPath)) {
        out << CFormat("output file error. %s is the input file.\n", Arg(args, 2).c_str());
        return -1;
    }

    if (!LoadInput(job, out)) {
        RemoveOutput(job.outputPath);
        return -1;
    }
    job.scale = build_pitch_scale(job.rate, 3072);
    if (!load_or_build_freq_table(job)) {
        out << CFormat("frq write error. %s\n", FrqTableName(job.inputPath, ".frq").c_str());
        RemoveOutput(job.outputPath);
        return -1;
    }
    if (!ApplyLengthRules(job, args)) {
        RemoveOutput(job.outputPath);
        return -1;
    }

    std::vector<std::int16_t> note;
    if (job.t > 0) {
        const std::span<const std::string> bends = args.size() > 11
                                                       ? std::span<const std::string>(args).subspan(11)
                                                       : std::span<const std::string>();
        job.bend = SetupPitchBend(bends, job.targetFrequency, job.t, job.n, job.o, out);
        out << "処理開始\n";
        Resynthesize(job);
        note = FinishNote(job);
    }
    job.samples = {};
    if (write_wav(job.outputPath, note, 16, 1, 44100) != 0) {
        out << CFormat("file write error. %s\n", job.outputPath.c_str());
        return -1;
    }
    out << CFormat("完了しました。\n生成ファイル：%s\n", job.outputPath.c_str());
    return 0;
}

int ResamplerMain(const ResamplerBuild& build, int argc, char** argv) {
    const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
    try {
        const int code = RunResampler(build, args, std::cout);
        std::cout.flush();
        return code;
    } catch (const std::bad_alloc&) {
        std::cout << "out of memory.\n";
    } catch (const std::exception& e) {
        std::cout << "error: " << e.what() << "\n";
    }
    return -1;
}
