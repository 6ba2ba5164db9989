#!/usr/bin/env python3
"""How soon a key's picture reaches the display: zq's window against another
build of it (today's, say), side by side in one run, on two cores
(taskset -c 0,1, the X server pinned too) under Xvfb.

  bench/host/tools/keys_to_pixels.py ZQ REFERENCE_ZQ [PROBE] [ROUNDS]

PROBE is the present probe (default build/bench/libzq_window_probe.so).
Each round plays both builds, one after the other, alternating which goes
first: space to the menu, C to the colour screen (where only a key changes
the picture), then 40 presses of B, each stepping the background, sent
through the X server's XTEST extension 150 to 300 ms apart; then ESC to the
menu, left alone for 7 s, and Q. For each press: when it reached the program
from SDL, and when the first picture sent after it had reached the X server
(SDL's surface update returns once the server has it), in ms after the
press was sent. At the menu: the CPU used (cores) and the wake-ups a second
of all the program's threads. Prints medians, p90 and maxima, and ratios.
Needs Xvfb and libXtst (xvfb, libxtst6). Measuring runs may set drivers:
they are measurements, not tests."""

import ctypes
import os
import random
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from measure import rate_between, read_presents, run_sampled  # noqa: E402

CPUS = {0, 1}
PRESSES = 40


def now_us():
    return time.clock_gettime_ns(time.CLOCK_MONOTONIC) // 1000


def start_xvfb():
    r, w = os.pipe()
    x = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x1024x24",
                          "-nolisten", "tcp"], pass_fds=(w,), stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)
    os.close(w)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(r, 16)
        if not chunk:
            raise RuntimeError("Xvfb did not start")
        number += chunk
    os.close(r)
    return x, ":" + number.decode().strip()


class Keyboard:
    """Key presses through XTEST, as a keyboard's reach the X server."""

    def __init__(self, display):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XStringToKeysym.restype = ctypes.c_ulong
        self.x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                ctypes.c_ulong]
        self.dpy = self.x11.XOpenDisplay(display.encode())
        if not self.dpy:
            raise RuntimeError("no display " + display)

    def press(self, name):
        """Presses and lets go of a key; returns when it was sent (us)."""
        code = self.x11.XKeysymToKeycode(self.dpy, self.x11.XStringToKeysym(name.encode()))
        sent = now_us()
        self.xtst.XTestFakeKeyEvent(self.dpy, code, 1, 0)
        self.x11.XSync(self.dpy, 0)
        time.sleep(0.03)
        self.xtst.XTestFakeKeyEvent(self.dpy, code, 0, 0)
        self.x11.XSync(self.dpy, 0)
        return sent

    def close(self):
        self.x11.XCloseDisplay(self.dpy)


def play(zq, probe, display, folder, rng):
    env = dict(os.environ, DISPLAY=display, LD_PRELOAD=probe,
               ZQ_PRESENT_LOG=os.path.join(folder, "presents"),
               ZQ_KEY_LOG=os.path.join(folder, "keys"),
               SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=os.path.join(folder, "sound.raw"),
               ZQ_PACE_AUDIO_US=str(512 * 1e6 / 48000))
    env.pop("WAYLAND_DISPLAY", None)
    keyboard = Keyboard(display)
    sent = []
    marks = {}

    def player():
        time.sleep(4.0)
        keyboard.press("space")
        time.sleep(1.0)
        keyboard.press("c")
        time.sleep(1.0)
        for _ in range(PRESSES):
            sent.append(keyboard.press("b"))
            time.sleep(rng.uniform(0.15, 0.3))
        keyboard.press("Escape")
        marks["menu"] = time.monotonic()
        time.sleep(8.0)
        keyboard.press("q")

    t = threading.Thread(target=player)
    t.start()
    samples = run_sampled([zq], env)
    t.join()
    keyboard.close()
    presents = read_presents(os.path.join(folder, "presents"))
    with open(os.path.join(folder, "keys")) as f:
        arrived = [int(line) for line in f]
    reach, shown = [], []
    for s in sent:
        later = [a for a in arrived if a >= s]
        if later:
            reach.append((later[0] - s) / 1000)
        after = [p for p in presents if p[0] * 1e6 >= s]
        if after:
            shown.append(after[0][0] * 1000 + after[0][1] - s / 1000)
    m0 = marks["menu"] + 1.0
    cpu, wakes = rate_between(samples, m0, m0 + 6.0)
    return {"reach": reach, "shown": shown, "cpu": cpu, "wakes": wakes,
            "presents": len(presents)}


def pct(values, q):
    s = sorted(values)
    return s[min(len(s) - 1, int(q * len(s)))]


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    builds = {"zq": os.path.abspath(sys.argv[1]), "reference": os.path.abspath(sys.argv[2])}
    probe = os.path.abspath(sys.argv[3] if len(sys.argv) > 3
                            else "build/bench/libzq_window_probe.so")
    rounds = int(sys.argv[4]) if len(sys.argv) > 4 else 2
    os.sched_setaffinity(0, CPUS)
    rng = random.Random(1)
    results = {name: {"reach": [], "shown": [], "cpu": [], "wakes": []} for name in builds}
    for r in range(rounds):
        order = list(builds) if r % 2 == 0 else list(reversed(builds))
        for name in order:
            x, display = start_xvfb()
            try:
                with tempfile.TemporaryDirectory(prefix="zq-keys-") as folder:
                    os.chdir(folder)
                    got = play(builds[name], probe, display, folder, rng)
            finally:
                x.terminate()
                x.wait()
            for k in ("reach", "shown"):
                results[name][k] += got[k]
            results[name]["cpu"].append(got["cpu"])
            results[name]["wakes"].append(got["wakes"])
    rows = []
    for name, r in results.items():
        rows.append((name, len(r["shown"]), statistics.median(r["reach"]),
                     statistics.median(r["shown"]), pct(r["shown"], 0.9), max(r["shown"]),
                     statistics.median(r["cpu"]), statistics.median(r["wakes"])))
    print(f"{'':10}{'presses':>8}{'reach ms':>10}{'shown ms':>10}{'p90':>8}{'max':>8}"
          f"{'menu CPU':>10}{'wakes/s':>9}")
    for row in rows:
        print(f"{row[0]:10}{row[1]:>8}{row[2]:>10.2f}{row[3]:>10.2f}{row[4]:>8.2f}{row[5]:>8.2f}"
              f"{row[6]:>10.4f}{row[7]:>9.1f}")
    new, ref = rows[0], rows[1]
    print(f"zq / reference: shown median {new[3] / ref[3]:.3f}, menu CPU {new[6] / ref[6]:.3f}, "
          f"wake-ups {new[7] / ref[7]:.3f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
