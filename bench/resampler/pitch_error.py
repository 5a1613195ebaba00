#!/usr/bin/python3
"""Prints the output pitch error of notes rendered from one sample, in cents, by praat and by aubio.

Each note from C3 to C5 is rendered by our two builds and, for reference, by rubberband and sox with the
ratio between the note and the sample's own pitch (measured by praat). The error is the median pitch of
the middle 70 % of the note against the note's frequency, searched within half an octave of it so that a
tracker's octave jumps do not hide the tuning; the share of aubio's frames outside that range follows in
brackets. "max" is the largest error of the row.

With --rates the sample is first converted by sox to each of the given rates, and our two builds render
from each copy (one row per build and rate), so a bias that depends on the input's rate shows.

Usage: pitch_error.py [--bin FOLDER] [--rates 22050,32000,44100,48000,96000] [WAV]
Without a sample it takes the demo voice bank's "あ.wav", or a sawtooth made with sox.
"""
import argparse
import math
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from compare_speed import default_sample  # noqa: E402

NOTES = {"C3": 130.8128, "E3": 164.8138, "G3": 195.9977, "C4": 261.6256, "E4": 329.6276, "G4": 391.9954,
         "C5": 523.2511}
PRAAT_SCRIPT = """form Pitch
    sentence Path
    positive Floor
    positive Ceiling
endform
s = Read from file: path$
d = Get total duration
p = To Pitch: 0, floor, ceiling
m = Get quantile: d * 0.15, d * 0.85, 0.5, "Hertz"
writeInfoLine: fixed$(m, 4)
"""


def praat_pitch(wav, script, near=None):
    floor, ceiling = (near / 2 ** 0.5, near * 2 ** 0.5) if near else (60, 1100)
    out = subprocess.run(["praat", "--run", script, wav, str(floor), str(ceiling)], capture_output=True,
                         text=True).stdout.strip()
    try:
        return float(out)
    except ValueError:
        return math.nan


def aubio_pitch(wav, near):
    """Median within half an octave of `near`, and the share of voiced frames outside that range."""
    out = subprocess.run(["aubiopitch", "-i", wav, "-p", "mcomb", "-H", "256"], capture_output=True,
                         text=True).stdout.split()
    points = [(float(t), float(f)) for t, f in zip(out[0::2], out[1::2])]
    if not points:
        return math.nan, 1.0
    end = points[-1][0]
    voiced = [f for t, f in points if 0.15 * end < t < 0.85 * end and f > 40]
    values = [f for f in voiced if near / 2 ** 0.5 < f < near * 2 ** 0.5]
    outside = 1 - len(values) / len(voiced) if voiced else 1.0
    return (statistics.median(values) if values else math.nan), outside


def cents(f, reference):
    return 1200 * math.log2(f / reference) if f > 0 else math.nan


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bin", default=os.path.join(os.path.dirname(os.path.dirname(HERE)), "build", "bin"))
    parser.add_argument("--rates", help="comma-separated input rates: our builds only, one row per rate")
    parser.add_argument("sample", nargs="?")
    args = parser.parse_args()
    for tool in ("praat", "aubiopitch", "rubberband", "sox"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is not installed")
    with tempfile.TemporaryDirectory() as folder:
        script = os.path.join(folder, "pitch.praat")
        with open(script, "w") as f:
            f.write(PRAAT_SCRIPT)
        sample = os.path.join(folder, "in.wav")
        shutil.copyfile(args.sample or default_sample(folder), sample)
        source = praat_pitch(sample, script)
        print(f"sample pitch {source:.2f} Hz (praat); errors in cents, praat / aubio")
        ours = {
            "resampler": lambda wav: lambda note, hz, out: [os.path.join(args.bin, "resampler"), wav, out, note,
                                                            "100"],
            "warbler": lambda wav: lambda note, hz, out: [os.path.join(args.bin, "warbler"), wav, out, note, "100"],
        }
        rows = []
        if args.rates:
            for rate in (int(r) for r in args.rates.split(",")):
                copy = os.path.join(folder, f"in{rate}.wav")
                subprocess.run(["sox", sample, "-r", str(rate), copy], capture_output=True, check=True)
                rows += [(f"{name} {rate}", command(copy)) for name, command in ours.items()]
        else:
            rows = [(name, command(sample)) for name, command in ours.items()]
            rows.append(("rubberband", lambda note, hz, out: ["rubberband", "-q", "-f", str(hz / source), sample,
                                                              out]))
            rows.append(("sox", lambda note, hz, out: ["sox", sample, out, "pitch", str(cents(hz, source))]))
        print(f"{'':<16}" + "".join(f"{n:>20}" for n in NOTES) + f"{'max':>8}")
        for name, command in rows:
            row, worst = [], 0.0
            for note, hz in NOTES.items():
                out = os.path.join(folder, f"{name.replace(' ', '_')}_{note}.wav")
                subprocess.run(command(note, hz, out), capture_output=True, check=True)
                aubio, outside = aubio_pitch(out, hz)
                p, a = cents(praat_pitch(out, script, hz), hz), cents(aubio, hz)
                worst = max(worst, abs(p), abs(a))
                row.append(f"{p:+5.1f}/{a:+5.1f}[{outside:3.0%}]")
            print(f"{name:<16}" + "".join(f"{r:>20}" for r in row) + f"{worst:>8.1f}")

if __name__ == "__main__":
    main()
