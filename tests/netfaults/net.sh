# A small network of namespaces for tests under bad network conditions:
# a bridge in a namespace of its own, the broker (mosquitto) in another and
# each player in one more, each joined to the bridge by a veth pair, with
# static ARP between the players and the broker, so that lost ARP packets
# never confuse a measurement.
#
# Faults, each on one player's link and each way:
#   nf_delay NAME MS JITTER   delay (vde_switch as a hub and wirefilter on two taps:
#                             this kernel has no netem)
#   nf_loss NAME PERCENT      a share of the packets dropped (nftables on the bridge)
#   nf_partition NAME SECONDS nothing gets through for SECONDS, healed by itself
#
# Source it from a bash test, then call nf_setup. Everything it makes (the
# namespaces and so every link and tap in them, the processes in them, the
# helper processes, the temporary folder) is removed on the test's exit,
# after a failure or a signal too. Names carry a per-run tag, so that runs at
# once do not collide. Every wait has a limit. See README.md beside it.

NF_LIB_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
NF_ROOT="$(cd "$NF_LIB_DIR/../.." && pwd)"
NF_SUBNET=10.77.0
NF_BROKER_PORT=1883
NF_BROKER_WS_PORT=9001
NF_RUN=""
NF_DIR=""
NF_HOSTS=()
NF_PIDS=()
NF_PID=""
NF_BROKER_PID=""
NF_SLEEP_PID=""
declare -A NF_INDEX=()

nf_log() { echo "netfaults: $*" >&2; }
nf_die() {
  nf_log "FAIL: $*"
  exit 1
}

