#!/usr/bin/env bash
# Remakes data/coast.lib from the Natural Earth land outlines of the npm package world-atlas
# (public domain). Needs node and npm; installs the package into the build folder.
# usage: tools/coastlib/make-coast-lib.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
work="$build/coastlib"
mkdir -p "$work"
[ -f "$work/package.json" ] || (cd "$work" && npm init -y >/dev/null)
[ -d "$work/node_modules/world-atlas" ] || (cd "$work" && npm install --no-audit --no-fund world-atlas@2 >/dev/null)
cmake --build "$build" --target tessany-coastlib
node tools/coastlib/extract.mjs "$work/node_modules/world-atlas/land-50m.json" 8 300 3000 > "$work/coastlines.txt"
"$build/bin/tessany-coastlib" "$work/coastlines.txt" data/coast.lib
