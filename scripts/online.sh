#!/usr/bin/env bash
# Starts a local MQTT broker (Debian's mosquitto) for online play on one
# machine or a LAN, and for the online tests: a TCP listener and a WebSockets
# listener (for the page), both on 127.0.0.1 unless --address says otherwise,
# with a configuration of our own in a folder of its own and persistence on
# (so that a restarted broker keeps the sessions and the retained messages).
# Installs mosquitto first if it is missing. Prints the broker's pid.
# Usage: bash scripts/online.sh [--port N] [--ws-port N] [--address A] [--dir FOLDER]
#                               [--background [--pid-file FILE]]
#   --port N        the MQTT listener (default 1883)
#   --ws-port N     the MQTT over WebSockets listener (default 9001)
#   --address A     the address both listen on (default 127.0.0.1)
#   --dir FOLDER    where the configuration, the log and the broker's database go
#                   (default: a new temporary folder; reusing one resumes its database)
#   --background    start the broker and return once it listens; the pid goes to
#                   --pid-file (default FOLDER/mosquitto.pid) as well as to standard output
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
port=1883
ws_port=9001
address=127.0.0.1
dir=""
background=0
pid_file=""
while [ $# -gt 0 ]; do
  case "$1" in
    --port) port="$2"; shift 2 ;;
    --ws-port) ws_port="$2"; shift 2 ;;
    --address) address="$2"; shift 2 ;;
    --dir) dir="$2"; shift 2 ;;
    --background) background=1; shift ;;
    --pid-file) pid_file="$2"; shift 2 ;;
    *) echo "online.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
for number in "$port" "$ws_port"; do
  [[ "$number" =~ ^[0-9]+$ ]] && [ "$number" -ge 1 ] && [ "$number" -le 65535 ] ||
    { echo "online.sh: not a port: $number" >&2; exit 2; }
done

broker=$(command -v mosquitto || true)
[ -z "$broker" ] && [ -x /usr/sbin/mosquitto ] && broker=/usr/sbin/mosquitto
if [ -z "$broker" ]; then
  bash "$root/scripts/install-deps.sh" mosquitto >&2
  broker=/usr/sbin/mosquitto
fi

[ -z "$dir" ] && dir=$(mktemp -d "${TMPDIR:-/tmp}/cannonix-broker.XXXXXX")
mkdir -p "$dir"
dir="$(cd "$dir" && pwd)"
[ -z "$pid_file" ] && pid_file="$dir/mosquitto.pid"
config="$dir/mosquitto.conf"
# Started by root, mosquitto would drop to its own user, which cannot write
# our folder: a broker for local play runs as whoever starts it.
cat >"$config" <<CONF
per_listener_settings false
allow_anonymous true
listener $port $address
protocol mqtt
listener $ws_port $address
protocol websockets
persistence true
persistence_location $dir/
autosave_interval 5
max_packet_size 65536
max_queued_messages 10000
max_inflight_messages 0
set_tcp_nodelay true
log_dest file $dir/mosquitto.log
log_type error
log_type warning
log_type notice
user $(id -un)
CONF

if [ "$background" -eq 0 ]; then
  echo "mosquitto pid $$: mqtt://$address:$port, ws://$address:$ws_port (folder $dir)"
  exec "$broker" -c "$config"
fi

setsid "$broker" -c "$config" </dev/null >>"$dir/mosquitto.out" 2>&1 &
pid=$!
echo "$pid" >"$pid_file"
# Back once both listeners take connections (at most 10 s).
for _ in $(seq 100); do
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "online.sh: mosquitto did not start:" >&2
    tail -n 5 "$dir/mosquitto.log" "$dir/mosquitto.out" >&2 2>/dev/null || true
    exit 1
  fi
  if (exec 3<>"/dev/tcp/$address/$port") 2>/dev/null && (exec 3<>"/dev/tcp/$address/$ws_port") 2>/dev/null; then
    echo "$pid"
    exit 0
  fi
  sleep 0.1
done
echo "online.sh: mosquitto does not listen on $address:$port and $ws_port" >&2
kill "$pid" 2>/dev/null || true
exit 1