# nf_require: skips the test (exit 77, which ctest shows as skipped) when
# namespaces cannot be made here, and installs what is missing.
nf_require() {
  if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: network namespaces need root (running as $(id -un))"
    exit 77
  fi
  if ! command -v ip >/dev/null; then
    bash "$NF_ROOT/scripts/install-deps.sh" iproute2 >&2 || nf_die "could not install iproute2"
  fi
  local probe="cxnf-probe-$$-$RANDOM"
  if ! ip netns add "$probe" 2>/dev/null; then
    echo "SKIP: cannot make a network namespace here (ip netns add: no permission)"
    exit 77
  fi
  ip netns del "$probe"
  local need=()
  command -v nft >/dev/null || need+=(nftables)
  command -v vde_switch >/dev/null || need+=(vde-switch)
  command -v wirefilter >/dev/null || need+=(vde-wirefilter)
  command -v ping >/dev/null || need+=(iputils-ping)
  { command -v mosquitto >/dev/null || [ -x /usr/sbin/mosquitto ]; } || need+=(mosquitto)
  command -v mosquitto_pub >/dev/null || need+=(mosquitto-clients)
  if [ ${#need[@]} -gt 0 ]; then
    bash "$NF_ROOT/scripts/install-deps.sh" "${need[@]}" >&2 || nf_die "could not install ${need[*]}"
  fi
}

nf_ns() { echo "cxnf-$NF_RUN-$1"; }

# nf_ip NAME: a host's address (the broker's is also $NF_BROKER_IP).
nf_ip() {
  [ -n "${NF_INDEX[$1]:-}" ] || nf_die "no host named $1"
  echo "$NF_SUBNET.${NF_INDEX[$1]}"
}
nf_mac() { printf '02:77:00:00:00:%02x' "${NF_INDEX[$1]}"; }

# A run's owner: its shell's pid and start time (a reused pid is another process).
nf_owner() { echo "$1 $(awk '{ print $22 }' "/proc/$1/stat" 2>/dev/null)"; }

# nf_sweep_stale: what a run killed outright left (no trap runs on SIGKILL,
# nor when a time limit kills a test that way): the namespaces of every run
# whose folder names an owner that is gone, the processes in them, the
# folder. A run whose folder is not found (another TMPDIR) is left alone.
# Runs that start at once sweep one after the other (a lock), and what
# another sweep removed meanwhile is no failure.
nf_sweep_stale() {
  local ns tag dir owner pid lock
  exec {lock}>"${TMPDIR:-/tmp}/cxnf.sweep.lock"
  flock "$lock"
  for ns in $(ip netns list 2>/dev/null | awk '$1 ~ /^cxnf-[A-Za-z0-9]+-net$/ { print $1 }'); do
    tag="${ns#cxnf-}"
    tag="${tag%-net}"
    dir="${TMPDIR:-/tmp}/cxnf.$tag"
    [ -f "$dir/owner" ] || continue
    read -r owner _ <"$dir/owner" || continue
    [ "$(nf_owner "$owner")" = "$(cat "$dir/owner" 2>/dev/null)" ] && continue
    nf_log "removing what run $tag left behind"
    for ns in $(ip netns list 2>/dev/null | awk -v p="cxnf-$tag-" 'index($1, p) == 1 { print $1 }'); do
      for pid in $(ip netns pids "$ns" 2>/dev/null); do kill -KILL "$pid" 2>/dev/null || true; done
      ip netns del "$ns" 2>/dev/null || true
    done
    rm -rf "$dir" || true
  done
  exec {lock}>&-
  return 0
}

# nf_setup PLAYER...: the bridge, the broker's namespace and one namespace
# per player (default p1 p2). Player names: letters and digits, at most 8.
# Sets NF_RUN, NF_DIR (a temporary folder for the test's own files too),
# NF_BROKER_IP and NF_BROKER_URL. Installs the cleanup on exit.
nf_setup() {
  nf_require
  local players=("$@")
  [ ${#players[@]} -gt 0 ] || players=(p1 p2)
  trap nf_cleanup EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  trap 'exit 129' HUP
  nf_sweep_stale
  NF_DIR="$(mktemp -d "${TMPDIR:-/tmp}/cxnf.XXXXXX")"
  NF_RUN="${NF_DIR##*.}"
  nf_owner $$ >"$NF_DIR/owner"
  local net
  net="$(nf_ns net)"
  ip netns add "$net" || nf_die "ip netns add $net"
  NF_HOSTS=(net)
  ip -n "$net" link set lo up
  ip -n "$net" link add br0 type bridge
  ip -n "$net" link set br0 up
  NF_INDEX[broker]=1
  local name index=10
  for name in "${players[@]}"; do
    [[ "$name" =~ ^[a-z][a-z0-9]{0,7}$ ]] || nf_die "not a player name: $name"
    [ "$name" != broker ] && [ "$name" != net ] || nf_die "reserved name: $name"
    [ -z "${NF_INDEX[$name]:-}" ] || nf_die "player $name twice"
    NF_INDEX[$name]=$index
    index=$((index + 1))
  done
  [ "$index" -le 255 ] || nf_die "at most 245 players"
  for name in broker "${players[@]}"; do
    local ns
    ns="$(nf_ns "$name")"
    ip netns add "$ns" || nf_die "ip netns add $ns"
    NF_HOSTS+=("$name")
    ip -n "$ns" link set lo up
    ip -n "$net" link add "v$name" type veth peer name eth0 netns "$ns"
    ip -n "$net" link set "v$name" master br0 up
    ip -n "$ns" link set eth0 address "$(nf_mac "$name")"
    ip -n "$ns" addr add "$(nf_ip "$name")/24" dev eth0
    ip -n "$ns" link set eth0 up
  done
  # Players talk only to the broker: the entries each way between them.
  local broker_ns
  broker_ns="$(nf_ns broker)"
  for name in "${players[@]}"; do
    ip -n "$(nf_ns "$name")" neigh replace "$(nf_ip broker)" lladdr "$(nf_mac broker)" dev eth0 nud permanent
    ip -n "$broker_ns" neigh replace "$(nf_ip "$name")" lladdr "$(nf_mac "$name")" dev eth0 nud permanent
  done
  NF_BROKER_IP="$(nf_ip broker)"
  NF_BROKER_URL="mqtt://$NF_BROKER_IP:$NF_BROKER_PORT"
}

# nf_in NAME COMMAND...: runs COMMAND in NAME's namespace and waits for it.
nf_in() {
  local name="$1"
  shift
  ip netns exec "$(nf_ns "$name")" "$@"
}

# nf_spawn NAME LOG COMMAND...: starts COMMAND in NAME's namespace in the
# background, its output into LOG; its pid is NF_PID (a child of the test,
# so `wait $NF_PID` gives its exit code).
nf_spawn() {
  local name="$1" log="$2"
  shift 2
  ip netns exec "$(nf_ns "$name")" "$@" </dev/null >"$log" 2>&1 &
  NF_PID=$!
  NF_PIDS+=("$NF_PID")
}

# nf_sleep SECONDS: a sleep that a signal to the test ends at once (bash runs
# a trap only after the command it waits for in the foreground).
nf_sleep() {
  sleep "$1" &
  NF_SLEEP_PID=$!
  wait "$NF_SLEEP_PID"
}

# nf_wait_for SECONDS COMMAND...: polls COMMAND every 0.1 s until it succeeds;
# fails (status 1) after SECONDS.
nf_wait_for() {
  local limit="$1" tries
  shift
  tries=$(awk -v s="$limit" 'BEGIN { print int(s * 10) + 1 }')
  while [ "$tries" -gt 0 ]; do
    "$@" && return 0
    tries=$((tries - 1))
    sleep 0.1
  done
  return 1
}

# nf_await_line FILE PATTERN SECONDS: the first line of FILE matching the
# extended regular expression PATTERN, once there (fails after SECONDS).
nf_await_line() {
  nf_wait_for "$3" grep -qE -- "$2" "$1" || return 1
  grep -m 1 -E -- "$2" "$1"
}

# nf_cpu_seconds PID: a process's processor time so far (user + system),
# for a check that a waiting player does not spin.
nf_cpu_seconds() {
  awk -v hz="$(getconf CLK_TCK)" '{ printf "%.2f\n", ($14 + $15) / hz }' "/proc/$1/stat"
}

nf_alive() { kill -0 "$1" 2>/dev/null && [ "$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null)" != Z ]; }

# nf_kill PID [SIGNAL]: signals one process (default KILL) and waits up to
# 5 s for it to be gone.
nf_kill() {
  local pid="$1" signal="${2:-KILL}"
  kill -s "$signal" "$pid" 2>/dev/null || true
  nf_wait_for 5 nf_gone "$pid" || nf_die "process $pid still there after SIG$signal"
  wait "$pid" 2>/dev/null || true
}
nf_gone() { ! nf_alive "$1"; }

# nf_kill_player NAME [SIGNAL]: every process in NAME's namespace.
nf_kill_player() {
  local pid
  for pid in $(ip netns pids "$(nf_ns "$1")" 2>/dev/null); do
    nf_kill "$pid" "${2:-KILL}"
  done
}

# The broker: mosquitto in its namespace, listening on NF_BROKER_IP (MQTT on
# NF_BROKER_PORT, WebSockets on NF_BROKER_WS_PORT) with its database in
# NF_DIR/broker, so that a restart keeps sessions, queued and retained messages.
nf_broker_start() {
  mkdir -p "$NF_DIR/broker"
  local out
  out="$(nf_in broker bash "$NF_ROOT/scripts/online.sh" --background --address "$NF_BROKER_IP" \
    --port "$NF_BROKER_PORT" --ws-port "$NF_BROKER_WS_PORT" --dir "$NF_DIR/broker")" ||
    nf_die "the broker did not start"
  NF_BROKER_PID="${out##*$'\n'}"
}

# nf_broker_stop [--hard]: a clean stop (the broker saves its database) or,
# with --hard, a kill that keeps only what the last autosave wrote.
nf_broker_stop() {
  [ -n "$NF_BROKER_PID" ] || return 0
  local signal=TERM
  [ "${1:-}" = --hard ] && signal=KILL
  kill -s "$signal" "$NF_BROKER_PID" 2>/dev/null || true
  nf_wait_for 10 nf_gone "$NF_BROKER_PID" || nf_die "the broker ($NF_BROKER_PID) did not stop"
  NF_BROKER_PID=""
}

# nf_broker_restart [--hard] [DOWN SECONDS]: stopped, down a while, started again.
nf_broker_restart() {
  local hard=""
  if [ "${1:-}" = --hard ]; then
    hard=--hard
    shift
  fi
  nf_broker_stop $hard
  nf_sleep "${1:-0}"
  nf_broker_start
}

# Each fault is a table of its own on the bridge's namespace, named after the
# fault and the player, so that removing it touches nothing else.
nf_nft() { nf_in net nft "$@"; }
nf_clear_table() { nf_nft delete table bridge "$1" 2>/dev/null || true; }

nf_loss() {
  local name="$1" percent="$2"
  [[ "$percent" =~ ^[0-9]+$ ]] && [ "$percent" -le 100 ] || nf_die "not a percentage: $percent"
  nf_clear_table "loss_$name"
  nf_nft -f - <<NFT || nf_die "nft: loss on $name"
table bridge loss_$name {
  chain filter {
    type filter hook forward priority 0;
    iifname "v$name" numgen random mod 100 < $percent drop
    oifname "v$name" numgen random mod 100 < $percent drop
  }
}
NFT
}
nf_clear_loss() { nf_clear_table "loss_$1"; }

# nf_partition NAME SECONDS: cuts NAME off now; a helper heals it after
# SECONDS (its pid is NF_HEAL_PID). nf_heal NAME heals it at once.
nf_partition() {
  local name="$1" seconds="$2"
  nf_clear_table "part_$name"
  nf_nft -f - <<NFT || nf_die "nft: partition of $name"
table bridge part_$name {
  chain filter {
    type filter hook forward priority -10;
    iifname "v$name" drop
    oifname "v$name" drop
  }
}
NFT
  (
    trap 'kill $timer 2>/dev/null; exit 0' TERM
    sleep "$seconds" &
    timer=$!
    wait $timer
    nf_clear_table "part_$name"
  ) </dev/null >/dev/null 2>&1 &
  NF_HEAL_PID=$!
  NF_PIDS+=("$NF_HEAL_PID")
}
nf_heal() { nf_clear_table "part_$1"; }

# nf_delay NAME MS JITTER: MS +- JITTER milliseconds each way on NAME's link
# (a round trip of about twice MS). The link leaves the bridge for a bridge
# of its own with tap A; vde_switch (a hub on A) and wirefilter carry the
# frames, delayed, to tap B on the main bridge.
nf_delay() {
  local name="$1" ms="$2" jitter="${3:-0}"
  [[ "$ms" =~ ^[0-9]+$ && "$jitter" =~ ^[0-9]+$ ]] || nf_die "not a delay: $ms +- $jitter"
  [ ! -e "$NF_DIR/vde_$name" ] || nf_die "$name has a delay already"
  local net sock="$NF_DIR/vde_$name"
  net="$(nf_ns net)"
  ip -n "$net" link add "bd$name" type bridge
  ip -n "$net" link set "bd$name" up
  ip -n "$net" tuntap add dev "tapa$name" mode tap
  ip -n "$net" tuntap add dev "tapb$name" mode tap
  ip -n "$net" link set "v$name" nomaster
  ip -n "$net" link set "v$name" master "bd$name"
  ip -n "$net" link set "tapa$name" master "bd$name" up
  ip -n "$net" link set "tapb$name" master br0 up
  nf_in net vde_switch --daemon --hub --tap "tapa$name" --sock "$sock" --pidfile "$sock.pid" \
    </dev/null >"$sock.switch.log" 2>&1 || nf_die "vde_switch for $name"
  nf_wait_for 5 test -S "$sock/ctl" || nf_die "vde_switch for $name does not listen"
  local spec="$ms"
  [ "$jitter" -gt 0 ] && spec="$ms+$jitter"
  # wirefilter reads commands from its standard input: an endless sleep keeps it open.
  nf_in net setsid -f sh -c "sleep infinity | exec wirefilter -v '$sock:tap://tapb$name' -d $spec" \
    </dev/null >"$sock.filter.log" 2>&1 || nf_die "wirefilter for $name"
  nf_wait_for 5 grep -q starting "$sock.filter.log" || nf_die "wirefilter for $name did not start"
}

# nf_clear_delay NAME: the link back on the main bridge, undelayed.
nf_clear_delay() {
  local name="$1" sock="$NF_DIR/vde_$1" net pid
  [ -e "$sock" ] || return 0
  net="$(nf_ns net)"
  # wirefilter's session (sh, sleep, wirefilter: setsid made sh its leader),
  # then the switch.
  for pid in $(ip netns pids "$net"); do
    if tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -qF "$sock:tap://"; then
      kill -TERM -- "-$(ps -o sid= -p "$pid" | tr -d ' ')" 2>/dev/null || true
    fi
  done
  [ -f "$sock.pid" ] && kill -TERM "$(cat "$sock.pid")" 2>/dev/null
  nf_wait_for 5 nf_no_process_on "$sock" || nf_die "the delay of $name did not stop"
  ip -n "$net" link set "v$name" nomaster
  ip -n "$net" link set "v$name" master br0
  ip -n "$net" link del "tapa$name"
  ip -n "$net" link del "tapb$name"
  ip -n "$net" link del "bd$name"
  rm -rf "$sock" "$sock".*
}
nf_no_process_on() {
  local pid
  for pid in $(ip netns pids "$(nf_ns net)"); do
    tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -qF "$1" && return 1
  done
  return 0
}

# nf_ping FROM TO COUNT INTERVAL: ping's summary lines, from one host to another.
nf_ping() {
  nf_in "$1" ping -q -n -c "$3" -i "$4" -W 2 "$(nf_ip "$2")" || true
}

# nf_pids: every process this run made that is still there.
nf_pids() {
  local name pid
  for name in "${NF_HOSTS[@]}"; do
    ip netns pids "$(nf_ns "$name")" 2>/dev/null
  done
  for pid in "${NF_PIDS[@]}" $NF_SLEEP_PID; do
    nf_alive "$pid" && echo "$pid"
  done
  return 0
}

# nf_cleanup: the EXIT trap. Ends every process of the run (TERM, then KILL),
# removes the namespaces (with them their links and taps) and the folder.
nf_cleanup() {
  local status=$?
  set +e
  trap - INT TERM HUP
  local pids pid
  pids=$(nf_pids | sort -u)
  [ -n "$pids" ] && kill -TERM $pids 2>/dev/null
  for _ in $(seq 30); do
    local left=""
    for pid in $pids; do nf_alive "$pid" && left+=" $pid"; done
    pids="$left"
    [ -z "$pids" ] && break
    sleep 0.1
  done
  [ -n "$pids" ] && kill -KILL $pids 2>/dev/null
  for pid in "${NF_PIDS[@]}" $NF_SLEEP_PID; do wait "$pid" 2>/dev/null; done
  # A process the TERM left behind, or one started since, is killed outright.
  pids=$(nf_pids | sort -u)
  [ -n "$pids" ] && kill -KILL $pids 2>/dev/null
  local name
  for name in "${NF_HOSTS[@]}"; do
    ip netns del "$(nf_ns "$name")" 2>/dev/null
  done
  NF_HOSTS=()
  [ -n "$NF_DIR" ] && rm -rf "$NF_DIR"
  return "$status"
}
