#!/usr/bin/python3
"""songpatches.py SONG.mid PATCHES.cfg OUTDIR PAGEDIR: the patches of the
library's patch list (tools/patches.sh) that SONG plays, copied into
OUTDIR/patches/, and OUTDIR/patches.cfg naming them where the page's file
system has OUTDIR (PAGEDIR). Prints the patch files, one a line. The melodic
programs count from 1 as in the list; the drums are notes of multipatch 129
(channel 10)."""
import os
import shutil
import sys

import mido


def main(song, cfg, outdir, pagedir):
    # The program each channel plays a note with (program 0 until it is told).
    current, programs, drums = [0] * 16, set(), set()
    for message in mido.MidiFile(song):
        if message.type == 'program_change':
            current[message.channel] = message.program
        elif message.type == 'note_on' and message.velocity > 0:
            if message.channel == 9:
                drums.add(message.note)
            else:
                programs.add(current[message.channel])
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
