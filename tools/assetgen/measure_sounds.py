#!/usr/bin/env python3
"""Measures the game's sounds: peak, RMS, DC offset and length (sox stats), the spectral centroid and the
share of the energy under 250 Hz (an FFT of the mono mix-down).

    tools/assetgen/measure_sounds.py build/assets                     # every .ogg in the folder
    tools/assetgen/measure_sounds.py build/assets/sound_yeah.ogg      # one file
    tools/assetgen/measure_sounds.py --before OLD_DIR build/assets    # both, side by side
    tools/assetgen/measure_sounds.py --raw session.raw                # a recorded mix: full-scale samples

Needs sox (Debian's sox package; scripts/setup.sh installs it). Pure Python otherwise, so it runs
anywhere the build does.
"""

import argparse
import cmath
import math
import os
import shutil
import struct
import subprocess
import sys

RATE = 44100
FFT_SIZE = 4096
LOW_HZ = 250


def sox_stats(args):
    """sox's stats of the whole file (all channels together), as a dict of name -> float."""
    run = subprocess.run(["sox", *args, "-n", "remix", "-", "stats"], capture_output=True, text=True,
                         check=True)
    out = {}
    for line in run.stderr.splitlines():
        parts = line.rsplit(None, 1)
        if len(parts) == 2:
            try:
                out[parts[0].strip()] = float(parts[1])
            except ValueError:
                pass
    return out


def mono_samples(path):
    """The file mixed down to one channel at 44.1 kHz, as floats."""
    run = subprocess.run(["sox", path, "-t", "f32", "-r", str(RATE), "-c", "1", "-"], capture_output=True,
                         check=True)
    data = run.stdout
    return struct.unpack(f"<{len(data) // 4}f", data)


def fft(x):
    """Radix-2 FFT of a list whose length is a power of two."""
    n = len(x)
    if n == 1:
        return list(x)
    even, odd = fft(x[0::2]), fft(x[1::2])
    out = [0j] * n
    for k in range(n // 2):
        t = cmath.exp(-2j * math.pi * k / n) * odd[k]
        out[k] = even[k] + t
        out[k + n // 2] = even[k] - t
    return out


def spectrum(samples):
    """Power per FFT bin, summed over Hann-windowed frames that overlap by half (at most 200 frames, spread
    over the file, so the 32-s music takes seconds, not minutes)."""
    window = [0.5 - 0.5 * math.cos(2 * math.pi * i / FFT_SIZE) for i in range(FFT_SIZE)]
    starts = list(range(0, max(1, len(samples) - FFT_SIZE + 1), FFT_SIZE // 2))
    if len(starts) > 200:
        step = len(starts) / 200
        starts = [starts[int(i * step)] for i in range(200)]
    power = [0.0] * (FFT_SIZE // 2)
    for s in starts:
        frame = list(samples[s:s + FFT_SIZE])
        frame += [0.0] * (FFT_SIZE - len(frame))
        bins = fft([v * w for v, w in zip(frame, window)])
        for k in range(FFT_SIZE // 2):
            power[k] += abs(bins[k]) ** 2
    return power


def measure(path):
    stats = sox_stats([path])
    power = spectrum(mono_samples(path))
    total = sum(power[1:]) or 1e-30
    hz = [k * RATE / FFT_SIZE for k in range(len(power))]
    centroid = sum(f * p for f, p in zip(hz[1:], power[1:])) / total
    low = sum(p for f, p in zip(hz[1:], power[1:]) if f < LOW_HZ) / total
    return {
        "peak": stats.get("Pk lev dB", float("nan")),
        "rms": stats.get("RMS lev dB", float("nan")),
        "dc": stats.get("DC offset", float("nan")),
        "length": stats.get("Length s", float("nan")),
        "centroid": centroid,
        "low": 100 * low,
    }


HEADER = f"{'file':<28} {'peak dB':>8} {'RMS dB':>8} {'DC':>9} {'len s':>7} {'centroid':>9} {'<250Hz':>7}"


def row(name, m):
    return (f"{name:<28} {m['peak']:8.2f} {m['rms']:8.2f} {m['dc']:9.6f} {m['length']:7.3f} "
            f"{m['centroid']:8.0f}Hz {m['low']:6.1f}%")


def ogg_files(target):
    if os.path.isdir(target):
        return sorted(os.path.join(target, f) for f in os.listdir(target) if f.endswith(".ogg"))
    return [target]


def raw_session(path):
    """A recording of SDL's disk driver: 44.1 kHz stereo 32-bit float. Counts samples at full scale."""
    full = 0
    count = 0
    with open(path, "rb") as f:
        while chunk := f.read(1 << 20):
            values = struct.unpack(f"<{len(chunk) // 4}f", chunk[:len(chunk) // 4 * 4])
            full += sum(1 for v in values if abs(v) >= 1.0)
            count += len(values)
    stats = sox_stats(["-t", "raw", "-r", str(RATE), "-e", "floating-point", "-b", "32", "-c", "2", path])
    print(f"{path}: {count // 2 / RATE:.1f} s, peak {stats.get('Pk lev dB', float('nan')):.2f} dBFS, "
          f"RMS {stats.get('RMS lev dB', float('nan')):.2f} dB, {full} samples at full scale")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("target", help="a folder of .ogg files, one .ogg file, or with --raw a recording")
    parser.add_argument("--before", help="a folder with the same files as they were, measured beside them")
    parser.add_argument("--raw", action="store_true", help="the target is a recorded mix (SDL's disk driver)")
    args = parser.parse_args()
    if not shutil.which("sox"):
        sys.exit("measure_sounds: needs sox (Debian's sox package; scripts/setup.sh installs it)")
    if args.raw:
        raw_session(args.target)
        return
    print(HEADER)
    for path in ogg_files(args.target):
        name = os.path.basename(path)
        if args.before:
            old = os.path.join(args.before, name)
            if os.path.exists(old):
                print(row(name + " before", measure(old)))
            print(row(name + " after", measure(path)))
        else:
            print(row(name, measure(path)))


if __name__ == "__main__":
    main()
