#!/usr/bin/env python3
"""Game time -> sound through each way to a desktop's sound server, side by
side in one run: zq's own stream and SDL's drivers, into private PipeWire
(pipewire-pulse) and PulseAudio 16 servers with a null sink, recorded from
the sink's monitor with the server's own timing (tests/sound/). The game
runs as zq_clock_probe, which notes the steady clock at the game clock's
origin, so each sound's delay is absolute: from its time on the game clock
to the moment the sink's cycle takes it. On PipeWire the quantum is forced
to 1024, to 128 and back to automatic during the run. Measuring runs set
drivers: they are measurements, not tests.

  bench/sound/server_paths.py [BUILD_DIR [TEST_BUILD_DIR [SECONDS]]]
  (default build/bench with zq_clock_probe, build/ci with the recorders, 150)"""

import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "sound"))
import onsets  # noqa: E402
import sessions  # noqa: E402
import server_test  # noqa: E402

BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/bench")
CAPTURES = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else "build/ci")
SECONDS = int(sys.argv[3]) if len(sys.argv) > 3 else 150

PATHS = [
    ("zq's stream, PipeWire", "pipewire", {}),
    ("SDL pulseaudio, pipewire-pulse", "pipewire", {"SDL_AUDIODRIVER": "pulseaudio"}),
    ("SDL pipewire", "pipewire", {"SDL_AUDIODRIVER": "pipewire"}),
    ("zq's stream, PulseAudio 16", "pulseaudio", {}),
    ("SDL pulseaudio, PulseAudio 16", "pulseaudio", {"SDL_AUDIODRIVER": "pulseaudio"}),
]


def measure(kind, extra, folder):
    session = sessions.Session(folder, kind)
    display = sessions.Display()
    try:
        run = server_test.Run(CAPTURES, folder, session, display)
        run.capture(SECONDS + 4, "capture")
        time.sleep(0.5)
        replay = os.path.join(folder, "space.replay")
        with open(replay, "w") as f:
            f.write("4000 key space\n")
        run.log = os.path.join(folder, "sound.log")
        env = dict(session.env, DISPLAY=display.name, **extra)
        start = server_test.raw_ms()
        game = subprocess.Popen([os.path.join(BUILD, "zq_clock_probe"), "clock.log",
                                 str(SECONDS * 1000), replay, run.log], env=env, cwd=folder,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        changes = []
        if kind == "pipewire":
            for at, q in ((0.27, 1024), (0.5, 128), (0.73, 0)):
                time.sleep(max(0, start + at * SECONDS * 1000 - server_test.raw_ms()) / 1000)
                session.force_quantum(q)
                changes.append((server_test.raw_ms(), f"quantum {q or 'automatic'}"))
        game.wait()
        for p, _, _ in run.captures:
            p.wait()
    finally:
        display.close()
        session.close()
    with open(os.path.join(folder, "clock.log")) as f:
        origin_mono_ms = int(f.readline().split()[1]) / 1000
    mono_minus_raw = statistics.median(
        float(line.split()[2]) - float(line.split()[1]) for line in open(run.captures[0][2]))
    game_onsets, spans, pairs, gaps = server_test.pairs_of(run)
    absolute = [(g, h + mono_minus_raw / 1000 - origin_mono_ms) for g, h in pairs]
    rows = []
    for label, offs in server_test.phases(absolute, [(t + mono_minus_raw / 1000 - origin_mono_ms,
                                                      lab) for t, lab in changes]):
        if offs:
            rows.append((label, statistics.median(offs), onsets.pct(offs, 0.01),
                         onsets.pct(offs, 0.99), len(offs)))
    return rows, len(gaps), len(spans), len(pairs), len(game_onsets)


def main():
    print(f"{'path':32} {'phase':18} {'median ms':>9} {'p1..p99 ms':>16} {'sounds':>6}")
    for name, kind, extra in PATHS:
        with tempfile.TemporaryDirectory(prefix="zq-paths-") as folder:
            try:
                rows, gaps, tones, found, wanted = measure(kind, extra, folder)
            except Exception as e:  # a path that plays nothing says so and the others go on
                print(f"{name:32} failed: {e}")
                continue
        for label, med, lo, hi, n in rows:
            print(f"{name:32} {label:18} {med:9.2f} {lo:7.2f}..{hi:7.2f} {n:6}")
        print(f"{name:32} {'':18} {found} of {wanted} sounds found, {gaps} of {tones} tones "
              "with a gap inside")


if __name__ == "__main__":
    main()
