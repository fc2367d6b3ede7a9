#!/usr/bin/env bash
# `cmake --install` into a scratch DESTDIR: the tree holds the programs, the
# menu entry, the icons, the metadata and the manual pages; the desktop and
# AppStream validators accept them; both pages render; and the installed
# game, started as the menu starts it from an empty home folder under a
# virtual X display, keeps its files in the user's data folder.
# Usage: bash install_tree.sh <build dir> <source dir>
set -uo pipefail
build="$1"
source_dir="$2"
source "$source_dir/tests/smoke/lib/xvfb.bash"
work="$(mktemp -d)"
cleanup() { [ -n "${game_pid:-}" ] && kill "$game_pid" 2>/dev/null; stop_xvfb; rm -rf "$work"; }
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
for tool in desktop-file-validate appstreamcli man xdotool; do
  command -v "$tool" >/dev/null || fail "$tool missing (scripts/install-deps.sh installs it)"
done

prefix=/opt/cannonix-test
dest="$work/dest"
DESTDIR="$dest" cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "cmake --install failed"; }
root="$dest$prefix"
id=org.cannonix.Cannonix

for file in bin/cannonix bin/cannonix-headless; do
  [ -x "$root/$file" ] || fail "$file is not installed as a program"
done
for file in "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml" \
            share/man/man6/cannonix.6.gz share/man/man6/cannonix-headless.6.gz \
            share/doc/cannonix/copyright share/doc/cannonix/changelog.gz; do
  [ -s "$root/$file" ] || fail "$file is missing"
