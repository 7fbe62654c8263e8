#!/usr/bin/env python3
"""songpatches.py SONG.mid PATCHES.cfg OUTDIR PAGEDIR: the patches of the
library's patch list (tools/patches.sh) that SONG plays, copied into
OUTDIR/patches/, and OUTDIR/patches.cfg naming them where the page's file
system has OUTDIR (PAGEDIR). Prints the patch files, one a line. The melodic
programs count from 1 as in the list; the drums are notes of multipatch 129
(channel 10)."""
import os
import shutil
import sys


def events(data):
    """(channel, status, first data byte) of every channel event in a MIDI file."""
    pos = 14
    while pos + 8 <= len(data):
        kind, size = data[pos:pos + 4], int.from_bytes(data[pos + 4:pos + 8], 'big')
        track, pos = data[pos + 8:pos + 8 + size], pos + 8 + size
        if kind != b'MTrk':
            continue
        i, running = 0, 0
        while i < len(track):
            while track[i] & 0x80:  # the delta time
                i += 1
            i += 1
            b = track[i]
            if b == 0xFF:
                i += 2
                n = 0
                while True:
                    n = (n << 7) | (track[i] & 0x7F)
                    i += 1
                    if not track[i - 1] & 0x80:
                        break
                i += n
                continue
            if b in (0xF0, 0xF7):
                i += 1
                n = 0
                while True:
                    n = (n << 7) | (track[i] & 0x7F)
                    i += 1
                    if not track[i - 1] & 0x80:
                        break
                i += n
                continue
            if b & 0x80:
                running = b
                i += 1
            status = running & 0xF0
            first = track[i]
            i += 1 if status in (0xC0, 0xD0) else 2
            yield running & 0x0F, status, first, track[i - 1]


def main(song, cfg, outdir, pagedir):
    with open(song, 'rb') as f:
        data = f.read()
    # The program each channel plays a note with (program 0 until it is told).
    current, programs, drums = [0] * 16, set(), set()
    for channel, status, first, second in events(data):
        if status == 0xC0:
            current[channel] = first
        elif status == 0x90 and second > 0:
            if channel == 9:
                drums.add(first)
            else:
                programs.add(current[channel])
    lines, files, indrums = [], [], False
    with open(cfg) as f:
        for line in f:
            words = line.split()
            if not words:
                continue
            if words[1:2] == ['begin_multipatch']:
                indrums = True
                if drums:
                    lines.append(line)
                continue
            if words[0] == 'end_multipatch':
                indrums = False
                if drums:
                    lines.append(line)
                continue
            n = int(words[0])
            if (indrums and n in drums) or (not indrums and n - 1 in programs):
                name = os.path.join(os.path.basename(os.path.dirname(words[1])), os.path.basename(words[1]))
                lines.append('%d %s/patches/%s\n' % (n, pagedir, name))
                files.append(words[1])
                os.makedirs(os.path.join(outdir, 'patches', os.path.dirname(name)), exist_ok=True)
                shutil.copyfile(words[1], os.path.join(outdir, 'patches', name))
    with open(os.path.join(outdir, 'patches.cfg'), 'w') as f:
        f.writelines(lines)
    print('\n'.join(files))


if __name__ == '__main__':
    main(*sys.argv[1:5])
