#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian machine, once, and
# the packages named on the command line besides (scripts/fuzz.sh adds clang).
set -euo pipefail

packages=(g++ cmake make pkg-config libsdl2-dev libpng-dev libgtest-dev libgmock-dev python3 xvfb xauth xdotool openbox
          clang-format git dpkg-dev lintian desktop-file-utils appstream man-db python3-pil
          libmosquitto-dev libsodium-dev mosquitto mosquitto-clients "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq "${missing[@]}" >/dev/null
