#!/usr/bin/python3
"""Compares the resampler's frequency table with praat's pitch track on the same samples.

For each sample it builds our table (flags G and T, a note of 1 ms so that the synthesis costs nothing),
reads the text form back, runs praat's autocorrelation pitch analysis at the same frame step, and prints
the median difference in cents over the frames both call voiced, how many of those lie within 50 cents,
how often the two agree on voicing, and our analysis time against praat's.

Usage: compare_pitch_praat.py [--resampler PATH] [WAV...]
Without samples it takes a few of the demo voice bank's and a sawtooth glide made with sox.
"""
import argparse
import glob
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
FRAME = 256
PRAAT_SCRIPT = """form Pitch
    sentence Path
    positive Step
    boolean List
endform
sound = Read from file: path$
pitch = To Pitch: step, 55, 1000
if list
    n = Get number of frames
    for i to n
        t = Get time from frame number: i
        f = Get value in frame: i, "Hertz"
        appendInfoLine: fixed$(t, 6), " ", f
    endfor
endif
"""


def timed(command):
    start = time.perf_counter()
    result = subprocess.run(command, capture_output=True, check=True)
    return time.perf_counter() - start, result.stdout


def our_track(resampler, wav, folder):
    """Frame frequencies (None where unpitched) and the seconds the run took."""
    copy = os.path.join(folder, "in.wav")
    shutil.copyfile(wav, copy)
    seconds, _ = timed([resampler, copy, os.path.join(folder, "out.wav"), "100", "100", "GT", "0", "1"])
    with open(os.path.join(folder, "in_wav.frt"), encoding="ascii", errors="replace", newline="") as f:
        lines = f.read().split("\r\n")
    frames = lines[lines.index("") + 1:]
    track = []
    for line in frames:
        if not line:
            continue
        hz = float(line.split("\t")[1].rstrip("Hz"))
        track.append(None if hz == 55.0 else hz)
    return track, seconds


def praat_track(wav, rate, folder):
    """praat's pitch at the middle of each of our frames, and the seconds the analysis alone took."""
    script = os.path.join(folder, "pitch.praat")
    with open(script, "w") as f:
        f.write(PRAAT_SCRIPT)
    step = FRAME / rate
    seconds, _ = timed(["praat", "--run", script, wav, str(step), "0"])
    _, listing = timed(["praat", "--run", script, wav, str(step), "1"])
    points = []
    for line in listing.decode().splitlines():
        t, f = line.split()
        points.append((float(t), None if f.startswith("--") else float(f)))
    return points, seconds


def at(points, t):
    """The praat frame nearest to t."""
    best = min(points, key=lambda p: abs(p[0] - t))
    return best[1] if abs(best[0] - t) <= FRAME / 44100 else None


def cents(a, b):
    import math
    return 1200 * math.log2(a / b)


def compare(resampler, wav):
    with wave.open(wav) as w:
        rate = w.getframerate()
        duration = w.getnframes() / rate
    with tempfile.TemporaryDirectory() as folder:
        ours, our_seconds = our_track(resampler, wav, folder)
        theirs, praat_seconds = praat_track(wav, rate, folder)
    differences, agree = [], 0
    for r, f in enumerate(ours):
        g = at(theirs, (r * FRAME + FRAME / 2) / rate)
        agree += (f is None) == (g is None)
        if f is not None and g is not None:
            differences.append(abs(cents(f, g)))
    name = os.path.basename(wav)
    if not differences:
        print(f"{name}: no frame voiced in both ({len(ours)} frames)")
        return
    within = sum(d <= 50 for d in differences) / len(differences)
    print(f"{name}: {duration:.2f} s, median {statistics.median(differences):.1f} cents over "
          f"{len(differences)} frames, {within:.0%} within 50 cents, voicing agrees in {agree / len(ours):.0%}; "
          f"time {our_seconds:.3f} s vs praat {praat_seconds:.3f} s (ratio {our_seconds / praat_seconds:.2f})")


def default_samples(folder):
    bank = os.path.join(ROOT, "build", "bin", "oto")
    samples = [os.path.join(bank, k + ".wav") for k in "あかさなま" if os.path.exists(os.path.join(bank, k + ".wav"))]
    glide = os.path.join(folder, "sawtooth_glide.wav")
    subprocess.run(["sox", "-n", "-r", "44100", "-b", "16", "-c", "1", glide, "synth", "2", "sawtooth", "180-240",
                    "vol", "0.5"], check=True)
    return samples + [glide]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--resampler", default=os.path.join(ROOT, "build", "bin", "resampler"))
    parser.add_argument("samples", nargs="*")
    args = parser.parse_args()
    for tool in ("praat", "sox"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is not installed")
    with tempfile.TemporaryDirectory() as folder:
        for wav in args.samples or default_samples(folder):
            compare(args.resampler, wav)


if __name__ == "__main__":
    main()
