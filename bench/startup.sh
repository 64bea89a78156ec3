#!/usr/bin/env bash
# Start to first map paint: the real program opening a copy of the sample world under Xvfb,
# against a minimal Qt window on the same display; each started in turn, medians of the runs.
# The same window with the GIS library's shared libraries loaded as well shows what linking them
# costs (the program links them for import and export).
# Usage: bench/startup.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=${1:-build-bench}
runs=${2:-15}
here=$(cd "$(dirname "$0")/.." && pwd)
program="$build/bin/tessany"
peer="$build/bin/minimal_window"
gis=$(ldd "$program" | awk '/libgdal/ { print $3 }')

work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
while [ ! -s "$work/display" ]; do sleep 0.05; done
export DISPLAY=":$(cat "$work/display")" QT_QPA_PLATFORM=xcb HOME="$work/home"
export XDG_CONFIG_HOME="$work/home/.config" TESSANY_EXIT_AFTER_FIRST_PAINT=1
mkdir -p "$XDG_CONFIG_HOME"

# Milliseconds from start to the end of the process, which ends right after the first paint.
elapsed() {
  local t0 t1
  t0=$(date +%s%N)
  timeout 60 "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
  t1=$(date +%s%N)
  echo $(((t1 - t0) / 1000))
}
median() { sort -n | awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.1f", m / 1000 }'; }

: >"$work/ours"
: >"$work/peer"
: >"$work/linked"
for ((i = 0; i < runs; i++)); do
  # A fresh copy of the sample world and fresh settings each time, as on a first start.
  rm -rf "$work/world" "$work/home/.config"/*
  cp -r "$here/examples" "$work/world"
  elapsed "$program" "$work/world/saltmarch.wld" >>"$work/ours"
  elapsed "$peer" >>"$work/peer"
  elapsed env LD_PRELOAD="$gis" "$peer" >>"$work/linked"
done
ours=$(median <"$work/ours")
base=$(median <"$work/peer")
linked=$(median <"$work/linked")
echo "start to first map paint, saltmarch.wld: $ours ms (median of $runs)"
echo "minimal Qt window, start to first paint: $base ms (median of $runs)"
echo "the same window with $(basename "$gis") and its libraries loaded: $linked ms"
awk -v a="$ours" -v b="$base" -v l="$linked" 'BEGIN {
  printf "ours / minimal window: %.2f (target at most 1.3); linked window / minimal window: %.2f\n", a / b, l / b }'
