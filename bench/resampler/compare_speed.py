#!/usr/bin/python3
"""Times the same note job with our two builds, rubberband and sox, and prints the time ratios.

The job: one sample, pitch up five semitones and stretched to 1.5 times its length. Our builds run once
with flag G first (the frequency table analysis, timed on its own), then with the stored table, as the
editor's renders do. Each timing is the median of --repeat runs; these machines are noisy, so read the
ratios, not the seconds.

Usage: compare_speed.py [--bin FOLDER] [--repeat N] [WAV]
Without a sample it takes the demo voice bank's "あ.wav", or a sawtooth made with sox.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
SEMITONES = 5
STRETCH = 1.5


def timed(command, repeat):
    seconds = []
    for _ in range(repeat):
        start = time.perf_counter()
        subprocess.run(command, capture_output=True, check=True)
        seconds.append(time.perf_counter() - start)
    return statistics.median(seconds)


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
        sample = os.path.join(folder, "in.wav")
        shutil.copyfile(args.sample or default_sample(folder), sample)
        out = os.path.join(folder, "out.wav")
        percent = f"{100 * 2 ** (SEMITONES / 12):.4f}"
        stretch = f"{100 * STRETCH:g}"
        others = {
            "rubberband": timed(["rubberband", "-q", "-t", str(STRETCH), "-p", str(SEMITONES), sample, out],
                                args.repeat),
            "sox": timed(["sox", sample, out, "pitch", str(100 * SEMITONES), "tempo", str(1 / STRETCH)],
                         args.repeat),
        }
        print(f"job: {os.path.basename(args.sample or default_sample(folder))}, +{SEMITONES} semitones, "
              f"stretched x{STRETCH}, median of {args.repeat} runs")
        for name, seconds in others.items():
            print(f"  {name:<22} {seconds * 1000:8.1f} ms")
        for build in ("resampler", "warbler"):
            program = os.path.join(args.bin, build)
            analysis = timed([program, sample, out, percent, stretch, "G"], 1)
            note = timed([program, sample, out, percent, stretch], args.repeat)
            ratios = "  ".join(f"{note / s:.2f}x {name}" for name, s in others.items())
            print(f"  {build + ' (table built)':<22} {analysis * 1000:8.1f} ms")
            print(f"  {build:<22} {note * 1000:8.1f} ms   {ratios}")


if __name__ == "__main__":
    main()
