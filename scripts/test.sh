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
# A smoke run of every fuzz target (a few seconds each). It needs a third, clang build of the project,
# so it runs when asked: VELKIN_FUZZ_SMOKE=1.
if [ "${VELKIN_FUZZ_SMOKE:-0}" = 1 ]; then
  echo "== fuzz smoke"
  VELKIN_FUZZ_SECONDS="${VELKIN_FUZZ_SECONDS:-5}" scripts/fuzz.sh || status=1
fi
exit $status
