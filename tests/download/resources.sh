#!/usr/bin/env bash
# resources.sh GAMEDIR: the Windows downloads tools/windows.sh left in GAMEDIR
# say what they are. The program and the installer carry the version, maker,
# copyright and licence Windows shows in Properties; the program carries a
# manifest (no DPI awareness, so that Windows stretches the window to the
# player's scale; Windows 7 to 11; no administrator's rights asked); the ZIP holds the licence beside the program, with Windows'
# line ends. (The installer's licence page and the files it installs are
# checked under Wine, in tests/wine/download.sh.)
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
game=$(cd "${1:?usage: resources.sh GAMEDIR}" && pwd)
tmp=$(mktemp -d "${TMPDIR:-/tmp}/resources.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
. "$top/tests/harness/lib.sh"
has() { grep -qF -- "$2" "$1"; }

# The program as the ZIP gives it (stripped).
cmake -E chdir "$tmp" cmake -E tar xf "$(ls "$game"/gobbledot-*-win64.zip)"
exe=$(ls "$tmp"/gobbledot-*-win64/gobbledot.exe)
installer=$(ls "$game"/gobbledot-*-win64.exe)
for f in "$exe" "$installer"; do
  n=$(basename "$f")
  x86_64-w64-mingw32-windres -J coff -i "$f" -O rc > "$tmp/$n.rc" 2>&1
  sed -n '/VERSIONINFO/,/^END/p' "$tmp/$n.rc" | sed 's/^/  /'
  for line in ' FILEVERSION 1, 0, 0, 0' ' PRODUCTVERSION 1, 0, 0, 0' \
    'VALUE "ProductName", "Gobbledot"' 'VALUE "ProductVersion", "1.0"' 'VALUE "FileVersion", "1.0"' \
    'VALUE "CompanyName", "Gobbledot developers"' \
    'VALUE "LegalCopyright", "Copyright 2026 the Gobbledot developers"' \
    'VALUE "License", "MIT licence (SPDX MIT), in LICENSE.txt"' 'VALUE "FileDescription", "Gobbledot'; do
    check "$n: $line" has "$tmp/$n.rc" "$line"
  done
done

wrestool -l "$exe" | sed 's/^/  /'
check "gobbledot.exe has one manifest" [ "$(wrestool -l --type=24 "$exe" | wc -l)" = 1 ]
wrestool -x --raw --type=24 "$exe" > "$tmp/manifest.xml"
xpath() { xmllint --xpath "$1" "$tmp/manifest.xml" 2>/dev/null; }
check "the manifest is well-formed XML" xmllint --noout "$tmp/manifest.xml"
check "the manifest asks for no administrator's rights (asInvoker)" \
  [ "$(xpath 'string(//*[local-name()="requestedExecutionLevel"]/@level)')" = asInvoker ]
# A program that declares itself DPI aware is never stretched: the window
# would show at 2/3 of its size at a scale of 150%.
check "the manifest declares no DPI awareness" \
  [ -z "$(xpath '//*[local-name()="dpiAware" or local-name()="dpiAwareness"]')" ]
# Windows 7, 8, 8.1 and 10 (which 11 shares).
for id in 35138b9a-5d96-4fbd-8e2d-a2440225f93a 4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38 \
  1f676c76-80e1-4239-95bb-83d0f6d0da78 8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a; do
  check "the manifest names the Windows of {$id}" \
    [ -n "$(xpath "//*[local-name()=\"supportedOS\"][@Id=\"{$id}\"]")" ]
done
x86_64-w64-mingw32-objdump -p "$exe" > "$tmp/pe"
sed -n '/^Time\/Date/p;/^Magic/p;/^CheckSum/p;/^Subsystem/p;/^DllCharacteristics/,/^SizeOfStack/p' "$tmp/pe" |
  sed '$d' | sed 's/^/  /'
check "gobbledot.exe is a 64-bit Windows GUI program" \
  grep -q '^Subsystem.*(Windows GUI)' "$tmp/pe"

licence=$(ls "$tmp"/gobbledot-*-win64/LICENSE.txt 2>/dev/null)
check "the ZIP holds LICENSE.txt beside the program" [ -n "$licence" ]
check "LICENSE.txt is LICENSE with Windows' line ends" \
  cmp -s "${licence:-/dev/null}" <(sed 's/$/\r/' "$top/LICENSE")
finish
