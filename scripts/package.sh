#!/usr/bin/env bash
# Builds the Debian package from a fresh clone of what is committed here, so
# that nothing lying around in the working tree ends up in it, and checks it
# with lintian (errors fail; warnings are shown).
#   bash scripts/package.sh [OUTPUT_DIR]     (default: out/)
# The package is left as OUTPUT_DIR/cannonix_VERSION_ARCH.deb.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$(mkdir -p "${1:-$root/out}" && cd "${1:-$root/out}" && pwd)"
bash "$root/scripts/install-deps.sh"
umask 022  # the package's files as Debian expects them, whatever the caller's mask

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
git clone --quiet --no-local --no-hardlinks "$root" "$scratch/source"

# Debian's hardening flags (fortified functions, read-only relocations,
# immediate binding, position-independent executables).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
export CXXFLAGS LDFLAGS
# Debian keeps games in /usr/games.
cmake -S "$scratch/source" -B "$scratch/build" -DCMAKE_BUILD_TYPE=Release -DCANNONIX_TESTS=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games >/dev/null
cmake --build "$scratch/build" -j"$(nproc)" >"$scratch/build.log" 2>&1 || { cat "$scratch/build.log"; exit 1; }
(cd "$scratch/build" && cpack -G DEB >"$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log"; exit 1; }
deb="$(ls "$scratch/build"/cannonix_*.deb)"
cp "$deb" "$out/"
deb="$out/$(basename "$deb")"

# Every tag is shown, down to the pedantic ones; the README's packaging
# section explains those that remain.
report="$(lintian --info --display-info --pedantic "$deb" 2>&1 | grep -v 'running with root privileges' || true)"
[ -z "$report" ] || echo "$report"
if grep -q '^E: ' <<<"$report"; then
  echo "package.sh: lintian found errors in $deb"
  exit 1
fi
echo "$deb"
