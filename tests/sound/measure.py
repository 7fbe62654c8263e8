#!/usr/bin/python3
"""measure.py RAW TIMES [--effects LOG] [--resumed LOG] [--gap MS] [--writes LOG]
                [--reference RAW TIMES [--reference-writes LOG]]

What a player heard in a recording of the sound server's output: RAW is raw
44100 Hz stereo S16_LE, TIMES the arrival time of each read (stamp.cpp). Prints
NAME=VALUE figures on one line:
  seconds       length of the recording, from the game's first sound
  longest_ms    the longest silent run (both channels within +-SILENT)
  gaps          silent runs longer than --gap (default 30 ms); with
                --reference (a steady tone played by another client of the same
                server and recorded the same way), only those the reference
                does not share: a silence in both at once is the machine's, as
                every client was held up together;
  shared        with --reference: the silent runs longer than --gap that the
                reference shares;
  lost_ms       the length of all silent runs longer than --gap added up: what
                the player lost of the song;
  ref_lost_ms   with --reference: the reference's dropouts (10 ms or more)
                while the game's recording ran, added up: what any client of
                the server lost then, which the game is not to blame for;
  ref_gaps, ref_longest_ms
                with --reference: the reference's own silent runs longer than
                --gap, and its longest;
  clipped       samples at full scale (+32767 or -32768)
  quietest_db   RMS level of the quietest whole second, in dBFS
  effects       with --effects (the times of the game's play_sample calls,
                soundlog.cpp): calls made in silence / of those, the ones whose
                sound began within 500 ms;
  latency_ms    median time from such a call to its sound at the server;
  latency_p90_ms  the 90th percentile of the same;
  back_ms       with --since NS (a time the server started): the time from it
                to the first sound; ref_back_ms the same of the reference;
  resumed_ms    with --resumed (times at which the game was continued after a
                stop): the longest time from a continue to its sound again;
  resumed_own_ms
                with --resumed and --reference: the same less what the
                reference lost from that continue until the game's sound came
                back, the longest such;
  end_step      the largest step from one sample to the next in the last
                millisecond of sound, into the silence after it: a sound cut
                off mid-wave ends in a step of the wave's height (a click), one
                faded out in a step near zero;
  write_gap_ms  with --writes (the game's writes of sound, soundlog.cpp): the
                longest time between two of them while it was heard;
  ref_latency_ms, ref_latency_range_ms
                with --reference-writes (the reference client's writes): the
                median and range of the time from the write of each second's
                loud half of the tone (server.sh) to its sound at the server,
                the plain client's own delay, which its buffer sets.
Runs before the first sound and after the last one are not counted. The time of
a frame comes from the arrival times of the reads around it.
"""
import argparse
import array
import bisect
import math
import statistics
import sys

RATE = 44100
SILENT = 4


