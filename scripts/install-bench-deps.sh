#!/usr/bin/env bash
# Installs what the measuring kit in bench/ needs on a Debian machine, once:
# Google Benchmark, a virtual X display with its tools, the X Damage and XTest
# headers for the window probe, and perf for the flight's user probes.
set -euo pipefail

packages=(libbenchmark-dev xvfb x11-utils xdotool libx11-dev libxdamage-dev libxtst-dev linux-perf python3)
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
