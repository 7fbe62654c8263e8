#!/usr/bin/python3
"""heard.py MIX MIXTIMES GAME GAMETIMES OK IDLE

What was heard in two recordings of one sound server, raw 44100 Hz stereo
S16_LE, each with the arrival time of each read (tests/sound/stamp.cpp): MIX
the server's output, what a player hears, and GAME the game's own digital
stream, its effects alone. OK is the moment (monotonic ns) OK was pressed on
the welcome box, IDLE the one from which the game is left to play by itself.
Prints NAME=VALUE figures on one line, RMS levels as fractions of full scale:
  box_rms       the output while the welcome box was up (no song, no effect yet)
  effects_rms   the loudest quarter second of the game's own stream
  idle          quarter seconds, from IDLE on, in which the game's
                stream is silent in that quarter and in the quarters beside it
  song          those of them in which the output carries sound (> --heard)
  song_rms      the quietest and the median output level over the idle quarters
  quiet         when the idle quarters without sound began, in seconds after
                IDLE (the first eight), or -
"""
import argparse
import array
import bisect
import math
import statistics

RATE = 44100
WINDOW = RATE // 4
SILENT = 0.0005


def levels(path):
    samples = array.array("h")
    with open(path, "rb") as f:
        data = f.read()
    samples.frombytes(data[: len(data) // 4 * 4])
    step = WINDOW * 2
    return [math.sqrt(sum(s * s for s in samples[i:i + step]) / step) / 32768
            for i in range(0, len(samples) - step + 1, step)]


def clock(times):
    """ns_at(frame) and frame_at(ns) of a recording. A read that arrived at T
    holding F frames so far puts frame F at T less the recorder's delay, taken
    as the least one seen within two seconds: a recorder can only be late. A
    server's output is recorded only while something plays into it, so the
    first frame is not the moment the recorder started."""
    reads = []
    with open(times) as f:
        for line in f:
            total, ns = (int(v) for v in line.split())
            reads.append((ns, ns - total // 4 * 1e9 / RATE))
    arrivals = [r[0] for r in reads]

    def origin(ns):
        lo = min(bisect.bisect_left(arrivals, ns - 2e9), len(reads) - 1)
        hi = max(lo + 1, bisect.bisect_right(arrivals, ns + 2e9))
        return min(r[1] for r in reads[lo:hi])

    def ns_at(frame):
        guess = reads[0][1] + frame * 1e9 / RATE
        return origin(guess) + frame * 1e9 / RATE

    def frame_at(ns):
        return int(round((ns - origin(ns)) * RATE / 1e9))

    return ns_at, frame_at


def main():
    p = argparse.ArgumentParser()
    p.add_argument("mix")
    p.add_argument("mixtimes")
    p.add_argument("game")
    p.add_argument("gametimes")
    p.add_argument("ok", type=int)
    p.add_argument("idle", type=int)
    p.add_argument("--heard", type=float, default=0.002)
    a = p.parse_args()
    mix, game = levels(a.mix), levels(a.game)
    box, idle, quiet = [], [], []
    if mix and game:
        mix_at = clock(a.mixtimes)[0]
        game_ns, game_frame = clock(a.gametimes)
        since = game_ns(0)
        for i, level in enumerate(mix):
            t = mix_at(i * WINDOW)
            if since <= t < a.ok:
                box.append(level)
            # The game's quarter at that moment, and the ones beside it.
            j = game_frame(t) // WINDOW
            if t >= a.idle and j >= 1 and j + 1 < len(game) and max(game[j - 1:j + 2]) < SILENT:
                idle.append(level)
                if level <= a.heard:
                    quiet.append(f"{(t - a.idle) / 1e9:.2f}")
    song = [v for v in idle if v > a.heard]
    print(f"box_rms={max(box, default=0):.5f} effects_rms={max(game, default=0):.5f} "
          f"idle={len(idle)} song={len(song)} "
          f"song_rms={min(idle, default=0):.5f}/{statistics.median(idle) if idle else 0:.5f} "
          f"quiet={','.join(quiet[:8]) or '-'}")


main()
