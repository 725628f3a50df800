#!/usr/bin/env python3
"""Writes material that `pallix analyze` and `render --set threshold=auto` were never tuned on:
spoken word from espeak-ng (several voices and speeds, short and long pauses) over room floors
(white, pink and brown noise, a 400 Hz rumble, mains hum with harmonics, a fan), and a drum loop
with cymbal bleed. Seeded: the same espeak-ng and sox give the same files, sample for sample.

usage: analyze-corpus.py OUT_DIR [--only NAME[,NAME...]] [--grid] [--list]

  --grid   only the grid: one take (11.6 s, peaks at -12 dBFS, 1 s of room tone before and after)
           over white, rumble and hum floors from -75 to -40 dBFS RMS
  --only   only the named files (names as --list prints them)

Each NAME.wav (48 kHz, 24-bit, mono) comes with NAME.json: what it is made of, and the sample
ranges a measurement needs: roomTone (the floor alone, the gate long closed), speech (the loud
part of the words) and onsets (where each word stands 10 dB out of the floor).
Needs espeak-ng, sox and numpy (Debian: espeak-ng sox python3-numpy).
"""

import json
import os
import subprocess
import sys
import tempfile
import wave

import numpy as np

RATE = 48000
WINDOW = RATE // 100  # 10 ms

SENTENCES = [
    "Every recording has its own floor, and one threshold rarely fits them all.",
    "We met at the station just after nine, and the train was already late.",
    "Please check the levels before the guest arrives.",
    "Six small boxes sat on the shelf by the window.",
    "She said the quarterly figures would be ready by Thursday.",
    "Turn left at the bakery, then follow the river for a mile.",
    "Nobody expected the storm to pass so quickly.",
    "The committee will vote on the proposal next week.",
    "Fresh coffee, warm bread, and a quiet morning.",
    "Thank you all for listening, and see you next time.",
]

VOICES = ["en-us", "en-gb", "en-us+f3", "en-gb-scotland", "en-029", "en-us+m3"]
SPEEDS = [130, 160, 190]
FLOOR_KINDS = ["white", "pink", "brown", "rumble", "hum", "fan"]


def db_to_gain(db):
    return 10.0 ** (db / 20.0)


def speech(voice, speed, sentences, pauses):
    """espeak-ng reading the sentences with the given pauses (seconds) after each, at 48 kHz."""
    ssml = "<speak>" + "".join(
        f'{s}<break time="{int(p * 1000)}ms"/>' for s, p in zip(sentences, pauses)) + "</speak>"
    with tempfile.TemporaryDirectory() as folder:
        raw = os.path.join(folder, "speech.wav")
        subprocess.run(["espeak-ng", "-m", "-v", voice, "-s", str(speed), "-w", raw, ssml], check=True)
        out = subprocess.run(["sox", raw, "-t", "f32", "-r", str(RATE), "-c", "1", "-"],
                             check=True, capture_output=True).stdout
    audio = np.frombuffer(out, dtype=np.float32).astype(np.float64)
    # espeak-ng pads its end: trim to the last sound, keep the pauses between sentences.
    loud = np.nonzero(np.abs(audio) > 1e-4)[0]
    return audio[loud[0]:loud[-1] + 1] if len(loud) else audio


def shaped_noise(rng, n, gain_of_frequency):
    spectrum = np.fft.rfft(rng.standard_normal(n))
    frequencies = np.fft.rfftfreq(n, 1.0 / RATE)
    return np.fft.irfft(spectrum * gain_of_frequency(np.maximum(frequencies, 1.0)), n)


