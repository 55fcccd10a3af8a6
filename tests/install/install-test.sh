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

# The server's systemd unit is where systemctl looks in a package (lib/systemd/system under the
# prefix) and starts the installed program: a unit needs its absolute path, so it is the one
# file that names the prefix, and it is checked before the move.
unit=lib/systemd/system/cubeharbor-server.service
[ -s "$tmp/first/$unit" ] || fail "$unit is not installed"
grep -qx "ExecStart=$tmp/first/bin/cubeharbor-server" "$tmp/first/$unit" ||
  fail "$unit does not start the installed server: $(grep ExecStart "$tmp/first/$unit")"
if [ -x /usr/bin/systemd-analyze ]; then
  verify=$(/usr/bin/systemd-analyze verify "$tmp/first/$unit" 2>&1) ||
    fail "systemd-analyze verify refuses the installed unit: $verify"
  [ -z "$verify" ] || fail "systemd-analyze verify complains about the installed unit: $verify"
fi
# A distribution's package installs into a staging folder: the unit names the final path.
DESTDIR=$tmp/stage "$cmake_cmd" --install "$build" --prefix /usr >/dev/null
grep -qx "ExecStart=/usr/bin/cubeharbor-server" "$tmp/stage/usr/$unit" ||
  fail "a staged $unit does not start /usr/bin/cubeharbor-server"
grep -rqF "$tmp/stage" "$tmp/stage/usr/$unit" && fail "a staged $unit names the staging folder"
rm -rf "$tmp/stage"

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
