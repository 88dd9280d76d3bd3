#!/usr/bin/env bash
# Builds the release preset, runs every benchmark program under bench/ and prints a table of every
# benchmark against its target (bench/targets.txt). The rendering benchmarks run again with two
# llvmpipe threads (LP_NUM_THREADS=2) and the PNG encoder again on two cores (taskset -c 0,1), as a
# two-core machine has them, and the monkey again on one core (taskset -c 0). Extra arguments go to
# every program (e.g. --benchmark_filter=Png).
# The results stay in build/release/bench-results/ (JSON); the exit code says whether all targets held.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh release
out=build/release/bench-results
rm -rf "$out"
mkdir -p "$out"
run() {  # NAME-IN-RESULTS PROGRAM [ENV...]
  local name=$1 program=$2
  shift 2
  echo "== $name"
  env "$@" "$program" --benchmark_min_time=0.2 --benchmark_out="$out/$name.json" --benchmark_out_format=json \
    "${extra[@]}"
}
extra=("$@")
for b in build/release/bench/*_bench; do
  run "$(basename "$b")" "$b"
done
for b in render_bench capture_bench model_bench preview_bench; do
  run "$b@LP_NUM_THREADS=2" "build/release/bench/$b" LP_NUM_THREADS=2
done
if command -v taskset >/dev/null; then
  echo "== png_bench@2cores"
  taskset -c 0,1 build/release/bench/png_bench --benchmark_min_time=0.2 --benchmark_filter=BM_EncodeOursRendered \
    --benchmark_out="$out/png_bench@2cores.json" --benchmark_out_format=json
  echo "== monkey_bench@1core"
  taskset -c 0 build/release/bench/monkey_bench --benchmark_out="$out/monkey_bench@1core.json" \
    --benchmark_out_format=json "${extra[@]}"
fi
echo
python3 scripts/bench_table.py bench/targets.txt "$out"
