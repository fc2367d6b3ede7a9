#!/usr/bin/env bash
# Makes the game's pictures through the headless host, so that they show
# what the code draws: the README's screenshots (docs/screenshots/) and the
# desktop icons (data/icons/), cut from a battlefield with a shell rising
# from a gun beside the hill, under the moon.
#
#   bash scripts/make-pictures.sh [--check] [CANNONIX_HEADLESS]
#
# Without a path it builds cannonix-headless in build/. --check makes the
# pictures in a scratch folder and compares their pixels with the committed
# ones: it fails when the code now draws something else.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
check=false
[ "${1:-}" = "--check" ] && { check=true; shift; }
if [ $# -ge 1 ]; then
  game="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
else
  cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release >/dev/null &&
    cmake --build "$root/build" -j"$(nproc)" --target cannonix-headless >/dev/null || exit 1
  game="$root/build/cannonix-headless"
fi
# Debian's own interpreter, which has Debian's imaging library.
python=/usr/bin/python3
"$python" -c "import PIL" 2>/dev/null || { echo "make-pictures: needs python3-pil (scripts/install-deps.sh)"; exit 1; }
source "$root/tests/harness/lib/pipe_driver.bash"

out="$work/pictures"
mkdir -p "$out" "$work/play"
options=(--clock "2026-12-21 21:30:00" --max-seconds 100000)

# The front screens and the first round, in VGA mode: Alice's first shot
# (angle 79, speed 207) crosses the hill and destroys Bob's gun.
first_round() {
  echo "screen $out/title.png"
  echo "key Space"
  echo "key Space"  # VGA
  echo "screen $out/configuration.png"
  echo "key Enter"
  echo "type Alice"
  echo "key Enter"
  echo "type Bob"
  echo "key Enter"
  for _ in 1 2 3 4; do echo "key Right"; done
  echo "key Down"
  for _ in $(seq 93); do echo "key Left"; done
  echo "after 0.8 screen $out/icon-scene.png"
  echo "after 2.8 screen $out/battle.png"
  echo "key Enter"
  echo "expect 14 32 Another round? y/n"
  echo "screen $out/round-statistics.png"
}

# play_set SEED FIRST SECOND RANKINGS(y|n): a whole set in which every turn
# fires at once; RANKINGS answers the rankings question after it.
play_set() {
  start_game "$work/play" --seed "$1" "${options[@]}"
  shift
  look; shows "Press any key to continue" || fail "no title screen"
  send "key Space"
  look; send "key Enter"
  look; send "type $1"; send "key Enter"
  look; send "type $2"; send "key Enter"
  look
  shows "Would you like to see the scoresheet?" && { send "key n"; look; }
  local steps=0
  while ! shows "Do you want to see the players' rankings?"; do
    steps=$((steps + 1))
    [ "$steps" -le 2000 ] || fail "the set does not end"
    if shows "Another round? y/n"; then send "key y"
    elif shows "Press any key"; then send "key Space"
    else send "key Enter"
    fi
    look
  done
  send "key $3"
  if [ "$3" = y ]; then
    look; shows "Scoresheet" || fail "no scoresheet after the rankings question"
    send "screen $out/scoresheet.png"
    send "key F10"
  fi
  look; shows "Do you wish to play another set of 10 games?" || fail "no play-again question"
  send "key n"
  end_game
  [ "$code" -eq 0 ] || fail "the program ended with $code"
}

first_round | "$game" --dir "$work/play" --seed 2 "${options[@]}" - >/dev/null ||
  fail "the first round did not go as planned"
play_set 3 Alice Bob n
play_set 4 Carol Dave n
play_set 5 Erin Frank n
play_set 6 Alice Carol y

"$python" - "$out" <<'PY' || fail "cannot make the icons"
import sys
from PIL import Image
out = sys.argv[1]
# 128 x 128 pixels of the battlefield: the moon, Alice's gun on its plateau,
# the shell's trail rising past the moon and the hill's flank beside it.
scene = Image.open(f"{out}/icon-scene.png").convert("RGB").crop((140, 146, 268, 274))
# The browser's installed page wants 192 and 512 as well.
for size in (16, 32, 48, 64, 128, 192, 256, 512):
    # Whole steps up stay sharp pixels; steps down average them, and so
    # does a step between, from the next whole step up.
    if size % 128 == 0:
        icon = scene.resize((size, size), Image.NEAREST)
    elif size > 128:
        whole = -(-size // 128) * 128
        icon = scene.resize((whole, whole), Image.NEAREST).resize((size, size), Image.BOX)
    else:
        icon = scene.resize((size, size), Image.BOX)
    icon.save(f"{out}/cannonix-{size}.png", optimize=True)
# The screenshots as small as a PNG of them gets, for the README; the same pixels.
for name in ("title", "configuration", "battle", "round-statistics", "scoresheet"):
    Image.open(f"{out}/{name}.png").convert("RGB").save(f"{out}/{name}.png", optimize=True)
PY

screenshots=(title configuration battle round-statistics scoresheet)
icons=(cannonix-16 cannonix-32 cannonix-48 cannonix-64 cannonix-128 cannonix-192 cannonix-256 cannonix-512)
if ! $check; then
  mkdir -p "$root/docs/screenshots" "$root/data/icons"
  for name in "${screenshots[@]}"; do cp "$out/$name.png" "$root/docs/screenshots/"; done
  for name in "${icons[@]}"; do cp "$out/$name.png" "$root/data/icons/"; done
  echo "pictures made: docs/screenshots/ and data/icons/"
  exit 0
fi

pairs=()
for name in "${screenshots[@]}"; do pairs+=("$root/docs/screenshots/$name.png" "$out/$name.png"); done
for name in "${icons[@]}"; do pairs+=("$root/data/icons/$name.png" "$out/$name.png"); done
"$python" - "${pairs[@]}" <<'PY'
import os, sys
from PIL import Image
files = sys.argv[1:]
bad = []
for committed, fresh in zip(files[::2], files[1::2]):
    if not os.path.exists(committed):
        bad.append(f"{committed} is missing")
        continue
    a, b = Image.open(committed).convert("RGB"), Image.open(fresh).convert("RGB")
    if a.size != b.size or a.tobytes() != b.tobytes():
        bad.append(f"{os.path.relpath(committed)} is not what the code draws now")
for line in bad:
    print(line)
sys.exit(1 if bad else 0)
PY
status=$?
[ "$status" -eq 0 ] || { echo "make them again with: bash scripts/make-pictures.sh"; exit 1; }
echo "pictures: the committed screenshots and icons are what the code draws"
