"""Each sound's onset in a capture against its time on the game clock.

The capture's samples are placed in time by the server's own account
(zq_sound_capture's TIMES file), never by counting them at a nominal rate:
a line fitted through the whole capture gives the sink's rate, and each
moment is corrected by the median departure from that line of the
server's timings within half a second of it."""

import array
import bisect
import statistics

RATE = 48000
UNIT_MS = 2048 / 1193180 * 1000


def read_capture(raw, times):
    audio = array.array("f")
    with open(raw, "rb") as f:
        audio.frombytes(f.read())
    points = []
    with open(times) as f:
        for line in f:
            n, raw_us, _ = line.split()
            points.append((int(n), float(raw_us) / 1000))
    return audio, points


class Timeline:
    """Sample index -> ms on CLOCK_MONOTONIC_RAW, from the server's timings:
    each moment from the timings within a quarter of a second of it, at
    the sink's rate (the median over spans of a second)."""

    def __init__(self, points):
        self.index = [p[0] for p in points]
        self.ms_at = [p[1] for p in points]
        span = 400
        slopes = [(b[1] - a[1]) / (b[0] - a[0]) for a, b in zip(points, points[span:])
                  if b[0] > a[0]]
        self.slope = statistics.median(slopes)
        self.by_ms = sorted(zip(self.ms_at, self.index))

    def ms(self, i):
        quarter = RATE // 4
        lo = bisect.bisect_left(self.index, i - quarter)
        hi = max(bisect.bisect_right(self.index, i + quarter), lo + 1)
        lo = min(lo, len(self.index) - 1)
        return statistics.median(self.ms_at[k] + (i - self.index[k]) * self.slope
                                 for k in range(lo, min(hi, len(self.index))))

    def at(self, ms):
        """The sample heard at `ms`."""
        k = bisect.bisect_left(self.by_ms, (ms, -1))
        k = min(max(k, 0), len(self.by_ms) - 1)
        i = self.by_ms[k][1] + (ms - self.by_ms[k][0]) / self.slope
        for _ in range(2):
            i += (ms - self.ms(int(i))) / self.slope
        return int(round(i))

    def end(self):
        return self.index[-1]

    def rate(self):
        return 1000 / self.slope


def audio_onsets(audio, quiet_samples=RATE // 1000):
    """Indexes of the first sound after at least a millisecond of silence."""
    found, quiet = [], quiet_samples
    for i, x in enumerate(audio):
        if x != 0.0:
            if quiet >= quiet_samples:
                found.append(i)
            quiet = 0
        else:
            quiet += 1
    return found


def read_sound_log(path):
    """[(ms, frequency, units)], a clear being frequency -1."""
    lines = []
    with open(path) as f:
        for line in f:
            parts = line.split()
            if len(parts) == 3:
                lines.append((float(parts[0]), int(parts[1]), int(parts[2])))
            elif len(parts) == 2 and parts[1] == "clear":
                lines.append((float(parts[0]), -1, 0))
    return lines


def audible(f):
    return 0 < f < RATE // 2


def tones(log):
    """Audible tones as heard: [(start ms, end ms, after a silence)]."""
    out = []
    prev_end, prev_audible = -1e9, False
    for k, (t, f, u) in enumerate(log):
        if f == -1:
            prev_audible = False
            continue
        end = t + u * UNIT_MS
        # The next sound or silencing cuts this one short.
        if k + 1 < len(log):
            end = min(end, log[k + 1][0]) if log[k + 1][0] >= t else end
        if audible(f):
            joined = prev_audible and abs(t - prev_end) <= 0.01
            out.append((t, end, not joined))
        prev_end, prev_audible = t + u * UNIT_MS, audible(f)
    return out


def _agreeing(game_onsets, heard, candidates):
    """The offset of those given that most sounds agree with, to 1 ms."""
    best, best_count = None, -1
    for c in candidates:
        count = 0
        for g in game_onsets:
            j = bisect.bisect_left(heard, g + c - 1)
            count += j < len(heard) and heard[j] <= g + c + 1
        if count > best_count:
            best, best_count = c, count
    return best


def match(game_onsets, heard, window_ms=15.0):
    """Pairs (game ms, heard ms) of the sounds after a silence. The offset
    between the clocks is found first as the one most onsets agree on, over
    the whole run (a tune's regular notes agree with a shift by one note
    until the tune ends); then each sound is the onset nearest to the
    median offset of the last few, and after three sounds not found the
    offset is found again from the dozen sounds that follow, as when the
    server's cycle moved it."""
    if not game_onsets or not heard:
        return []
    offset = _agreeing(game_onsets, heard, [h - g for h in heard[:10] for g in game_onsets])
    pairs, recent, misses = [], [], 0
    for n, g in enumerate(game_onsets):
        if misses >= 3:
            ahead = game_onsets[n:n + 12]
            lo = bisect.bisect_left(heard, g + offset - 200)
            hi = bisect.bisect_right(heard, g + offset + 200)
            offset = _agreeing(ahead, heard, [h - g for h in heard[lo:hi]] or [offset])
            recent, misses = [], 0
        j = bisect.bisect_left(heard, g + offset)
        near = [k for k in (j - 1, j) if 0 <= k < len(heard)]
        k = min(near, key=lambda k: abs(heard[k] - g - offset))
        if abs(heard[k] - g - offset) <= window_ms:
            pairs.append((g, heard[k]))
            recent = (recent + [heard[k] - g])[-5:]
            offset = statistics.median(recent)
            misses = 0
        else:
            misses += 1
    return pairs


def gaps_inside_tones(audio, timeline, spans, offset_at):
    """Tones with a run of two or more silent samples inside them, leaving
    a millisecond at each end: [(game ms, gap ms)]."""
    found = []
    for start, end, _ in spans:
        if end - start < 3:
            continue
        off = offset_at(start)
        if off is None:
            continue
        a = timeline.at(start + off + 1)
        b = timeline.at(end + off - 1)
        if a < 0 or b >= min(len(audio), timeline.end()):
            continue
        run = best = 0
        for x in audio[a:b]:
            run = run + 1 if x == 0.0 else 0
            best = max(best, run)
        if best >= 2:
            found.append((start, best * 1000 / RATE))
    return found


def pct(values, q):
    s = sorted(values)
    return s[min(len(s) - 1, max(0, int(round(q * (len(s) - 1)))))]
