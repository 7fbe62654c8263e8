#!/bin/sh
# patches.sh TIMIDITY.cfg OUT: writes the library's software-synthesiser (DIGMID)
# patch list from a TiMidity configuration such as Debian's freepats one.
# DIGMID wants absolute paths, numbers melodic instruments from 1 rather than 0,
# and takes the drum kit as multipatch 129.
set -eu
awk '
/^dir[ \t]/ { dir = $2; next }
/^drumset/  { print "129 begin_multipatch"; drums = 1; next }
/^bank/     { if (drums) print "end_multipatch"; drums = 0; next }
/^[ \t]*[0-9]+[ \t]/ { print (drums ? $1 : $1 + 1), dir "/" $2 }
END         { if (drums) print "end_multipatch" }
' "$1" > "$2.tmp"
mv "$2.tmp" "$2"
