#!/usr/bin/python3
"""songpatches.py SONG.mid PATCHES.cfg OUTDIR PAGEDIR SONGDATA: the patches of
the library's patch list (tools/patches.sh) that SONG plays, each with only
the samples the library picks for the notes SONG plays on it, packed into
SONGDATA, and OUTDIR/patches.cfg naming them in PAGEDIR/patches/ (PAGEDIR: the
page's file system's name for OUTDIR). Prints the patch files, one a line.
The melodic programs count from 1 as in the list; the drums are notes of
multipatch 129 (channel 10).
  SONGDATA is what the page fetches behind the game (web/allegro/drivers.js):
its index's length (4 bytes, little-endian), the index (JSON: each file's name
in the page's file system and its length), then the files one after another."""
import json
import os
import struct
import sys

import mido

# The synthesiser's pitches (digmid_init): A10 at 14080 Hz in thousandths,
# each semitone below divided down in doubles and cut to a whole number.
FTBL = [0] * 130
FTBL[129] = 14080000
_f = 14080000.0
for _i in range(128, -1, -1):
    _f /= pow(2.0, 1.0 / 12.0)
    FTBL[_i] = int(_f)

HEADER = 239   # the patch's header up to its first sample (load_patch)
SAMPLE = 96    # a sample's header


def picked(ranges, note):
    """The samples the synthesiser plays for a note (digmid_key_on): with one
    sample, that one; else the first five whose range holds the note's
    pitch, or, with none, the nearest range's first."""
    if len(ranges) == 1:
        return {0}
    freq, hits, best, bestdiff = FTBL[note], [], -1, None
    for i, (low, high) in enumerate(ranges):
        if low <= freq <= high:
            hits.append(i)
            if len(hits) > 4:
                break
        else:
            diff = min(abs(freq - low), abs(freq - high))
            if bestdiff is None or diff < bestdiff:
                best, bestdiff = i, diff
    return set(hits) if hits else {best}


def trim(data, notes):
    """The patch with only the samples picked for the notes."""
    count = data[198]
    at, samples = HEADER, []
    for _ in range(count):
        size, = struct.unpack_from('<i', data, at + 8)
        low, high = struct.unpack_from('<ii', data, at + 22)
        samples.append((data[at:at + SAMPLE + size], (low, high)))
        at += SAMPLE + size
    keep = set()
    for note in notes:
        keep |= picked([r for _, r in samples], note)
    head = bytearray(data[:HEADER])
    head[198] = len(keep)
    struct.pack_into('<H', head, 85, len(keep))
    return bytes(head) + b''.join(samples[i][0] for i in sorted(keep))


def main(song, cfg, outdir, pagedir, songdata):
    # The notes each program plays (program 0 until a channel is told one);
    # the drums are played at the synthesiser's note 60 (midi_note_on).
    current, programs, drums = [0] * 16, {}, set()
    for message in mido.MidiFile(song):
        if message.type == 'program_change':
            current[message.channel] = message.program
        elif message.type == 'note_on' and message.velocity > 0:
            if message.channel == 9:
                drums.add(message.note)
            else:
                programs.setdefault(current[message.channel], set()).add(message.note)
    lines, files, packed, indrums = [], [], [], False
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
            notes = {60} if indrums and n in drums else programs.get(n - 1) if not indrums else None
            if notes:
                name = '%s/patches/%s/%s' % (pagedir, os.path.basename(os.path.dirname(words[1])),
                                             os.path.basename(words[1]))
                lines.append('%d %s\n' % (n, name))
                files.append(words[1])
                with open(words[1], 'rb') as src:
                    packed.append((name, trim(src.read(), notes)))
    with open(os.path.join(outdir, 'patches.cfg'), 'w') as f:
        f.writelines(lines)
    index = json.dumps([[name, len(data)] for name, data in packed]).encode()
    with open(songdata, 'wb') as f:
        f.write(struct.pack('<I', len(index)) + index + b''.join(data for _, data in packed))
    print('\n'.join(files))


if __name__ == '__main__':
    main(*sys.argv[1:6])
