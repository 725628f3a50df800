#!/usr/bin/env python3
"""Runs `pallix analyze` and `pallix render --set threshold=auto` over a corpus written by
tools/analyze-corpus.py and prints what they did, as a Markdown table:

  file, the floor as made (kind, dBFS RMS) and as measured, the activity, their separation,
  the suggestion (or why none), the share of time open, and after rendering: how far the room
  tone alone went down, how far the speech moved, and the worst change of a word's first 20 ms.

usage: analyze-sweep.py CORPUS_DIR PALLIX [--grid] [-- EXTRA pallix ARGS...]

  --grid   print the grid instead: the suggested threshold for each floor kind and level
Needs numpy. The goals it checks (the last column): a file with 20 dB of separation or more gets
a suggestion, its room tone goes down by the suggested range less 3 dB, its speech stays within
1 dB and every word's first 20 ms within 3 dB; one with 10 to 20 dB gets a suggestion with a
warning or a reason.
"""

import glob
import json
import os
import subprocess
import sys
import tempfile
import wave

import numpy as np


def read_wav(path):
    with wave.open(path) as w:
        width, channels, n = w.getsampwidth(), w.getnchannels(), w.getnframes()
        data = np.frombuffer(w.readframes(n), np.uint8)
    if width == 3:
        b = data.reshape(-1, 3).astype(np.int32)
        x = b[:, 0] | (b[:, 1] << 8) | (b[:, 2] << 16)
        x = np.where(x >= 1 << 23, x - (1 << 24), x) / 8388608.0
    elif width == 2:
        x = data.view("<i2") / 32768.0
    else:
        raise ValueError(f"{path}: {width}-byte samples")
    return x.reshape(-1, channels)[:, 0]


def energy_db(x, ranges):
    total = sum(float(np.sum(x[a:b] ** 2)) for a, b in ranges)
    count = sum(b - a for a, b in ranges)
    return 10.0 * np.log10(total / count + 1e-30) if count else None


def fmt(value, digits=1):
    return "" if value is None else f"{value:.{digits}f}"


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    corpus, pallix = argv[1], argv[2]
    extra = argv[argv.index("--") + 1:] if "--" in argv else []
    files = sorted(glob.glob(os.path.join(corpus, "*.wav")))
    if "--grid" in argv:
        files = [f for f in files if os.path.basename(f).startswith("grid-")]
    infos = {f: json.load(open(f[:-4] + ".json")) for f in files}
    # Files that name a preset of their own (the drum loop) are measured and rendered with it.
    groups = {}
    for f in files:
        groups.setdefault(tuple(infos[f].get("args", [])), []).append(f)
    rows, errors = [], []
    with tempfile.TemporaryDirectory() as out:
        for args, group in groups.items():
            analysed = json.loads(subprocess.run([pallix, "analyze", "--json", *group, *args, *extra],
                                                 check=True, capture_output=True, text=True).stdout)
            target = out if len(group) > 1 else os.path.join(out, os.path.basename(group[0]))
            render = subprocess.run([pallix, "render", *group, "-o", target, "--set", "threshold=auto", *args, *extra],
                                    capture_output=True, text=True)
            errors += [line for line in render.stderr.splitlines() if "pallix:" in line and "no suggestion" not in line]
            for path, row in zip(group, analysed):
                rows.append((os.path.basename(path)[:-4], infos[path], row, measure(path, out, infos[path], row)))
    rows.sort(key=lambda r: r[0])

    if "--grid" in argv:
        print_grid(rows)
    else:
        print_table(rows)
    for line in errors:
        print(line, file=sys.stderr)


def measure(path, out, info, row):
    """Level changes from input to render over the room tone, the speech and each onset's first 20 ms."""
    rendered = os.path.join(out, os.path.basename(path))
    measured = {}
    if row["suggestion"] and os.path.exists(rendered):
        x, y = read_wav(path), read_wav(rendered)
        if info["roomTone"]:
            measured["room"] = energy_db(y, info["roomTone"]) - energy_db(x, info["roomTone"])
        measured["speech"] = energy_db(y, info["speech"]) - energy_db(x, info["speech"])
        onset = int(0.02 * 48000)
        changes = [energy_db(y, [(a, a + onset)]) - energy_db(x, [(a, a + onset)]) for a in info["onsets"]]
        measured["onset"] = min(changes) if changes else None
    return measured

def print_grid(rows):
    kinds = ["white", "rumble", "hum"]
    levels = sorted({int(info["floorDb"]) for _, info, _, _ in rows}, reverse=True)
    print("| floor (RMS) | white noise | low rumble (400 Hz low-pass) | mains hum 50 Hz + harmonics |")
    print("|---|---|---|---|")
    for level in levels:
        cells = []
        for kind in kinds:
            found = [r for _, info, r, _ in rows if info["floorKind"] == kind and int(info["floorDb"]) == level]
            if not found:
                cells.append("")
                continue
            s = found[0]["suggestion"]
            if s is None:
                cells.append("no suggestion")
            else:
                cells.append(f"{s['threshold']:.1f}" + (" (warning)" if s.get("warning") else ""))
        print(f"| {level} dBFS | " + " | ".join(cells) + " |")


def print_table(rows):
    print("| file | floor as made | FLOOR | ACTIVE | SEP | suggestion (thresh / hyst / range) | open | room | speech | 1st 20 ms | goals |")
    print("|---|---|---|---|---|---|---|---|---|---|---|")
    for name, info, row, m in rows:
        s = row["suggestion"]
        sep = row["separationDb"]
        made = f"{info['floorKind']} {info['floorDb']:.0f}" + (f", peak {info['peakDb']:.0f}" if "peakDb" in info else "")
        if info.get("args"):
            made += ", " + " ".join(info["args"])
        if s:
            text = f"{s['threshold']:.1f} / {s['hysteresis']:.1f} / {s['range']:.1f}"
            if s.get("lowCutHz"):
                text += f", low cut {s['lowCutHz']:.0f} Hz"
            if s.get("warning"):
                text += " (warning)"
        else:
            text = "no: " + row["noSuggestion"].split(":")[0].split(" (")[0]
        goal = verdict(info, row, m)
        print(f"| {name} | {made} | {fmt(row['floorDb'])} | {fmt(row['activityDb'])} | {fmt(sep)} | {text} | "
              f"{'' if not s else str(round(s['openShare'] * 100)) + '%'} | {fmt(m.get('room'))} | "
              f"{fmt(m.get('speech'))} | {fmt(m.get('onset'))} | {goal} |")


def verdict(info, row, m):
    sep, s = row["separationDb"], row["suggestion"]
    if info["kind"] != "speech":
        return "-"
    if sep is None or sep < 10:
        return "refused" if s is None else "ok"
    if sep < 20:
        return "ok" if s is None or s.get("warning") else "no warning"
    if s is None:
        return "MISSED"
    misses = []
    if m.get("room") is not None and m["room"] > -(s["range"] - 3.0):
        misses.append("room")
    if abs(m.get("speech", 0.0)) > 1.0:
        misses.append("speech")
    if m.get("onset") is not None and m["onset"] < -3.0:
        misses.append("onset")
    return "ok" if not misses else "MISSED " + ", ".join(misses)


if __name__ == "__main__":
    main(sys.argv)