def floor(kind, n, rng):
    """A floor of `kind`, n samples, RMS 1."""
    above_20 = lambda f: (f >= 20.0).astype(float)
    if kind == "white":
        x = rng.standard_normal(n)
    elif kind == "pink":
        x = shaped_noise(rng, n, lambda f: above_20(f) / np.sqrt(f))
    elif kind == "brown":
        x = shaped_noise(rng, n, lambda f: above_20(f) / f)
    elif kind == "rumble":  # white noise low-passed at 400 Hz (8th order)
        x = shaped_noise(rng, n, lambda f: 1.0 / np.sqrt(1.0 + (f / 400.0) ** 16))
    elif kind == "hum":  # 50 Hz mains with odd harmonics, and a little hiss
        t = np.arange(n) / RATE
        x = sum(a * np.sin(2 * np.pi * h * t + rng.uniform(0, 2 * np.pi))
                for h, a in [(50, 1.0), (150, 0.5), (250, 0.2), (350, 0.1)])
        x = x + 0.01 * rng.standard_normal(n)
    elif kind == "fan":  # broad hump around 250 Hz, a blade tone at 120 Hz, a slow wobble
        t = np.arange(n) / RATE
        x = shaped_noise(rng, n, lambda f: 1.0 / (1.0 + ((f - 250.0) / 200.0) ** 2))
        x = x / np.sqrt(np.mean(x ** 2)) + 0.3 * np.sin(2 * np.pi * 120.0 * t)
        x = x * (1.0 + 0.1 * np.sin(2 * np.pi * 0.7 * t))
    else:
        raise ValueError(kind)
    return x / np.sqrt(np.mean(x ** 2))


def window_rms_db(x):
    count = len(x) // WINDOW
    frames = x[:count * WINDOW].reshape(count, WINDOW)
    return 10.0 * np.log10(np.mean(frames ** 2, axis=1) + 1e-30)


def regions_of(mask, min_windows=1):
    """(start, end) window index pairs of the runs of True at least min_windows long."""
    runs, start = [], None
    for i, m in enumerate(list(mask) + [False]):
        if m and start is None:
            start = i
        elif not m and start is not None:
            if i - start >= min_windows:
                runs.append((start, i))
            start = None
    return runs


def describe(clean, floor_db):
    """The ranges the sweep measures, from the clean speech (or drums) alone."""
    levels = window_rms_db(clean)
    loudest = float(levels.max())
    silent = levels < floor_db - 20.0
    room = []
    # The floor alone, from 0.4 s after a sound (the gate's hold and release done) to just before the next.
    for a, b in regions_of(silent, 60):
        first = 0 if a == 0 else a + 40
        if b - 5 - first >= 20:
            room.append([first * WINDOW, (b - 5) * WINDOW])
    speech_windows = [[a * WINDOW, b * WINDOW] for a, b in regions_of(levels >= loudest - 30.0)]
    above = levels >= max(floor_db + 10.0, loudest - 40.0)
    onsets, quiet_for = [], 100
    for i, a in enumerate(above):
        if a and quiet_for >= 10:
            onsets.append(i * WINDOW)
        quiet_for = 0 if a else quiet_for + 1
    return room, speech_windows, onsets


def write_wav(path, x):
    pcm = np.clip(np.round(x * 8388608.0), -8388608, 8388607).astype("<i4")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(3)
        w.setframerate(RATE)
        w.writeframes(pcm.view(np.uint8).reshape(-1, 4)[:, :3].tobytes())


