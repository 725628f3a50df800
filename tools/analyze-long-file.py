#!/usr/bin/env python3
"""Writes a 30-minute stereo 48 kHz 16-bit WAV of speech-like bursts over a floor, for timing
`pallix analyze` against `pallix render` on a file of a real session's length. Seeded: the same
numpy gives the same file. Written ten seconds at a time, so it needs little memory.

usage: analyze-long-file.py OUT.wav hum|white

  hum    50 Hz mains hum with two harmonics at -45 dBFS RMS (a low floor: the trial low cuts run)
  white  white noise at -55 dBFS RMS
"""
import sys
import wave

import numpy as np

RATE, SECONDS, CHUNK = 48000, 1800, 480000


def floor(kind, t, rng):
    if kind == "hum":
        tones = 0.8 * np.sin(2 * np.pi * 50 * t) + 0.4 * np.sin(2 * np.pi * 100 * t) + 0.3 * np.sin(2 * np.pi * 150 * t)
        return 10 ** (-45 / 20) * np.sqrt(2) * tones + 10 ** (-75 / 20) * rng.standard_normal(len(t))
    return 10 ** (-55 / 20) * rng.standard_normal(len(t))


def main():
    if len(sys.argv) != 3 or sys.argv[2] not in ("hum", "white"):
        sys.exit(__doc__)
    out, kind = sys.argv[1], sys.argv[2]
    rng = np.random.default_rng(11)
    with wave.open(out, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(RATE)
        for start in range(0, RATE * SECONDS, CHUNK):
            t = np.arange(start, start + CHUNK) / RATE
            channels = []
            for c in range(2):
                # A 0.6 s swell every 1.3 s, the channels a little apart, on a gliding pitch.
                phase = np.mod(t + 0.13 * c, 1.3) / 0.6
                swell = np.where(phase < 1, np.sin(np.pi * np.minimum(phase, 1)) ** 2, 0)
                f0 = 180 + 40 * np.sin(2 * np.pi * 0.07 * t)
                voice = np.sin(2 * np.pi * f0 * t) + 0.5 * np.sin(2 * np.pi * 3.1 * f0 * t) + 0.1 * rng.standard_normal(CHUNK)
                channels.append(0.25 * swell * voice + floor(kind, t, rng))
            frames = np.clip(np.stack(channels, axis=1), -1, 1)
            w.writeframes((frames * 32767).astype("<i2").tobytes())


if __name__ == "__main__":
    main()