done
for size in 16 32 48 64 128 256; do
  icon="$root/share/icons/hicolor/${size}x${size}/apps/$id.png"
  [ -f "$icon" ] || fail "no ${size} px icon"
  # The width and height in the PNG header, bytes 16 to 23.
  read -r w h < <(od -An -tu1 -j16 -N8 "$icon" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "the ${size} px icon is ${w} x ${h}"
done
unexpected="$(cd "$root" && find . -type f | grep -v -E '^\./(bin|share/(applications|metainfo|icons/hicolor|man/man6|doc/cannonix))/')"
[ -z "$unexpected" ] || fail "files outside the expected folders: $unexpected"

desktop="$root/share/applications/$id.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate refuses the menu entry"
# Pedantic remarks (the capitals of the id) are not failures.
appstreamcli validate --no-net "$root/share/metainfo/$id.metainfo.xml" || fail "appstreamcli refuses the metadata"
for image in $(sed -n 's|.*<image>.*/\([^/<]*\)</image>.*|\1|p' "$root/share/metainfo/$id.metainfo.xml"); do
  [ -f "$source_dir/docs/screenshots/$image" ] || fail "the metadata names a screenshot docs/ does not have: $image"
done
grep -q "^Icon=$id$" "$desktop" || fail "the menu entry does not name the icon"

# The licence: MIT in the metadata and in the copyright file (where Debian's
# format calls it Expat), with the LICENSE file's very text; the font's
# public-domain origin credited.
grep -q "<project_license>MIT</project_license>" "$root/share/metainfo/$id.metainfo.xml" ||
  fail "the metadata names no MIT licence"
copyright="$root/share/doc/cannonix/copyright"
head -n 1 "$copyright" | grep -q "copyright-format/1.0/" || fail "the copyright file is not in Debian's format"
awk '/^Files: \*$/ {f = 1} f && /^License:/ {print; exit}' "$copyright" | grep -qx "License: Expat" ||
  fail "the copyright file does not put every file under the MIT (Expat) licence"
grep -q "^Copyright: 2026 The Cannonix developers$" "$copyright" && grep -q "^Copyright (c) 2026 The Cannonix developers$" "$source_dir/LICENSE" ||
  fail "the copyright holders are not named"
awk '/^Files: src\/platform\/font_data.cpp$/ {f = 1} f && /^License:/ {print; exit}' "$copyright" | grep -qx "License: public-domain" ||
  fail "the font's public-domain origin is not credited"
diff <(awk '/^License: Expat$/ {f = 1; next} f && /^ / {sub(/^ /, ""); sub(/^\.$/, ""); print; next} {f = 0}' "$copyright") \
     <(sed -n '/^Permission/,$p' "$source_dir/LICENSE") >"$work/licence.diff" ||
  { cat "$work/licence.diff"; fail "the copyright file's licence text is not the LICENSE file's"; }

for page in cannonix cannonix-headless; do
  file="$root/share/man/man6/$page.6.gz"
  warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$file" 2>&1 >"$work/$page.txt")"
  [ -z "$warnings" ] || fail "man warns about $page.6: $warnings"
  for heading in NAME SYNOPSIS OPTIONS FILES "EXIT STATUS"; do
    grep -q "^$heading" "$work/$page.txt" || fail "$page.6 has no $heading section"
  done
done
grep -q -- "--user-data" "$work/cannonix.txt" || fail "cannonix.6 does not describe --user-data"
grep -q "GAMEPAD" "$work/cannonix.txt" || fail "cannonix.6 does not describe the gamepad"

# The menu's command lines, the entry's and its action's.
exec_lines=()
while IFS= read -r line; do exec_lines+=("$line"); done < <(sed -n 's/^Exec=//p' "$desktop")
[ "${exec_lines[0]:-}" = "$prefix/bin/cannonix --user-data" ] || fail "the menu starts '${exec_lines[0]:-}'"
[ "${exec_lines[1]:-}" = "$prefix/bin/cannonix --user-data --computer 2" ] ||
  fail "the action does not start the game against the computer: '${exec_lines[1]:-}'"

start_xvfb
# start_from_menu EXEC_LINE HOME [XDG_DATA_HOME]: the installed program
# (its path moved into DESTDIR) through the title and the configuration
# (Enter writes the settings); Esc on the names screen ends it.
start_from_menu() {
  local command
  read -r -a command <<<"$1"
  command[0]="$dest${command[0]}"
  local home="$2" data="${3:-}" started="$work/started_in"
  mkdir -p "$started"
  local environment=(HOME="$home" DISPLAY="$DISPLAY" PATH=/usr/bin:/bin SDL_AUDIODRIVER=dummy)
  [ -n "$data" ] && environment+=(XDG_DATA_HOME="$data")
  for name in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
    [ -n "${!name:-}" ] && environment+=("$name=${!name}")
  done
  (cd "$started" && exec env -i "${environment[@]}" "${command[@]}") & game_pid=$!
  local window
  wait_for_game_window "$game_pid" || fail "the installed game's window did not open"
  sleep 0.3
  xdotool windowfocus --sync "$window" 2>/dev/null
  for key in space Return Escape; do
    xdotool key "$key"
    sleep 0.4
  done
  for _ in $(seq 100); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$game_pid" 2>/dev/null && fail "the installed game did not end after Esc"
  wait "$game_pid"; local code=$?
  game_pid=""
  [ "$code" -eq 0 ] || fail "the installed game ended with code $code"
  [ -z "$(ls -A "$started")" ] || fail "files in the folder it was started from: $(ls -A "$started")"
}

home="$work/home"
mkdir "$home"
start_from_menu "${exec_lines[0]}" "$home"
folder="$home/.local/share/cannonix"
[ -f "$folder/Cannonix.CFG" ] || fail "no Cannonix.CFG in ~/.local/share/cannonix/: $(cd "$home" && find . | tr '\n' ' ')"
[ "$(stat -c %a "$folder")" = 700 ] || fail "the data folder is not private to the user"

start_from_menu "${exec_lines[1]}" "$home" "$home/elsewhere/data"
[ -f "$home/elsewhere/data/cannonix/Cannonix.CFG" ] || fail "XDG_DATA_HOME is not followed"
echo "install tree: ok (files, validators, manual pages, the menu's start into the data folder)"
