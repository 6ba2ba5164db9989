#!/usr/bin/env python3
"""Measures zq's window against the reference program, side by side in one
run, under Xvfb with Mesa's software renderer: on all cores and on two
(taskset -c 0,1, the X server pinned too). Prints medians and ratios.

  bench/host/tools/measure.py [BUILD_DIR]   (default build/bench)

The game runs for 70 s of its clock through title, menu (a space at 4 s)
and demonstration play, as zq_clock_probe with the present probe loaded and
SDL's disk audio driver capturing the sound; the reference program runs
20 s. Measuring runs may set drivers: they are measurements, not tests."""

import array
import bisect
import glob
import os
import statistics
import subprocess
import sys
import tempfile
import time

# The sound tests' reading of a capture and of a sound log.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                "tests", "sound"))
import onsets as sound_onsets  # noqa: E402

BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/bench")
RATE = 48000


def start_xvfb(number, cpus):
    cmd = ["Xvfb", f":{number}", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"]
    if cpus:
        cmd = ["taskset", "-c", cpus] + cmd
    x = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(100):
        if os.path.exists(f"/tmp/.X11-unix/X{number}"):
            break
        time.sleep(0.05)
    time.sleep(0.3)
    return x


def read_threads(pid):
    """{tid: (cpu ns, voluntary, involuntary switches)} of a running process."""
    out = {}
    for task in glob.glob(f"/proc/{pid}/task/*"):
        try:
            with open(task + "/schedstat") as f:
                ns = int(f.read().split()[0])
            vol = invol = 0
            with open(task + "/status") as f:
                for line in f:
                    if line.startswith("voluntary_ctxt_switches"):
                        vol = int(line.split()[1])
                    elif line.startswith("nonvoluntary_ctxt_switches"):
                        invol = int(line.split()[1])
            out[int(task.rsplit("/", 1)[1])] = (ns, vol, invol)
        except (OSError, ValueError, IndexError):
            pass
    return out


def run_sampled(cmd, env):
    """Runs cmd, sampling its threads every 20 ms: [(monotonic s, threads)]."""
    p = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    samples = []
    while p.poll() is None:
        samples.append((time.monotonic(), read_threads(p.pid), p.pid))
        time.sleep(0.02)
    return samples


def totals(sample, main_only=False):
    t, threads, pid = sample
    items = [v for tid, v in threads.items() if not main_only or tid == pid]
    return t, sum(v[0] for v in items), sum(v[1] + v[2] for v in items)


def rate_between(samples, t0, t1, main_only=False):
    """CPU (cores) and wake-ups per second between monotonic t0 and t1."""
    inside = [s for s in samples if t0 <= s[0] <= t1]
    if len(inside) < 2:
        return float("nan"), float("nan")
    a, b = totals(inside[0], main_only), totals(inside[-1], main_only)
    dt = b[0] - a[0]
    return (b[1] - a[1]) / 1e9 / dt, (b[2] - a[2]) / dt


def read_presents(path):
    rows = []
    with open(path) as f:
        for line in f:
            begin, length = line.split()
            rows.append((int(begin) / 1e6, int(length) / 1e3))
    return rows


def onsets(path):
    a = array.array("f")
    with open(path, "rb") as f:
        a.frombytes(f.read())
    return sound_onsets.audio_onsets(a), a


def sound_events(path):
    """Audible sounds after a silence, and runs of contiguous audible sounds."""
    lines = sound_onsets.read_sound_log(path)
    unit_ms = sound_onsets.UNIT_MS
    after_silence, joins = [], []
    prev_end, prev_audible = -1e9, False
    for t, f, u in lines:
        if f == -1:
            prev_audible = False
            continue
        audible = f > 0
        if audible and (not prev_audible or abs(t - prev_end) > 0.01):
            after_silence.append(t)
        if audible and prev_audible and abs(t - prev_end) <= 0.01:
            joins.append(t)
        prev_end, prev_audible = t + u * unit_ms, audible
    return after_silence, joins


def pct(values, q):
    s = sorted(values)
    return s[min(len(s) - 1, int(q * len(s)))]


def measure(cpus, display, folder):
    env = dict(os.environ, DISPLAY=f":{display}")
    env.pop("WAYLAND_DISPLAY", None)
    pin = ["taskset", "-c", cpus] if cpus else []
    probe = os.path.join(BUILD, "libzq_window_probe.so")
    result = {}

    # The game.
    replay = os.path.join(folder, "space.replay")
    with open(replay, "w") as f:
        f.write("4000 key space\n")
    game_env = dict(env, LD_PRELOAD=probe, ZQ_PRESENT_LOG=os.path.join(folder, "zq.presents"),
                    SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=os.path.join(folder, "zq.raw"),
                    ZQ_PACE_AUDIO_US=str(512 * 1e6 / RATE))
    for old in ("ZQ.SCO",):
        if os.path.exists(os.path.join(folder, old)):
            os.remove(os.path.join(folder, old))
    os.chdir(folder)
    samples = run_sampled(pin + [os.path.join(BUILD, "zq_clock_probe"), "clock.log", "70000",
                                 replay, "sound.log"], game_env)
    origin = None
    clock = []
    with open("clock.log") as f:
        for line in f:
            parts = line.split()
            if parts[0] == "origin":
                origin = int(parts[1]) / 1e6
            elif parts[0] != "waits":
                clock.append((float(parts[0]), float(parts[1])))
    presents = read_presents("zq.presents")

    # The title's animation: the burst of frames after the start-up picture.
    burst = [p for p in presents if origin + 2.4 <= p[0] <= origin + 4.0]
    end = 0
    while end + 1 < len(burst) and burst[end + 1][0] - burst[end][0] < 0.1:
        end += 1
    burst = burst[: end + 1]
    t0, t1 = burst[0][0], burst[-1][0] + burst[-1][1] / 1000
    result["title frames"] = len(burst)
    result["title span ms"] = (burst[-1][0] - burst[0][0]) * 1000
    result["title CPU"], _ = rate_between(samples, t0, t1)
    result["present ms"] = statistics.median(p[1] for p in presents)
    result["present ms (title)"] = statistics.median(p[1] for p in burst)
    # The menu: from 4.5 s to 13.5 s of the game clock.
    m0, m1 = origin + 4.5, origin + 13.5
    result["menu CPU"], result["menu wakes/s"] = rate_between(samples, m0, m1)
    _, result["menu wakes/s (game thread)"] = rate_between(samples, m0, m1, True)
    lag = [c[1] for c in clock]
    result["real-game ms median"] = statistics.median(lag)
    result["real-game ms min"] = min(lag)
    result["real-game ms max"] = max(lag)
    result["write-offs"] = sum(1 for a, b in zip(lag, lag[1:]) if b - a < -50)

    # Sound: the disk driver is paced to real time by the probe; the rate
    # that is left is fitted from the onsets themselves (file seconds =
    # a x (game seconds + c)). The file starts as the device opens, just
    # before the game clock's origin.
    found, audio = onsets("zq.raw")
    after_silence, joins = sound_events("sound.log")
    rate = len(audio) / RATE / (samples[-1][0] - origin)
    pairs = []
    for g in after_silence:
        want = rate * (g / 1000 + 0.016) * RATE
        i = bisect.bisect_left(found, want - 0.03 * RATE)
        if i < len(found) and abs(found[i] - want) < 0.03 * RATE:
            pairs.append((g / 1000, found[i] / RATE))
    n = len(pairs)
    if n >= 3:
        mg = sum(p[0] for p in pairs) / n
        mf = sum(p[1] for p in pairs) / n
        a = sum((p[0] - mg) * (p[1] - mf) for p in pairs) / sum((p[0] - mg) ** 2 for p in pairs)
        late = [(p[1] / a - p[0]) * 1000 for p in pairs]
        med = statistics.median(late)
        result["file clock rate"] = a
        result["onsets matched"] = f"{n} of {len(after_silence)}"
        result["onset - game ms median"] = med
        result["onset spread ms p10..p90"] = f"{pct(late, 0.1) - med:+.2f}..{pct(late, 0.9) - med:+.2f}"
        result["onset spread ms min..max"] = f"{min(late) - med:+.2f}..{max(late) - med:+.2f}"
        gaps = 0
        for g in joins:
            at = int(a * (g / 1000 + med / 1000) * RATE)
            if 0 < at - 24 and at + 24 < len(audio):
                window = audio[at - 24: at + 24]
                run = best = 0
                for x in window:
                    run = run + 1 if abs(x) < 1e-6 else 0
                    best = max(best, run)
                gaps += best >= 2
        result["gaps at joins"] = f"{gaps} of {len(joins)}"

    # The reference program, in the same conditions.
    ref_env = dict(env, LD_PRELOAD=probe, ZQ_PRESENT_LOG=os.path.join(folder, "ref.presents"))
    ref = run_sampled(pin + [os.path.join(BUILD, "zq_trivial_window"), "20"], ref_env)
    rp = read_presents("ref.presents")
    r0, r1 = ref[0][0] + 2, ref[-1][0] - 1
    result["ref CPU"], result["ref wakes/s"] = rate_between(ref, r0, r1)
    result["ref present ms"] = statistics.median(p[1] for p in rp)
    result["title CPU / ref"] = result["title CPU"] / result["ref CPU"]
    result["present / ref"] = result["present ms"] / result["ref present ms"]
    return result


def main():
    rows = {}
    for name, cpus, display in (("all cores", "", 61), ("2 cores", "0,1", 62)):
        x = start_xvfb(display, cpus)
        try:
            with tempfile.TemporaryDirectory(prefix="zq-measure-") as folder:
                rows[name] = measure(cpus, display, folder)
        finally:
            x.terminate()
            x.wait()
    keys = list(next(iter(rows.values())).keys())
    print(f"{'':32}" + "".join(f"{n:>22}" for n in rows))
    for k in keys:
        cells = []
        for n in rows:
            v = rows[n].get(k, "")
            cells.append(f"{v:>22.3f}" if isinstance(v, float) else f"{str(v):>22}")
        print(f"{k:32}" + "".join(cells))


if __name__ == "__main__":
    main()
