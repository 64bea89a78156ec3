#!/usr/bin/env bash
# Runs every benchmark program; each prints its own figures and ratios against its peers.
set -euo pipefail
build=${1:-build-bench}
for bin in "$build"/bin/bench_*; do
  echo "== $(basename "$bin")"
  "$bin" --benchmark_counters_tabular=true
done
echo "== startup"
bash "$(dirname "$0")/startup.sh" "$build"
