#!/usr/bin/env bash
# Runs every harness for FUZZ_SECONDS (default 600) each, with its corpus folder under fuzz/corpus.
# A single allocation above the largest picture the program takes (100 megapixels of 4 bytes,
# 382 MiB) counts as a failure.
set -euo pipefail
build=${1:-build-fuzz}
seconds=${FUZZ_SECONDS:-600}
cd "$(dirname "$0")/.."
for bin in "$build"/bin/fuzz_*; do
  name=$(basename "$bin")
  mkdir -p "fuzz/corpus/$name" "$build/artifacts/$name"
  echo "== $name for ${seconds}s"
  mkdir -p "$build/corpus-$name"; "$bin" -max_total_time="$seconds" -malloc_limit_mb=400 -artifact_prefix="$build/artifacts/$name/" "$build/corpus-$name" "fuzz/corpus/$name" 2>&1 | tail -3
done
