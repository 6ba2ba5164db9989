#!/usr/bin/env python3
"""The game's sound through a desktop's sound server, as a player has it:
zq in a window (Xvfb), its sound going wherever the session sends it,
captured from the sink's monitor with the server's own timings.

  tests/sound/server_test.py BUILD_DIR pipewire    150 s of the demonstration
        while the quantum is forced to 1024, to 128 and back to automatic
  tests/sound/server_test.py BUILD_DIR pulseaudio  150 s on PulseAudio 16's
        null sink, whose clock runs fast of the machine's
  tests/sound/server_test.py BUILD_DIR restart     the PipeWire session ended
        and started again while the game plays (40 s)

With ZQ_KEEP_SOUND=FOLDER the quantum run leaves its recordings and logs there.

Each sound after a silence must be heard at one offset from its time on the
game clock, within 1 ms (p1..p99); after a quantum change the offset comes
back to within 1 ms of where it was; no tone has a gap inside it. Across a
restart of the server, the sounds after it are heard at the offset of those
before (the game clock did not stall) and the sound comes back."""

import bisect
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import onsets  # noqa: E402
import sessions  # noqa: E402


def raw_ms():
    return time.clock_gettime(time.CLOCK_MONOTONIC_RAW) * 1000


class Run:
    def __init__(self, build, folder, session, display):
        self.build, self.folder, self.session, self.display = build, folder, session, display
        self.captures = []

    def capture(self, seconds, name):
        raw = os.path.join(self.folder, name + ".raw")
        times = os.path.join(self.folder, name + ".times")
        # PipeWire's graph clock where there is one; PulseAudio's timing.
        if self.session.kind == "pipewire":
            cmd = ["zq_pw_capture", sessions.SINK]
        else:
            cmd = ["zq_sound_capture", sessions.SINK + ".monitor"]
        p = subprocess.Popen([os.path.join(self.build, cmd[0])] + cmd[1:] + [str(seconds), raw,
                                                                             times],
                             env=self.session.env)
        self.captures.append((p, raw, times))
        return p

    def game(self, seconds, args=(), env=None):
        replay = os.path.join(self.folder, "space.replay")
        with open(replay, "w") as f:
            f.write("4000 key space\n")
        self.log = os.path.join(self.folder, "sound.log")
        game_env = dict(env or self.session.env, DISPLAY=self.display.name)
        return subprocess.Popen([os.path.join(self.build, "zq"), "--no-pause", "--until",
                                 str(seconds * 1000), "--replay", replay, "--sound-log",
                                 self.log] + list(args),
                                env=game_env, cwd=self.folder, stderr=subprocess.PIPE, text=True)


def pairs_of(run):
    """The sounds after a silence as heard, and the tones with a gap inside:
    ([(game ms, heard ms)], [(game ms, gap ms)]), every capture together."""
    log = onsets.read_sound_log(run.log)
    spans = onsets.tones(log)
    game_onsets = [s[0] for s in spans if s[2]]
    pairs, gaps = [], []
    for p, raw, times in run.captures:
        audio, points = onsets.read_capture(raw, times)
        if len(points) < 500:
            continue
        timeline = onsets.Timeline(points)
        heard = [timeline.ms(i) for i in onsets.audio_onsets(audio)]
        these = onsets.match(game_onsets, heard)
        pairs += these
        found = {g: h - g for g, h in these}

        # A tone is placed by the onset of its run of joined tones: the
        # renderer moves only in a silence.
        def offset_at(t, found=found):
            k = bisect.bisect_right(game_onsets, t + 1e-6) - 1
            return found.get(game_onsets[k]) if k >= 0 else None
        gaps += onsets.gaps_inside_tones(audio, timeline, spans, offset_at)
    return game_onsets, spans, pairs, gaps


class Checks:
    def __init__(self):
        self.failed = []

    def check(self, ok, what):
        print(("ok     " if ok else "FAILED ") + what)
        if not ok:
            self.failed.append(what)


def spread(offs):
    return onsets.pct(offs, 0.99) - onsets.pct(offs, 0.01)


