# What the online fault tests share: a short set of two people between
# cannonix-headless --host in namespace p1 and --join in p2, through the
# broker's namespace (../netfaults/net.sh), and the checks at its end.
#
# The host's script holds its machine in the middle of round 1's first
# shot (Bob's; the host drives from the shot on, Alice being next): 0.3 s
# into the flight it writes its text cells into a FIFO, which blocks until
# the test opens the other end (of_release). So a fault can be put on the
# network while a shot is in the air, and the guest, which waits for that
# flight, is measured while it waits.
# Usage: source it from a test given the path of cannonix-headless as $1.

of_headless="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
source "$(dirname "${BASH_SOURCE[0]}")/../netfaults/net.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../hosts_online/whole_set.bash"

# of_write_set FILE [HOLD]: seed 3's title, menu and names, then the ten
# rounds of a set, in which the player to move lowers his gun into the
# ground, in the first after a shot as the gun stands; then no rankings
# and no other set.
# With HOLD (a FIFO), the hold described above.
of_write_set() {
  local first=("key Enter")
  [ -n "${2:-}" ] && first+=("after 0.3 echo in the air" "after 0.3 text $2")
  write_whole_set "$1" "${first[@]}"
}

# of_begin: the network, the broker, the scripts and the set at one keyboard.
of_begin() {
  nf_setup p1 p2
  nf_broker_start
  of_write_set "$NF_DIR/set.txt"
  mkfifo "$NF_DIR/air"
  of_write_set "$NF_DIR/host.txt" "$NF_DIR/air"
  mkdir -p "$NF_DIR/alone" "$NF_DIR/host" "$NF_DIR/guest"
  "$of_headless" --seed 3 --dir "$NF_DIR/alone" "$NF_DIR/set.txt" >/dev/null 2>&1 &&
    [ -s "$NF_DIR/alone/Cannonix.Dat" ] || nf_die "the set at one keyboard"
}

# of_play [OPTION...]: the host in p1, then, with its match code, the guest
# in p2, both with OPTIONs; their pids in OF_HOST and OF_GUEST.
of_play() {
  nf_spawn p1 "$NF_DIR/host.out" "$of_headless" --seed 3 --dir "$NF_DIR/host" --host --broker "$NF_BROKER_URL" \
    "$@" "$NF_DIR/host.txt"
  OF_HOST=$NF_PID
  : >"$NF_DIR/host.out"
  local code
  code=$(nf_await_line "$NF_DIR/host.out" '^match code: ' 30) || nf_die "no match code: $(cat "$NF_DIR/host.out")"
  nf_spawn p2 "$NF_DIR/guest.out" "$of_headless" --dir "$NF_DIR/guest" --join "${code#match code: }" \
    --broker "$NF_BROKER_URL" "$@" "$NF_DIR/set.txt"
  OF_GUEST=$NF_PID
}

# of_in_the_air: waits (at most 60 s) for the host to be held in the flight.
of_in_the_air() {
  nf_await_line "$NF_DIR/host.out" '^in the air$' 60 >/dev/null || nf_die "no shot in the air: $(tail -n 5 "$NF_DIR/host.out")"
}

# of_release: the shot flies on.
of_release() {
  cat "$NF_DIR/air" >"$NF_DIR/air.txt" &
  NF_PIDS+=($!)
}

# of_waiting_cpu SECONDS: the guest's processor time over SECONDS of waiting
# must stay under 5 % of them (nothing spins).
of_waiting_cpu() {
  local before after
  before=$(nf_cpu_seconds "$OF_GUEST")
  nf_sleep "$1"
  after=$(nf_cpu_seconds "$OF_GUEST")
  echo "the guest waited $1 s using $(awk -v a="$before" -v b="$after" 'BEGIN { printf "%.2f", b - a }') s of processor time"
  awk -v a="$before" -v b="$after" -v s="$1" 'BEGIN { exit !(b - a < 0.05 * s) }' || nf_die "the waiting guest spins"
}

# of_ended PID SECONDS: a spawned machine that must end within SECONDS; its
# exit code in OF_CODE.
of_ended() {
  nf_wait_for "$2" nf_gone "$1" ||
    nf_die "machine $1 still going after $2 s; host: $(tail -n 3 "$NF_DIR/host.out"); guest: $(tail -n 3 "$NF_DIR/guest.out")"
  OF_CODE=0
  wait "$1" || OF_CODE=$?
}

# of_finish SECONDS: both machines end well within SECONDS, with the same
# digests and the same history as the set at one keyboard.
of_finish() {
  of_ended "$OF_HOST" "$1"
  [ "$OF_CODE" = 0 ] || nf_die "the host ended with $OF_CODE: $(tail -n 5 "$NF_DIR/host.out")"
  of_ended "$OF_GUEST" 30
  [ "$OF_CODE" = 0 ] || nf_die "the guest ended with $OF_CODE: $(tail -n 5 "$NF_DIR/guest.out")"
  local digests
  digests=$(grep '^digest ' "$NF_DIR/host.out" || true)
  [ "$(echo "$digests" | grep -c .)" = 11 ] || nf_die "the host has not 11 digests: $digests"
  [ "$digests" = "$(grep '^digest ' "$NF_DIR/guest.out")" ] || nf_die "the digests differ"
  for side in host guest; do
    cmp -s "$NF_DIR/alone/Cannonix.Dat" "$NF_DIR/$side/Cannonix.Dat" || nf_die "the $side's history differs"
  done
  echo "both machines: the same 11 digests and the history of the set at one keyboard"
  echo "host $(grep -ho '[0-9]* payloads, [0-9]* bytes sent' "$NF_DIR/host.out"); guest $(grep -ho '[0-9]* payloads, [0-9]* bytes sent' "$NF_DIR/guest.out")"
}
