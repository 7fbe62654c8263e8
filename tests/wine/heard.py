#!/usr/bin/python3
"""heard.py MIX MIXSTART GAME GAMESTART OK IDLE

What was heard in two recordings of one sound server, raw 44100 Hz stereo
S16_LE, each with the moment (Unix seconds) its recorder started: MIX the
server's output, what a player hears, and GAME the game's own digital stream,
its effects alone. OK is the moment OK was pressed on the welcome box, IDLE
the moment from which the game is left to play by itself.
Prints NAME=VALUE figures on one line, RMS levels as fractions of full scale:
  box_rms       the output while the welcome box was up (no song, no effect yet)
  effects_rms   the loudest quarter second of the game's own stream
  idle          quarter seconds, from IDLE on, in which the game's
                stream is silent in that quarter and in the quarters beside it
  song          those of them in which the output carries sound (> --heard)
  song_rms      the quietest and the median output level over the idle quarters
"""
import argparse
import array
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


def main():
    p = argparse.ArgumentParser()
    p.add_argument("mix")
    p.add_argument("mixstart", type=float)
    p.add_argument("game")
    p.add_argument("gamestart", type=float)
    p.add_argument("ok", type=float)
    p.add_argument("idle", type=float)
    p.add_argument("--heard", type=float, default=0.002)
    a = p.parse_args()
    mix, game = levels(a.mix), levels(a.game)
    # The game's quarter at the time of each of the output's.
    shift = round((a.mixstart - a.gamestart) * 4)
    box = [mix[i] for i in range(min(int((a.ok - a.mixstart) * 4), len(mix)))
           if i * 0.25 + a.mixstart >= a.gamestart]
    first = math.ceil((a.idle - a.mixstart) * 4)
    idle = []
    for i in range(max(first, 0), len(mix)):
        g = [i + shift + d for d in (-1, 0, 1)]
        if g[0] >= 0 and g[2] < len(game) and all(game[j] < SILENT for j in g):
            idle.append(mix[i])
    song = [v for v in idle if v > a.heard]
    print(f"box_rms={max(box, default=0):.5f} effects_rms={max(game, default=0):.5f} "
          f"idle={len(idle)} song={len(song)} "
          f"song_rms={min(idle, default=0):.5f}/{statistics.median(idle) if idle else 0:.5f}")


main()
