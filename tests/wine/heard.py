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
import math
import os
import statistics
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "sound"))
from measure import clock  # noqa: E402  the recordings' clock, read by read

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
        # A server's output is recorded only while something plays into it, so
        # its first frame is not the moment its recorder started.
        mix_at = clock(a.mixtimes)[1]
        game_frame, game_ns = clock(a.gametimes)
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
