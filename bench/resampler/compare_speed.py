#!/usr/bin/python3
"""Times the same note jobs with our two builds, rubberband and sox, and prints the time ratios.

The jobs: the sample's first second, pitch up three semitones and stretched to 1.25 times its length
(the note the speed goal is set on); and the whole sample, up five semitones and stretched 1.5 times.
Our builds run once with flag G first (the frequency table analysis, timed on its own), then with the
stored table, as the editor's renders do. Each timing is the median of --repeat runs; these machines are
noisy, so read the ratios, not the seconds.

Usage: compare_speed.py [--bin FOLDER] [--repeat N] [WAV]
Without a sample it takes the demo voice bank's "あ.wav", or a sawtooth made with sox.
"""
import argparse
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


def timed(command, repeat):
    """Median wall time and median processor time (user + system) of `repeat` runs. On a shared machine
    the processor time tells more: waiting for a core is not counted in it."""
    wall, cpu = [], []
    for _ in range(repeat):
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        start = time.perf_counter()
        subprocess.run(command, capture_output=True, check=True)
        wall.append(time.perf_counter() - start)
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        cpu.append(after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime)
    return statistics.median(wall), statistics.median(cpu)


def default_sample(folder):
    bank = os.path.join(ROOT, "build", "bin", "oto", "あ.wav")
    if os.path.exists(bank):
        return bank
    made = os.path.join(folder, "saw.wav")
    subprocess.run(["sox", "-n", "-r", "44100", "-b", "16", "-c", "1", made, "synth", "2", "sawtooth", "220",
                    "lowpass", "3000", "gain", "-6"], check=True)
    return made


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bin", default=os.path.join(ROOT, "build", "bin"))
    parser.add_argument("--repeat", type=int, default=7)
    parser.add_argument("sample", nargs="?")
    args = parser.parse_args()
    for tool in ("rubberband", "sox"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is not installed")
    with tempfile.TemporaryDirectory() as folder:
        whole = os.path.join(folder, "in.wav")
        shutil.copyfile(args.sample or default_sample(folder), whole)
        first = os.path.join(folder, "first.wav")
        subprocess.run(["sox", whole, first, "trim", "0", "1"], check=True)
        name = os.path.basename(args.sample or default_sample(folder))
        for label, sample, semitones, stretch in ((f"{name}, first second", first, 3, 1.25),
                                                  (f"{name}, whole", whole, 5, 1.5)):
            run_job(args, folder, label, sample, semitones, stretch)


def run_job(args, folder, label, sample, semitones, stretch):
    out = os.path.join(folder, "out.wav")
    percent = f"{100 * 2 ** (semitones / 12):.4f}"
    others = {
        "rubberband": timed(["rubberband", "-q", "-t", str(stretch), "-p", str(semitones), sample, out],
                            args.repeat),
        "sox": timed(["sox", sample, out, "pitch", str(100 * semitones), "tempo", str(1 / stretch)],
                     args.repeat),
    }
    print(f"job: {label}, +{semitones} semitones, stretched x{stretch}, median of {args.repeat} runs "
          "(wall time; processor time)")
    for name, (wall, cpu) in others.items():
        print(f"  {name:<22} {wall * 1000:8.1f} ms {cpu * 1000:8.1f} ms")
    for build in ("resampler", "warbler"):
        program = os.path.join(args.bin, build)
        analysis, _ = timed([program, sample, out, percent, f"{100 * stretch:g}", "G"], 1)
        wall, cpu = timed([program, sample, out, percent, f"{100 * stretch:g}"], args.repeat)
        ratios = "  ".join(f"{wall / w:.2f}x; {cpu / c:.2f}x {name}" for name, (w, c) in others.items())
        print(f"  {build + ' (table built)':<22} {analysis * 1000:8.1f} ms")
        print(f"  {build:<22} {wall * 1000:8.1f} ms {cpu * 1000:8.1f} ms   {ratios}")


if __name__ == "__main__":
    main()
