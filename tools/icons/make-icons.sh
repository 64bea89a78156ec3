#!/usr/bin/env bash
# Remakes data/*.ilb and the single icons data/*.ico from the Game-icons.net set (CC BY 3.0)
# and the list tools/icons/icons.txt. Needs node and npm; installs the packages into the build
# folder, never into the source tree.
# usage: tools/icons/make-icons.sh [BUILD_DIR] [--sheet SHEET.png]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
shift || true
work="$build/icons"
mkdir -p "$work"
[ -f "$work/package.json" ] || (cd "$work" && npm init -y >/dev/null)
[ -d "$work/node_modules/@iconify-json/game-icons" ] && [ -d "$work/node_modules/@resvg/resvg-wasm" ] ||
    (cd "$work" && npm install --no-audit --no-fund @iconify-json/game-icons@1.2.4 @resvg/resvg-wasm@2.6.2 >/dev/null)
node tools/icons/make-icons.mjs tools/icons/icons.txt "$work/node_modules" data "$@"
