#!/bin/sh
# Makes examples/ again from the campaign program: builds it in BUILD (default: build) and
# writes the campaign into examples/, borrowing the coastline from data/coast.lib.
set -e
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-build}
case $build in /*) ;; *) build=$root/$build ;; esac
[ -f "$build/build.ninja" ] || cmake -S "$root" -B "$build" -G Ninja
ninja -C "$build" tessany-campaign
mkdir -p "$root/examples"
"$build/bin/tessany-campaign" "$root/examples" "$root/data/coast.lib"
