#!/usr/bin/env bash
# Installs what is missing, builds the release and the sanitizer builds, and runs every test in both.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs="${VELKIN_JOBS:-$(nproc)}"
status=0
for preset in release asan; do
  echo "== $preset build"
  scripts/build.sh "$preset"
  echo "== $preset tests"
  ctest --preset "$preset" -j "$jobs" || status=1
done
exit $status
