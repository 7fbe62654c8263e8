#!/usr/bin/python3
# drawn.py DRAWN TABLE MADE: each bitmap of the table the game plays, as the
# game loads and draws it (the program DRAWN), against Pillow's reading of
# the same file in MADE. A bitmap of a palette keeps its indices, the
# palette's own colours unused, and colour 0 among them, the transparent one.
# A true-colour bitmap is matched to the library's palette, and keeps no
# colour 0: its black, had it been one, is drawn.
import io
import subprocess
import sys

from PIL import Image

drawn, table, made = sys.argv[1:]
failed = 0
for line in open(table):
    if line.startswith("#") or not line.strip():
        continue
    file, _, expect = line.split("|")[:3]
    if not file.endswith(".bmp") or expect != "played":
        continue
    path = f"{made}/{file}"
    run = subprocess.run([drawn, path], capture_output=True)
    if run.returncode != 0:
        print(f"FAIL ({file}): status {run.returncode}: {run.stderr.decode().strip()}")
        failed = 1
        continue
    got = Image.open(io.BytesIO(run.stdout))
    want = Image.open(path)
    if got.size != want.size:
        print(f"FAIL ({file}): {got.size} pixels drawn, Pillow reads {want.size}")
        failed = 1
        continue
    pixels = list(got.getdata())
    if want.mode in ("P", "1", "L"):
        # Pillow reads a 1-bit bitmap's pixels as 0 and 255.
        theirs = [p and 1 for p in want.getdata()] if want.mode == "1" else list(want.getdata())
        wrong = [i for i, (a, b) in enumerate(zip(pixels, theirs)) if a != b]
        if wrong:
            x, y = wrong[0] % got.width, wrong[0] // got.width
            print(f"FAIL ({file}): {len(wrong)} pixels differ from Pillow's, the first at {x},{y}: {pixels[wrong[0]]}, not {theirs[wrong[0]]}")
            failed = 1
            continue
        print(f"{file}: {len(pixels)} pixels as Pillow reads them, {theirs.count(0)} of colour 0")
    else:
        black = sum(1 for p in want.convert("RGB").getdata() if p == (0, 0, 0))
        if not black or 0 in pixels:
            print(f"FAIL ({file}): {black} black pixels, {pixels.count(0)} of colour 0 after the load")
            failed = 1
            continue
        print(f"{file}: {black} black pixels, none of colour 0")
sys.exit(failed)
