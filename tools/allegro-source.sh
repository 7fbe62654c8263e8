#!/usr/bin/env bash
# Fetches the library's source from the distribution's source package into DIR
# (once: a second call only prints the path), checks the original tarball against
# the .dsc and unpacks it. Prints the unpacked source folder.
# The Debian patch tarball may be missing from the mirror; the original tarball is
# all a rebuild needs, so that one failure is tolerated. Where apt has no source
# entry, one for the distribution's mirror is written for the fetch
# (/etc/apt/sources.list.d/gobbledot-src.sources) and removed after it.
set -euo pipefail
dir=$(mkdir -p "${1:?usage: $0 DIR}" && cd "$1" && pwd)
src=$dir/allegro-4.4.3.1
if [ -f "$src/.unpacked" ]; then echo "$src"; exit 0; fi

. "$(dirname "$0")/apt.sh"
list=/etc/apt/sources.list.d/gobbledot-src.sources
added=
# An entry this script wrote goes again once the source is fetched (or not), and
# apt forgets its index, so the machine's apt is left as it was found.
unlist() {
  [ -n "$added" ] || return 0
  "${sudo[@]}" rm -f "$list"
  aptget update -qq >&2 || true
  added=
}
trap unlist EXIT
# Two builds side by side on one machine fetch one at a time: the second would
# see the first's entry, skip writing its own and fetch before apt has read
# that entry's index, or after the first has taken it away again. The lock is
# on the folder of apt's sources, which anyone may open.
exec 9< /etc/apt/sources.list.d
flock 9
if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
  # The same mirror and suites as the binary packages, for sources.
  "${sudo[@]}" tee "$list" >/dev/null <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  added=1
  aptget update -qq >&2
fi

cd "$dir"
apt-get source -d -qq allegro4.4 >&2 2>"$dir/fetch.log" || true
unlist
exec 9<&-
dsc=$(ls allegro4.4_4.4.3.1-*.dsc 2>/dev/null | head -n1) || true
orig=allegro4.4_4.4.3.1.orig.tar.gz
[ -n "$dsc" ] && [ -f "$orig" ] || { cat "$dir/fetch.log" >&2; echo "could not fetch the library's source" >&2; exit 1; }
want=$(awk '/^Checksums-Sha256:/{s=1;next} /^[^ ]/{s=0} s && $3=="'"$orig"'"{print $1}' "$dsc")
have=$(sha256sum "$orig" | cut -d' ' -f1)
[ -n "$want" ] && [ "$want" = "$have" ] || { echo "$orig: checksum $have, $dsc says ${want:-nothing}" >&2; exit 1; }

rm -rf "$src"
tar -xzf "$orig"
touch "$src/.unpacked"
echo "$src"
