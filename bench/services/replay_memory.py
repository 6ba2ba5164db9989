#!/usr/bin/env python3
"""Memory and time of long replays, played headless by one or more builds.

    bench/services/replay_memory.py [--lines N] [--runs R] [LABEL=]ZQ ...

For each build, in one run: the game alone for as long as the replay lasts
(the reference: `--until`, no replay), a replay of N lines (10 million by
default; a stick moved every millisecond) and a replay whose one `text`
line types 10 MB. Prints the median peak resident memory and wall time of
R runs (5 by default) of each, and the replays' ratios to the reference.
"""

import argparse
import os
import statistics
import subprocess
import tempfile
import time


def write_stick_replay(path, lines):
    with open(path, "w", buffering=1 << 20) as out:
        out.write("# a stick moved every millisecond\n")
        chunk = []
        for i in range(1, lines + 1):
            chunk.append(f"{i} stick A {i % 256} {i * 7 % 256}\n")
            if len(chunk) == 100_000:
                out.write("".join(chunk))
                chunk.clear()
        out.write("".join(chunk))


def write_text_replay(path, characters):
    with open(path, "w") as out:
        out.write("1000 text ")
        out.write("ABCDEFGHIJ" * (characters // 10))
        out.write("\n")


def measure(command, folder):
    """Peak resident memory (MB) and wall time (s) of one run."""
    start = time.perf_counter()
    child = subprocess.Popen(command, cwd=folder, stdin=subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(child.pid, 0)
    seconds = time.perf_counter() - start
    error = child.stderr.read().decode(errors="replace")
    child.stderr.close()
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        raise SystemExit(f"{' '.join(command)}: status {code}\n{error}")
    return usage.ru_maxrss / 1024, seconds


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--lines", type=int, default=10_000_000)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("builds", nargs="+", metavar="[LABEL=]ZQ")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as folder:
        sticks = os.path.join(folder, "sticks.replay")
        text = os.path.join(folder, "text.replay")
        write_stick_replay(sticks, args.lines)
        write_text_replay(text, 10_000_000)
        cases = [
            ("alone", ["--until", str(args.lines)]),
            (f"{args.lines} lines", ["--replay", sticks]),
            ("10 MB text", ["--replay", text]),
        ]
        print(f"{'build':<12} {'run':<18} {'MB':>8} {'s':>8} {'MB/alone':>9} {'s/alone':>8}")
        for build in args.builds:
            label, _, zq = build.rpartition("=")
            label = label or zq
            reference = None
            for name, options in cases:
                runs = [measure([os.path.abspath(zq), "--headless", *options], folder)
                        for _ in range(args.runs)]
                mb = statistics.median(r[0] for r in runs)
                seconds = statistics.median(r[1] for r in runs)
                if reference is None:
                    reference = (mb, seconds)
                print(f"{label:<12} {name:<18} {mb:8.1f} {seconds:8.3f} "
                      f"{mb / reference[0]:9.2f} {seconds / reference[1]:8.2f}")


if __name__ == "__main__":
    main()
