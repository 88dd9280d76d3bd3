#!/usr/bin/env bash
# Builds the fuzz preset (clang-14, libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer)
# and runs every target under fuzz/ for a set time, seeded from the shipped content. Inputs that
# crash go to out/fuzz/<target>/crash-*; each one found is to become a case in the tests.
#
#   VELKIN_FUZZ_SECONDS (60 a target)   VELKIN_FUZZ_TARGETS ("script room ...", default all)   VELKIN_JOBS
set -uo pipefail
cd "$(dirname "$0")/.."
seconds="${VELKIN_FUZZ_SECONDS:-60}"
jobs="${VELKIN_JOBS:-$(nproc)}"
all="script profile room scene timeline story store model png audio"
targets="${VELKIN_FUZZ_TARGETS:-$all}"
cmake --preset fuzz >/dev/null || exit 2
build_targets=""
for t in $targets; do build_targets="$build_targets ${t}_fuzz"; done
cmake --build --preset fuzz -j "$jobs" --target $build_targets >/dev/null || exit 2

content="$PWD/content"
out="$PWD/out/fuzz"
mkdir -p "$out"

# The seeds: the shipped files each parser reads (the corpus each target grows is kept between runs).
seed() {
  local target="$1"; shift
  mkdir -p "$out/$target/seeds"
  for f in "$@"; do [ -f "$f" ] && cp "$f" "$out/$target/seeds/$(echo "$f" | tr '/' '_')"; done
}
seed script "$content"/scripts/* tests/flows/*.script
seed room "$content"/rooms/*.json tests/fixtures/rooms/*.json
printf '{"platform": "ios", "screen": [1170, 2532], "camera": "refused", "ar": "fatal"}' >"$out/profile.json"
seed profile "$out/profile.json"
seed scene "$content"/scenes/*.json "$content"/templates/*.json
seed timeline "$content"/TIMELINE/*.json
seed story "$content"/STORY/*.json
seed model $(find "$content/MODEL" -name '*.glb' -size -100k)
seed png $(find "$content" -name '*.png' -size -40k)
seed audio "$content"/SE/*.wav "$content"/SOUND/*.ogg "$content"/VOICE/*.wav
if [ ! -f "$out/store.db" ]; then
  build/fuzz/velkin-sim run "$content/scripts/demo" --fresh --quiet --data "$out/store-data" >/dev/null 2>&1
  cp "$out/store-data/store.db" "$out/store.db" 2>/dev/null
fi
seed store "$out/store.db"

# The leak check at exit misreads some thread-local blocks without this (docs/reliability.md).
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:intercept_tls_get_addr=0}"
printf '%-10s %12s %10s %8s\n' target runs corpus crashes
status=0
for t in $targets; do
  mkdir -p "$out/$t/corpus"
  "build/fuzz/fuzz/${t}_fuzz" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$out/$t/" \
    -max_len=65536 "$out/$t/corpus" "$out/$t/seeds" >"$out/$t/log.txt" 2>&1
  rc=$?
  runs=$(awk '/stat::number_of_executed_units/ { print $2 }' "$out/$t/log.txt" | tail -1)
  corpus=$(ls "$out/$t/corpus" | wc -l)
  crashes=$(ls "$out/$t" | grep -c -E '^(crash|leak|timeout|oom)-')
  printf '%-10s %12s %10s %8s\n' "$t" "${runs:-?}" "$corpus" "$crashes"
  [ $rc -ne 0 ] && status=1
done
exit $status
