#!/usr/bin/env bash
# Measures the processor time the window host spends waiting at a prompt
# (the title screen) over 10 seconds, under a virtual X display.
# Usage: bash bench/idle_cpu.sh [path to cannonix]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
game="${1:-$root/build/cannonix}"
work="$(mktemp -d)"
trap 'kill ${game_pid:-0} ${xvfb_pid:-0} 2>/dev/null || true; rm -rf "$work"' EXIT

Xvfb :97 -screen 0 1280x1024x24 >/dev/null 2>&1 & xvfb_pid=$!
sleep 1
(cd "$work" && DISPLAY=:97 SDL_AUDIODRIVER=dummy exec "$game") & game_pid=$!
sleep 3
ticks=$(getconf CLK_TCK)
read -r u1 s1 < <(awk '{print $14, $15}' /proc/$game_pid/stat)
sleep 10
read -r u2 s2 < <(awk '{print $14, $15}' /proc/$game_pid/stat)
awk -v d=$(( (u2 + s2) - (u1 + s1) )) -v t="$ticks" 'BEGIN { printf "idle CPU at the title screen: %.2f%% of one core\n", 100 * d / t / 10 }'