def clock(times):
    """frame_at(ns) and ns_at(frame) of a recording from TIMES (None when it
    holds no read). A read that arrived at time T holding F frames so far puts
    frame F at T less the recorder's delay. The delay is taken as the least one
    seen within two seconds of the moment asked about, since a recorder can
    only be late and may lose frames under load."""
    reads = []
    with open(times) as f:
        for line in f:
            total, ns = (int(v) for v in line.split())
            reads.append((ns, ns - total // 4 * 1e9 / RATE))
    if not reads:
        return None
    arrivals = [r[0] for r in reads]

    def origin(ns):
        lo = min(bisect.bisect_left(arrivals, ns - 2e9), len(reads) - 1)
        hi = max(lo + 1, bisect.bisect_right(arrivals, ns + 2e9))
        return min(r[1] for r in reads[lo:hi])

    def frame_at(ns):
        return int(round((ns - origin(ns)) * RATE / 1e9))

    def ns_at(frame):
        guess = reads[0][1] + frame * 1e9 / RATE
        return origin(guess) + frame * 1e9 / RATE

    return frame_at, ns_at


def recording(raw, times):
    """A recording and its clock: the samples, the frame count, frame_at(ns) and
    ns_at(frame), the loud frames, the first and last loud frame (None when
    silent) and the silent runs between them as (start frame, length)."""
    data = array.array("h")
    with open(raw, "rb") as f:
        data.frombytes(f.read())
    if sys.byteorder != "little":
        data.byteswap()
    frames = len(data) // 2
    if frames == 0:
        return None
    at = clock(times)
    if at is None:
        return None
    frame_at, ns_at = at

    loud = bytearray(frames)
    for i in range(frames):
        l, r = data[2 * i], data[2 * i + 1]
        loud[i] = not (-SILENT <= l <= SILENT and -SILENT <= r <= SILENT)
    try:
        first = loud.index(1)
        last = frames - 1 - loud[::-1].index(1)
    except ValueError:
        return data, frames, frame_at, ns_at, loud, None, None, []
    runs = []  # (start frame, length) of silence between first and last sound
    i = first
    while i <= last:
        if loud[i]:
            i += 1
            continue
        j = i
        while j <= last and not loud[j]:
            j += 1
        runs.append((i, j - i))
        i = j
    return data, frames, frame_at, ns_at, loud, first, last, runs


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("raw")
    ap.add_argument("times")
    ap.add_argument("--effects")
    ap.add_argument("--resumed")
    ap.add_argument("--gap", type=float, default=30.0)
    ap.add_argument("--reference", nargs=2, metavar=("RAW", "TIMES"))
    ap.add_argument("--writes")
    ap.add_argument("--reference-writes")
    ap.add_argument("--since", type=int)
    a = ap.parse_args()

    rec = recording(a.raw, a.times)
    if rec is None:
        print("seconds=0 nothing recorded")
        return
    data, frames, frame_at, ns_at, loud, first, last, runs = rec
    if first is None:
        print("seconds=0 silence only")
        return
    ms = lambda n: n * 1000.0 / RATE
    long_runs = [(i, n) for i, n in runs if ms(n) > a.gap]
    lost = sum(ms(n) for _, n in long_runs)
    shared = 0
    # The two recordings' clocks may each be off by a recorder's delay.
    slack = 25e6
    ref_silent = []
    # What the reference lost between two times (ns), its dropouts clipped to them.
    ref_lost = lambda t0, t1: sum(max(0.0, min(r1, t1) - max(r0, t0)) for r0, r1 in ref_silent) / 1e6
    if a.reference:
        ref = recording(*a.reference)
        if ref is None or ref[5] is None:
            print("seconds=0 the reference recorded nothing")
            return
        # The tone never rests: a silence of 10 ms or more in it is a dropout.
        ref_silent = [(ref[3](i), ref[3](i + n)) for i, n in ref[7] if ms(n) >= 10]

        def sharedrun(i, n):
            s0, s1 = ns_at(i), ns_at(i + n)
            return any(r0 < s1 + slack and s0 < r1 + slack for r0, r1 in ref_silent)
        own = [(i, n) for i, n in long_runs if not sharedrun(i, n)]
        shared = len(long_runs) - len(own)
        long_runs = own
    clipped = sum(1 for s in data if s >= 32767 or s <= -32768)
    quietest = 0.0
    for s in range(first, last - RATE + 2, RATE):
        chunk = data[2 * s: 2 * (s + RATE)]
        rms = math.sqrt(sum(v * v for v in chunk) / len(chunk)) / 32768.0
        quietest = min(quietest, 20 * math.log10(rms) if rms > 0 else -200.0)
    out = ["seconds=%.2f" % ((last - first) / RATE),
           "longest_ms=%.1f" % max((ms(n) for _, n in runs), default=0.0),
           "gaps=%d" % len(long_runs), "lost_ms=%.1f" % lost,
           "clipped=%d" % clipped, "quietest_db=%.1f" % quietest]
    if a.reference:
        # The reference's own dropouts: what any client of the server suffered.
        ref_long = [ms(n) for _, n in ref[7] if ms(n) > a.gap]
        out += ["shared=%d" % shared, "ref_lost_ms=%.1f" % ref_lost(ns_at(first), ns_at(last)),
                "ref_gaps=%d" % len(ref_long),
                "ref_longest_ms=%.1f" % max((ms(n) for _, n in ref[7]), default=0.0)]
    if a.effects:
        calls = [int(v) for v in open(a.effects).read().split()]
        waits = []
        quiet_calls = 0
        for ns in calls:
            k = frame_at(ns)
            if k < 0 or k >= frames or loud[k]:
                continue  # another sound still playing, or outside the recording
            quiet_calls += 1
            end = min(frames, k + RATE // 2)
            try:
                onset = loud.index(1, k, end)
            except ValueError:
                continue
            waits.append(ms(onset - k))
        out.append("effects=%d/%d" % (len(waits), quiet_calls))
        out.append("latency_ms=%s" % ("%.1f" % statistics.median(waits) if waits else "none"))
        out.append("latency_range_ms=%s" % ("%.1f-%.1f" % (min(waits), max(waits)) if waits else "none"))
        p90 = sorted(waits)[min(len(waits) - 1, int(0.9 * len(waits)))] if waits else None
        out.append("latency_p90_ms=%s" % ("%.1f" % p90 if waits else "none"))
    # The last millisecond of sound and the step into the silence after it.
    tail = [data[2 * i + c] for i in range(max(first, last - RATE // 1000), min(frames, last + 2))
            for c in (0, 1)]
    out.append("end_step=%d" % max((abs(tail[j + 2] - tail[j]) for j in range(len(tail) - 2)), default=0))
    if a.writes:
        # From the first sound to the last: not the start-up's.
        times = [t for t in (int(line.split()[0]) for line in open(a.writes) if line.strip())
                 if ns_at(first) <= t <= ns_at(last)]
        out.append("write_gap_ms=%.1f" % (max((b - t for t, b in zip(times, times[1:])), default=0) / 1e6))
    if a.reference and a.reference_writes:
        # Frame k of the tone file was handed over by the write that took it.
        writes = [tuple(int(v) for v in line.split()) for line in open(a.reference_writes) if line.strip()]
        ends, handed, total = [], [], 0
        for ns, n in writes:
            total += n
            ends.append(total)
            handed.append(ns)
        rdata, rframes, rframe_at = ref[0], ref[1], ref[2]
        loud_at = lambda i: max(abs(rdata[2 * i]), abs(rdata[2 * i + 1])) > 0.1875 * 32768
        delays = []
        for k in range(RATE, total, RATE):
            w = bisect.bisect_right(ends, k)
            if w >= len(handed):
                break
            # The loud half begins where the tone first rises above halfway
            # between its two heights after a soft stretch of 10 ms.
            # From 20 ms before the write: a client the server pulls from
            # hands a buffer over just before it is heard, closer than the
            # two recorders' clocks agree.
            i = max(0, rframe_at(handed[w]) - RATE // 50)
            end = min(rframes, i + RATE // 2)
            soft = 0
            while i < end:
                if loud_at(i):
                    if soft >= RATE // 100:
                        delays.append(ms(i) - ms(max(0, rframe_at(handed[w]))))
                        break
                    soft = 0
                else:
                    soft += 1
                i += 1
        out.append("ref_latency_ms=%s" % ("%.1f" % statistics.median(delays) if delays else "none"))
        out.append("ref_latency_range_ms=%s" % ("%.1f-%.1f" % (min(delays), max(delays)) if delays else "none"))
    if a.since is not None:
        out.append("back_ms=%.1f" % ((ns_at(first) - a.since) / 1e6))
        if a.reference:
            out.append("ref_back_ms=%.1f" % ((ref[3](ref[5]) - a.since) / 1e6))
    if a.resumed:
        worst = own = 0.0
        for line in open(a.resumed):
            k = max(0, frame_at(int(line)))
            if k < frames and not loud[k]:
                try:
                    wait = ms(loud.index(1, k) - k)
                except ValueError:
                    wait = ms(frames - k)
                worst = max(worst, wait)
                t = ns_at(k)
                own = max(own, wait - ref_lost(t - slack, t + wait * 1e6 + slack))
        out.append("resumed_ms=%.1f" % worst)
        if a.reference:
            out.append("resumed_own_ms=%.1f" % own)
    print(" ".join(out))


if __name__ == "__main__":
    main()
