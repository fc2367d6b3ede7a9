#!/usr/bin/env bash
# The page on a bad network: bash online_faults.sh SITE CANNONIX_HEADLESS.
# The page (chromium, the site's server and online_faults.test.mjs, all in
# namespace p1) hosts a set against cannonix-headless in p2 through the
# broker's namespace (../netfaults/net.sh): 150 +- 30 ms each way and 5 %
# loss on both links, and the page cut off for 10 s mid-set.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../netfaults/net.sh"
nf_require
site="$(realpath "$1")"
headless="$(realpath "$2")"
nf_setup p1 p2
nf_broker_start
nf_delay p1 150 30
nf_delay p2 150 30
nf_loss p1 5
nf_loss p2 5

# The guest the test starts runs in p2.
printf '#!/bin/sh\nexec ip netns exec %s %s "$@"\n' "$(nf_ns p2)" "$headless" >"$NF_DIR/headless-in-p2"
chmod +x "$NF_DIR/headless-in-p2"
export CANNONIX_FAULTS_GUEST="$NF_DIR/headless-in-p2" CANNONIX_FAULTS_MARK="$NF_DIR/mid-set"
export CANNONIX_FAULTS_TCP="mqtt://$NF_BROKER_IP:$NF_BROKER_PORT" CANNONIX_FAULTS_WS="ws://$NF_BROKER_IP:$NF_BROKER_WS_PORT"
nf_spawn p1 "$NF_DIR/page.log" bash "$here/run.sh" "$site" "$headless" online_faults.test.mjs
page=$NF_PID

if nf_await_line "$NF_DIR/mid-set" . 150 >/dev/null 2>&1; then
  echo "the page cut off for 10 s at: $(cat "$NF_DIR/mid-set")"
  nf_partition p1 10
fi
nf_wait_for 400 nf_gone "$page" || nf_die "the page's test still going after 400 s: $(cat "$NF_DIR/page.log")"
code=0
wait "$page" || code=$?
cat "$NF_DIR/page.log"
exit "$code"
