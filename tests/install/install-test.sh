#!/usr/bin/env bash
# Installs the build into a temporary prefix, moves the prefix elsewhere (nothing may point
# back at the build or the first prefix) and runs the installed programs from there.
set -euo pipefail
cmake_cmd=$1
build=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "install-test: $*" >&2; exit 1; }

"$cmake_cmd" --install "$build" --prefix "$tmp/first" >/dev/null
mv "$tmp/first" "$tmp/moved"
prefix=$tmp/moved

for f in bin/cubeharbor bin/cubeharbor-sim bin/cubeharbor-prefs bin/cubeharbor-server \
         share/cubeharbor/LocationData.json share/cubeharbor/ShopData.json \
         share/applications/cubeharbor.desktop share/icons/hicolor/scalable/apps/cubeharbor.svg; do
  [ -e "$prefix/$f" ] || fail "$f is not installed"
done
grep -q '^Exec=cubeharbor$' "$prefix/share/applications/cubeharbor.desktop" || fail "desktop entry has no Exec"
grep -q '^Icon=cubeharbor$' "$prefix/share/applications/cubeharbor.desktop" || fail "desktop entry has no Icon"
grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/cubeharbor.svg" || fail "icon is not an SVG"

# The server names the installed configuration document as its default.
help=$("$prefix/bin/cubeharbor-server" --help)
grep -qF "$prefix/share/cubeharbor/LocationData.json" <<<"$help" ||
  fail "cubeharbor-server --help does not name the installed document: $help"
grep -qF "$build" <<<"$help" && fail "cubeharbor-server --help names the build folder"

# The game reads the installed packaged configuration and plays a board on it; run from an
# unrelated working folder so nothing is found by chance.
printf 'start 5\nboard\n' >"$tmp/script.txt"
out=$(cd "$tmp" && "$prefix/bin/cubeharbor" --headless --data-dir "$tmp/data" --script "$tmp/script.txt")
grep -q '"nowMax":5' <<<"$out" || fail "the installed game did not start a board: $out"
echo "install-test: installed, moved and ran from $prefix"
