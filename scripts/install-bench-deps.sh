#!/usr/bin/env bash
# Installs what the measuring kit in bench/ needs on a Debian machine, once:
# Google Benchmark, a virtual X display with its tools, the X Damage and XTest
# headers for the window probe, and perf for the flight's user probes.
set -euo pipefail

bash "$(dirname "${BASH_SOURCE[0]}")/install-deps.sh" libbenchmark-dev x11-utils libx11-dev libxdamage-dev libxtst-dev linux-perf