def drum_loop(seed, bleed_db, floor_db):
    """Two bars at 120 bpm: kick, snare, and hi-hat and ride spill between them."""
    rng = np.random.default_rng(seed)
    n = int(8.0 * RATE)
    hits = np.zeros(n)
    bleed = np.zeros(n)
    beat = RATE // 2
    for b in range(n // beat):
        at = b * beat
        t = np.arange(int(0.35 * RATE)) / RATE
        if b % 2 == 0:  # kick: a 150-50 Hz sweep
            phase = 2 * np.pi * np.cumsum(50.0 + 100.0 * np.exp(-t / 0.02)) / RATE
            hit = 0.7 * np.minimum(1.0, t / 0.001) * np.exp(-t / 0.05) * np.sin(phase)
        else:  # snare: a 190 Hz body and a noise rattle
            hit = 0.5 * np.exp(-t / 0.06) * (0.6 * np.sin(2 * np.pi * 190.0 * t) + 0.4 * rng.standard_normal(len(t)))
        hits[at:at + len(t)] += hit[:n - at]
        for eighth in (0, beat // 2):  # cymbal spill: bright noise, slow decay
            start = at + eighth + beat // 4
            tt = np.arange(int(0.3 * RATE)) / RATE
            white = rng.standard_normal(len(tt))
            bright = np.diff(np.concatenate([[0.0], white]))
            spill = np.exp(-tt / 0.12) * bright
            end = min(n, start + len(tt))
            bleed[start:end] += spill[:end - start]
    bleed *= db_to_gain(bleed_db) / np.max(np.abs(bleed))
    room = floor("pink", n, rng) * db_to_gain(floor_db)
    mix = hits + bleed + room
    onsets = [b * beat for b in range(n // beat)]
    # The bleed is bright: a kick preset keeps it out of the key with its high cut.
    info = {"kind": "drums", "floorKind": "cymbal bleed", "floorDb": floor_db, "bleedPeakDb": bleed_db,
            "args": ["--preset", "Tight Kick"],
            "roomTone": [], "speech": [[o, o + int(0.1 * RATE)] for o in onsets], "onsets": onsets}
    return mix, info


def take(case):
    rng = np.random.default_rng(case["seed"])
    count = case.get("sentences", 4)
    first = int(rng.integers(len(SENTENCES)))
    sentences = [SENTENCES[(first + k) % len(SENTENCES)] for k in range(count)]
    pauses = [case["pause"] * rng.uniform(0.8, 1.2) for _ in sentences[:-1]] + [0.0]
    voice = speech(case["voice"], case["speed"], sentences, pauses)
    voice *= db_to_gain(case["peakDb"]) / np.max(np.abs(voice))
    # Always a second of room tone after the last word, so every file has some to measure.
    clean = np.concatenate([np.zeros(int(case["lead"] * RATE)), voice, np.zeros(RATE)])
    mix = clean + floor(case["floor"], len(clean), rng) * db_to_gain(case["floorDb"])
    room, speech_ranges, onsets = describe(clean, case["floorDb"])
    info = {k: case[k] for k in ("voice", "speed", "pause", "lead", "peakDb", "floorDb", "seed")}
    info.update({"kind": "speech", "floorKind": case["floor"], "seconds": round(len(clean) / RATE, 3),
                 "roomTone": room, "speech": speech_ranges, "onsets": onsets})
    return mix, info


def grid():
    """The same take over each floor: en-us at 160 words a minute, 11.6 s with its room tone."""
    cases = []
    for kind in ("white", "rumble", "hum"):
        for level in (-75, -70, -55, -50, -45, -40):
            cases.append({"name": f"grid-{kind}-{-level}", "voice": "en-us", "speed": 160, "pause": 0.5,
                          "lead": 1.0, "peakDb": -12.0, "floor": kind, "floorDb": float(level), "seed": 28,
                          "sentences": 3})
    return cases


def sweep():
    """Every floor kind at every level, each with a voice, speed, pause length, speech peak and
    lead of its own drawn from one seed."""
    rng = np.random.default_rng(2026)
    cases = []
    for kind in FLOOR_KINDS:
        for level in (-75, -65, -55, -45, -35):
            case = {"voice": VOICES[int(rng.integers(len(VOICES)))], "speed": SPEEDS[int(rng.integers(len(SPEEDS)))],
                    "pause": [0.15, 0.4, 1.5][int(rng.integers(3))], "lead": [0.0, 1.0][int(rng.integers(2))],
                    "peakDb": float(-6 - 3 * int(rng.integers(9))), "floor": kind, "floorDb": float(level),
                    "seed": int(rng.integers(1 << 30))}
            case["name"] = f"speech-{kind}-{-level}"
            cases.append(case)
    return cases


def main(argv):
    if len(argv) < 2 or argv[1].startswith("-"):
        sys.exit(__doc__)
    out = argv[1]
    only = None
    if "--only" in argv:
        only = set(argv[argv.index("--only") + 1].split(","))
    cases = grid() if "--grid" in argv else grid() + sweep()
    drums = [] if "--grid" in argv else [("drums-bleed-35", 7, -35.0), ("drums-bleed-25", 8, -25.0)]
    names = [c["name"] for c in cases] + [d[0] for d in drums]
    if "--list" in argv:
        print("\n".join(names))
        return
    os.makedirs(out, exist_ok=True)
    for case in cases:
        if only is None or case["name"] in only:
            mix, info = take(case)
            write_wav(os.path.join(out, case["name"] + ".wav"), mix)
            with open(os.path.join(out, case["name"] + ".json"), "w") as f:
                json.dump(info, f)
    for name, seed, bleed in drums:
        if only is None or name in only:
            mix, info = drum_loop(seed, bleed, -60.0)
            write_wav(os.path.join(out, name + ".wav"), mix)
            with open(os.path.join(out, name + ".json"), "w") as f:
                json.dump(info, f)


if __name__ == "__main__":
    main(sys.argv)
