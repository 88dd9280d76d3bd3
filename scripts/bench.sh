#!/usr/bin/env bash
# Builds the release preset and runs every benchmark program under bench/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh release
for b in build/release/bench/*_bench; do
  echo "== $(basename "$b")"
  "$b" --benchmark_min_time=0.2 "$@"
done
