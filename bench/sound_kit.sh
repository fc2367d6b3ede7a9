#!/usr/bin/env bash
# Captures what the window host plays through SDL's disk audio driver (the
# samples the sound device would get) while a player beeps in the names
# field, starts a battle and fires once, and compares the cues with their
# definitions: the beep (400 Hz, 0.2 tick), the turn's rising cue (1000,
# 2000, 3000 Hz, 0.5 tick each) and the launch sound (23 tones, 2.3 ticks).
# Usage: bash bench/sound_kit.sh [--game PATH] [--build DIR]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"
game=""
while [ $# -gt 0 ]; do
  case "$1" in
    --game) game="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
game="${game:-$build/cannonix}"
[ -x "$game" ] || { echo "missing $game (build the project first)" >&2; exit 2; }
game="$(cd "$(dirname "$game")" && pwd)/$(basename "$game")"

work="$(mktemp -d)"
# The window keeps its own settings under the configuration folder: not the user's.
export XDG_CONFIG_HOME="$work/config"
export XDG_DATA_HOME="$work/data"
display=":$(( 300 + RANDOM % 500 ))"
cleanup() {
  [ -n "${game_pid:-}" ] && kill "$game_pid" 2>/dev/null
  [ -n "${reader_pid:-}" ] && kill "$reader_pid" 2>/dev/null
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 & xvfb_pid=$!
for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done
export DISPLAY="$display"

printf 'EGA\r\nSOUND\r\n99\r\n' > "$work/Cannonix.CFG"
# The window closes its idle sound device and opens it again for the next
# cue, and the disk driver starts its file afresh at every opening: it
# writes into a pipe instead, whose reader keeps every opening's samples.
mkfifo "$work/sound.fifo"
: > "$work/sound.raw"
(while [ ! -e "$work/stop" ]; do cat "$work/sound.fifo" >> "$work/sound.raw"; done) & reader_pid=$!
(cd "$work" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/sound.fifo" exec "$game") & game_pid=$!
window=""
for _ in $(seq 100); do
  window=$(xdotool search --name '^Cannonix$' 2>/dev/null | head -n 1) && [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "no window" >&2; exit 1; }
xdotool windowfocus --sync "$window" 2>/dev/null || true
step() { xdotool key "$1"; sleep "$2"; }
step space 0.5
step Return 0.5
step Left 0.5          # the cursor is already at the start of the field: a beep
xdotool type --delay 30 Alice; step Return 0.2
xdotool type --delay 30 Bob; step Return 1.5   # the battle opens with the rising cue
step Return 3          # one shot: the launch sound, the flight, the impact
kill "$game_pid" 2>/dev/null || true; wait "$game_pid" 2>/dev/null || true; game_pid=""
# The reader waits for the next opening: one empty one lets it see the end.
touch "$work/stop"
timeout 2 sh -c ': > "$1"' sh "$work/sound.fifo" || true
kill "$reader_pid" 2>/dev/null || true; wait "$reader_pid" 2>/dev/null || true; reader_pid=""

python3 - "$work/sound.raw" <<'EOF'
import struct, sys
RATE, TICK = 48000, 1 / 18.2
data = open(sys.argv[1], "rb").read()
samples = struct.unpack(f"<{len(data) // 2}h", data[: len(data) // 2 * 2])

# Sounding spans: runs of non-zero samples; the synthesizer fades in and out
# over 1 ms around sound that follows or precedes silence.
RAMP = RATE // 1000
spans, start = [], None
for i, s in enumerate(samples):
    if s != 0 and start is None:
        start = i
    elif s == 0 and start is not None:
        spans.append((start, i)); start = None

def pieces(a, b):
    """Steady-frequency pieces of a span: runs of one sign of about the same length."""
    runs, i = [], a
    while i < b:
        j = i
        while j < b and (samples[j] > 0) == (samples[i] > 0):
            j += 1
        runs.append(j - i); i = j
    groups = []
    for r in runs[:-1]:  # the last run fades out
        if groups and abs(r - groups[-1][0] / groups[-1][1]) <= 1.5:
            groups[-1][0] += r; groups[-1][1] += 1
        else:
            groups.append([r, 1])
    return [(n, RATE * count / (2 * total)) for total, count in groups for n in [total]]

def report(name, got_ms, want_ms, got_hz=None, want_hz=None, slack_ms=0.05):
    ok = abs(got_ms - want_ms) <= slack_ms and (want_hz is None or abs(got_hz - want_hz) <= want_hz * 0.002)
    hz = f", {got_hz:8.2f} Hz (defined {want_hz} Hz)" if want_hz else ""
    print(f"{'ok  ' if ok else 'DIFF'} {name:22} {got_ms:8.3f} ms (defined {want_ms:8.3f}){hz}")
    return ok

print(f"{len(spans)} sounding spans in {len(samples) / RATE:.1f} s of sound")
if len(spans) < 3:
    print("too few cues captured"); sys.exit(1)
ok = True
beep, rising, launch = spans[0], spans[1], spans[2]
p = pieces(*beep)
ok &= report("beep", (beep[1] - beep[0] - RAMP) / RATE * 1000, 0.2 * TICK * 1000, p[0][1] if p else 0, 400)
p = [q for q in pieces(*rising) if q[0] > 40]
if p:
    p[-1] = (p[-1][0] - RAMP, p[-1][1])  # the last tone goes on while it fades out
for k, want in enumerate((1000, 2000, 3000)):
    if k < len(p):
        # Where one tone runs into the next, the half cycle across the change
        # belongs to neither: each tone holds to within it.
        ok &= report(f"rising cue, tone {k + 1}", p[k][0] / RATE * 1000, 0.5 * TICK * 1000, p[k][1], want,
                     slack_ms=1000 / want)
    else:
        print(f"DIFF rising cue, tone {k + 1} missing"); ok = False
ok &= report("rising cue (3 tones)", (rising[1] - rising[0] - RAMP) / RATE * 1000, 1.5 * TICK * 1000)
ok &= report("launch sound (23 tones)", (launch[1] - launch[0] - RAMP) / RATE * 1000, 23 * 0.1 * TICK * 1000)
for n, (a, b) in enumerate(spans[3:], 4):
    print(f"     cue {n}: {(b - a - RAMP) / RATE * 1000:8.3f} ms at {a / RATE:.3f} s")
sys.exit(0 if ok else 1)
EOF
