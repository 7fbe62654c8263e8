#!/usr/bin/python3
"""measure.py RAW TIMES [--effects LOG] [--resumed LOG] [--gap MS]

What a player heard in a recording of the sound server's output: RAW is raw
44100 Hz stereo S16_LE, TIMES the arrival time of each read (stamp.cpp). Prints
NAME=VALUE figures on one line:
  seconds       length of the recording, from the game's first sound
  longest_ms    the longest silent run (both channels within +-SILENT)
  gaps          silent runs longer than --gap (default 30 ms)
  clipped       samples at full scale (+32767 or -32768)
  quietest_db   RMS level of the quietest whole second, in dBFS
  effects       with --effects (the times of the game's play_sample calls,
                soundlog.cpp): calls made in silence / of those, the ones whose
                sound began within 500 ms;
  latency_ms    median time from such a call to its sound at the server;
  resumed_ms    with --resumed (times at which the game was continued after a
                stop): the longest time from a continue to its sound again.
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


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("raw")
    ap.add_argument("times")
    ap.add_argument("--effects")
    ap.add_argument("--resumed")
    ap.add_argument("--gap", type=float, default=30.0)
    a = ap.parse_args()

    data = array.array("h")
    with open(a.raw, "rb") as f:
        data.frombytes(f.read())
    if sys.byteorder != "little":
        data.byteswap()
    frames = len(data) // 2
    # The recording's clock: a read that arrived at time T holding F frames so
    # far puts frame F at T less the recorder's delay. The delay is taken as the
    # least one seen within two seconds of the moment asked about, since a
    # recorder can only be late and may lose frames under load.
    reads = []
    with open(a.times) as f:
        for line in f:
            total, ns = (int(v) for v in line.split())
            reads.append((ns, ns - total // 4 * 1e9 / RATE))
    if not reads or frames == 0:
        print("seconds=0 nothing recorded")
        return
    arrivals = [r[0] for r in reads]

    def frame_at(ns):
        lo = min(bisect.bisect_left(arrivals, ns - 2e9), len(reads) - 1)
        hi = max(lo + 1, bisect.bisect_right(arrivals, ns + 2e9))
        t0 = min(r[1] for r in reads[lo:hi])
        return int(round((ns - t0) * RATE / 1e9))

    loud = bytearray(frames)
    for i in range(frames):
        l, r = data[2 * i], data[2 * i + 1]
        loud[i] = not (-SILENT <= l <= SILENT and -SILENT <= r <= SILENT)
    try:
        first = loud.index(1)
        last = frames - 1 - loud[::-1].index(1)
    except ValueError:
        print("seconds=0 silence only")
        return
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
    ms = lambda n: n * 1000.0 / RATE
    clipped = sum(1 for s in data if s >= 32767 or s <= -32768)
    quietest = 0.0
    for s in range(first, last - RATE + 2, RATE):
        chunk = data[2 * s: 2 * (s + RATE)]
        rms = math.sqrt(sum(v * v for v in chunk) / len(chunk)) / 32768.0
        quietest = min(quietest, 20 * math.log10(rms) if rms > 0 else -200.0)
    out = ["seconds=%.2f" % ((last - first) / RATE),
           "longest_ms=%.1f" % max((ms(n) for _, n in runs), default=0.0),
           "gaps=%d" % sum(1 for _, n in runs if ms(n) > a.gap),
           "clipped=%d" % clipped, "quietest_db=%.1f" % quietest]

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
    if a.resumed:
        worst = 0.0
        for line in open(a.resumed):
            k = max(0, frame_at(int(line)))
            if k < frames and not loud[k]:
                try:
                    worst = max(worst, ms(loud.index(1, k) - k))
                except ValueError:
                    worst = max(worst, ms(frames - k))
        out.append("resumed_ms=%.1f" % worst)
    print(" ".join(out))


if __name__ == "__main__":
    main()
