#!/usr/bin/env bash
# Installs the build into a temporary prefix, moves the prefix elsewhere (nothing may point
# back at the build or the first prefix) and runs the installed programs from there.
set -euo pipefail
cmake_cmd=$1
build=$2
version=$3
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
metainfo=$prefix/share/metainfo/com.plumtile.cubeharbor.metainfo.xml
[ -e "$metainfo" ] || fail "the AppStream metadata is not installed"
grep -q '<launchable type="desktop-id">cubeharbor.desktop</launchable>' "$metainfo" ||
  fail "the AppStream metadata does not launch the installed desktop entry"

# Installed programs carry no debugging information (the build's copies keep it).
for p in cubeharbor cubeharbor-sim cubeharbor-prefs cubeharbor-server; do
  sections=$(readelf -S --wide "$prefix/bin/$p")
  grep -qE '\.(debug_info|symtab) ' <<<"$sections" && fail "bin/$p is not stripped"
done
game_bytes=$(stat -c %s "$prefix/bin/cubeharbor")
echo "install-test: bin/cubeharbor is $((game_bytes / 1024)) KiB stripped"

# A man page for each program, made from its --help.
if command -v help2man >/dev/null; then
  for page in man6/cubeharbor.6 man1/cubeharbor-sim.1 man1/cubeharbor-prefs.1 \
              man1/cubeharbor-server.1; do
    f=$prefix/share/man/$page
    [ -s "$f" ] || fail "share/man/$page is not installed"
    grep -q '^\.SH OPTIONS' "$f" || fail "share/man/$page lists no options"
    grep -qF -- '\-\-data\-dir' "$f" || fail "share/man/$page does not show --help's options"
    grep -qF "$(sed 's/-/\\-/g' <<<"$build")" "$f" && fail "share/man/$page names the build folder"
  done
else
  echo "install-test: help2man is not installed (scripts/install-deps installs it): no man pages checked"
fi
[ "$("$prefix/bin/cubeharbor" --version)" = "cubeharbor $version" ] || fail "cubeharbor --version"
[ "$("$prefix/bin/cubeharbor-prefs" --version)" = "cubeharbor-prefs $version" ] ||
  fail "cubeharbor-prefs --version"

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
