#!/usr/bin/env bash
# resource.sh OUTDIR: the Windows resource script compiles with the MinGW
# resource compiler and holds the icon group "A" of one 32x32, 16-colour image.
# Run from the data folder. The host's C preprocessor stands in for the MinGW
# one, which only a Windows build needs.
set -euo pipefail
out=$1
mkdir -p "$out"
windres=x86_64-w64-mingw32-windres
"$windres" --preprocessor=cpp -i gobbledot.rc -o "$out/gobbledot-res.o"
"$windres" -i "$out/gobbledot-res.o" -O rc > "$out/gobbledot-res.rc"
grep -q '^"A" 14 /\* RT_GROUP_ICON \*/' "$out/gobbledot-res.rc" ||
  { echo "no icon group \"A\" in the compiled resources" >&2; exit 1; }
# One element: width 32, height 32, 16 colours, 1 plane, 4 bits a pixel.
grep -q '"\\040\\040\\020\\000", 1, 4,' "$out/gobbledot-res.rc" ||
  { echo "the icon group's image is not 32x32 in 16 colours at 4 bits a pixel" >&2;
    grep -A4 RT_GROUP_ICON "$out/gobbledot-res.rc" >&2; exit 1; }
