#!/usr/bin/env bash
# The Debian package as a user gets it: scripts/package.sh builds it from a
# fresh clone (lintian must find no errors), apt-get installs it with its
# dependencies and its licence fields, the installed headless game plays one
# whole set, and the package is removed again, leaving the machine as it was.
# Needs root (or sudo without a password); skipped (code 77) without, and
# when a cannonix package is installed already, which it will not touch.
# Usage: bash deb_package.sh <source dir>
set -uo pipefail
source_dir="$(cd "$1" && pwd)"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo -n true 2>/dev/null || { echo "SKIP: installing a package needs root"; exit 77; }
  sudo="sudo -n"
fi
if dpkg-query -W -f='${Status}' cannonix 2>/dev/null | grep -q "install ok installed"; then
  echo "SKIP: a cannonix package is installed on this machine already (apt-get remove cannonix)"
  exit 77
fi

game=/usr/games/cannonix-headless  # what the driver below plays
source "$source_dir/tests/harness/lib/pipe_driver.bash"
installed=false
remove_package() {
  $installed || return 0
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=120 purge -y -qq cannonix >"$work/remove.log" 2>&1 ||
    { cat "$work/remove.log"; echo "FAIL: the package could not be removed"; return 1; }
  installed=false
}
# The pipe driver's own trap cleans its folder; the package goes first.
trap 'remove_package; exec 3>&- 4<&- 2>/dev/null; [ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT

bash "$source_dir/scripts/package.sh" "$work/out" >"$work/package.log" 2>&1 ||
  { cat "$work/package.log"; fail "scripts/package.sh failed"; }
deb="$(ls "$work"/out/cannonix_*.deb 2>/dev/null)"
[ -f "$deb" ] || { cat "$work/package.log"; fail "no package was built"; }
grep '^[WIP]: ' "$work/package.log" || true  # lintian's remarks, for the log

depends="$(dpkg-deb -f "$deb" Depends)"
for library in libsdl2-2.0-0 libpng16-16; do
  grep -q "$library" <<<"$depends" || fail "the package does not depend on $library: $depends"
done
! grep -q -- '-dev' <<<"$depends" || fail "the package depends on a development package: $depends"

installed=true
DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=120 install -y -qq --no-install-recommends "$deb" \
  >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "apt-get could not install the package"; }
[ -x /usr/games/cannonix ] && [ -x "$game" ] || fail "the programs are not in /usr/games"
[ -f /usr/share/applications/org.cannonix.Cannonix.desktop ] || fail "no menu entry installed"
dpkg -L cannonix | grep -q "/man6/cannonix.6.gz$" || fail "the package does not hold the manual page"
# The licence, where Debian and the software centres look for it.
cmp -s /usr/share/doc/cannonix/copyright "$source_dir/packaging/copyright" ||
  fail "the package's copyright file is not packaging/copyright"
grep -qx "License: Expat" /usr/share/doc/cannonix/copyright || fail "the copyright file names no MIT (Expat) licence"
grep -q "<project_license>MIT</project_license>" /usr/share/metainfo/org.cannonix.Cannonix.metainfo.xml ||
  fail "the installed metadata names no MIT licence"

# One set with the installed game: every turn fires at once.
mkdir "$work/play"
start_game "$work/play" --seed 5 --max-seconds 100000
look; shows "Press any key to continue" || fail "no title screen"
send "key Space"
look; send "key Enter"
look; send "type Ann"; send "key Enter"
look; send "type Ben"; send "key Enter"
look; shows "Men Left:" || fail "no battle screen"
steps=0
while ! shows "Do you wish to play another set of 10 games?"; do
  steps=$((steps + 1))
  [ "$steps" -le 2000 ] || fail "the set does not end"
  if shows "Do you want to see the players' rankings?"; then send "key n"
  elif shows "Another round? y/n"; then send "key y"
  elif shows "Press any key"; then send "key Space"
  else send "key Enter"
  fi
  look
done
send "key n"
end_game
[ "$code" -eq 0 ] || fail "the installed game ended with $code"
[ "$(stat -c %s "$work/play/Cannonix.Dat")" -eq 36 ] || fail "the set did not leave two players' records"

remove_package || exit 1
[ ! -e /usr/games/cannonix ] || fail "the program is still there after removing the package"
echo "Debian package: ok (built, lintian without errors, installed, one set played, removed)"