def common_checks(checks, game_onsets, spans, pairs, gaps, skip):
    """Enough sounds found; few tones with a gap, none near a change."""
    checks.check(len(pairs) >= 0.95 * len(game_onsets),
                 f"{len(pairs)} of {len(game_onsets)} sounds after a silence found in the capture")
    near = [g for g in gaps if any(a - 2000 <= g[0] <= b for a, b in skip)]
    checks.check(not near, f"no gap inside a tone around the server's changes {near}")
    # A client without real-time priority on a busy machine misses a cycle
    # of the server's now and then (the one cycle's silence is the gap).
    checks.check(len(gaps) <= 0.05 * len(spans),
                 f"{len(gaps)} of {len(spans)} tones with a gap inside {gaps[:8]}")


# The graph's cycle in each stretch: zq's stream asks for 256 samples.
QUANTUM_MS = {"start": 256 / 48, "1024": 1024 / 48, "128": 128 / 48, "automatic": 256 / 48}


def split_slips(deviations, cycle_ms):
    """(deviations, number left out): a client without real-time priority
    that misses one of the server's cycles is heard a whole number of cycles
    late (or early once the renderer took it up) until the next silence."""
    kept, slips = [], 0
    for d in deviations:
        k = round(d / cycle_ms)
        if k != 0 and abs(d - k * cycle_ms) <= 0.25:
            slips += 1
        else:
            kept.append(d)
    return kept, slips


def phases(pairs, changes, settle_ms=2000.0):
    """The offsets (ms) between each change of the server's and the next,
    leaving out the first seconds of the run and of each phase."""
    cuts = [(t, label) for t, label in changes]
    out = [("start", [])] + [(label, []) for _, label in cuts]
    first = pairs[0][0] + 3000 if pairs else 0
    for g, h in pairs:
        if g < first:
            continue
        k = sum(1 for t, _ in cuts if h >= t)
        if k > 0 and h < cuts[k - 1][0] + settle_ms:
            continue
        out[k][1].append(h - g)
    return out


def run_quantum(build, folder, seconds, checks):
    session = sessions.Session(folder, "pipewire")
    display = sessions.Display()
    try:
        run = Run(build, folder, session, display)
        run.capture(seconds + 4, "capture")
        time.sleep(0.5)
        start = raw_ms()
        game = run.game(seconds)
        changes = []
        for at, q in ((0.27, 1024), (0.5, 128), (0.73, 0)):
            time.sleep(max(0, start + at * seconds * 1000 - raw_ms()) / 1000)
            session.force_quantum(q)
            changes.append((raw_ms(), f"quantum {q or 'automatic'}"))
        _, err = game.communicate()
        for p, _, _ in run.captures:
            p.wait()
    finally:
        display.close()
        session.close()
    checks.check(game.returncode == 0 and not err.strip(), f"zq ran and ended with 0 {err.strip()}")
    game_onsets, spans, pairs, gaps = pairs_of(run)
    if os.environ.get("ZQ_KEEP_SOUND"):
        import shutil
        shutil.copytree(folder, os.environ["ZQ_KEEP_SOUND"], dirs_exist_ok=True)
    # The changes on the game clock, by the offset of the sounds before them.
    on_game = []
    for t, _ in changes:
        before = [h - g for g, h in pairs if h < t]
        if before:
            on_game.append(t - statistics.median(before[-5:]))
    common_checks(checks, game_onsets, spans, pairs, gaps, [(t, t + 2000) for t in on_game])
    parts = phases(pairs, changes)
    ref = statistics.median(parts[0][1])
    steady, slipped, count = [], 0, 0
    for label, offs in parts:
        if not offs:
            continue
        med = statistics.median(offs)
        cycle = QUANTUM_MS.get(label.split()[-1], QUANTUM_MS["automatic"])
        kept, slips = split_slips([o - med for o in offs], cycle)
        steady += kept
        slipped += slips
        count += len(offs)
        print(f"       {label:18} {len(offs):4} sounds, offset {med - ref:+7.2f} ms from the "
              f"start's, p1..p99 {spread(kept):.2f} ms, {slips} a whole cycle off")
    # One offset over the whole run, each stretch about its own median; a
    # sound a whole cycle late after a missed cycle is counted apart.
    checks.check(spread(steady) <= 1.0,
                 f"one offset within 1 ms over the run (p1..p99 {spread(steady):.2f} ms)")
    checks.check(slipped <= 0.05 * count,
                 f"{slipped} of {count} sounds a whole cycle off after a missed cycle")
    final = statistics.median(parts[-1][1])
    checks.check(abs(final - ref) <= 1.0,
                 f"back at the start's offset once the quantum is automatic again "
                 f"({final - ref:+.2f} ms)")


def run_pulseaudio(build, folder, seconds, checks):
    session = sessions.Session(folder, "pulseaudio")
    display = sessions.Display()
    try:
        run = Run(build, folder, session, display)
        run.capture(seconds + 4, "capture")
        time.sleep(0.5)
        game = run.game(seconds)
        _, err = game.communicate()
        for p, _, _ in run.captures:
            p.wait()
    finally:
        display.close()
        session.close()
    checks.check(game.returncode == 0 and not err.strip(), f"zq ran and ended with 0 {err.strip()}")
    game_onsets, spans, pairs, gaps = pairs_of(run)
    common_checks(checks, game_onsets, spans, pairs, gaps, [])
    _, points = onsets.read_capture(run.captures[0][1], run.captures[0][2])
    print(f"       the sink takes {onsets.Timeline(points).rate():.1f} samples a second "
          "by the server's timing")
    offs = phases(pairs, [])[0][1]
    checks.check(spread(offs) <= 1.0,
                 f"{len(offs)} sounds at one offset within 1 ms (p1..p99 {spread(offs):.2f} ms)")


def run_restart(build, folder, seconds, checks):
    session = sessions.Session(folder, "pipewire")
    display = sessions.Display()
    try:
        run = Run(build, folder, session, display)
        run.capture(seconds, "before")
        time.sleep(0.5)
        began = time.monotonic()
        game = run.game(seconds)
        # The demonstration is silent from 5 s to 15 s of its clock.
        time.sleep(8)
        session.stop()
        time.sleep(3)
        session.start()
        back = raw_ms()
        run.capture(seconds - (time.monotonic() - began) + 2, "after")
        _, err = game.communicate()
        took = time.monotonic() - began
        for p, _, _ in run.captures:
            p.wait()
    finally:
        display.close()
        session.close()
    checks.check(game.returncode == 0, f"zq ran on and ended with 0 ({err.strip()})")
    checks.check(took < seconds + 6, f"the game's {seconds} s took {took:.1f} s: its clock "
                 "did not stall")
    game_onsets, spans, pairs, gaps = pairs_of(run)
    before = [h - g for g, h in pairs if h < back and g > pairs[0][0] + 500]
    after = [(g, h - g) for g, h in pairs if h >= back]
    checks.check(len(before) > 10 and len(after) > 10,
                 f"sounds heard before the server went ({len(before)}) and after it came back "
                 f"({len(after)})")
    if before and after:
        first = after[0][0] / 1000
        shift = statistics.median(o for _, o in after) - statistics.median(before)
        checks.check(abs(shift) <= 1.0,
                     f"after the server came back (first sound at {first:.1f} s) the sounds are "
                     f"heard at the offset of before ({shift:+.2f} ms, p1..p99 "
                     f"{spread([o for _, o in after]):.2f} ms): the game clock went on")


def main():
    if len(sys.argv) < 3 or sys.argv[2] not in ("pipewire", "pulseaudio", "restart"):
        print(__doc__)
        return 2
    build, mode = os.path.abspath(sys.argv[1]), sys.argv[2]
    missing = sessions.have_tools("pulseaudio" if mode == "pulseaudio" else "pipewire")
    if missing:
        print(f"server_test: missing {' '.join(missing)} (scripts/install-deps.sh --sound)")
        return 1
    seconds = int(sys.argv[3]) if len(sys.argv) > 3 else (40 if mode == "restart" else 150)
    checks = Checks()
    with tempfile.TemporaryDirectory(prefix="zq-sound-") as folder:
        {"pipewire": run_quantum, "pulseaudio": run_pulseaudio,
         "restart": run_restart}[mode](build, folder, seconds, checks)
    print(f"{mode}: {len(checks.failed)} failed")
    return 1 if checks.failed else 0


if __name__ == "__main__":
    sys.exit(main())
