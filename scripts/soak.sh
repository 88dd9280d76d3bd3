#!/usr/bin/env bash
# The soak: a million monkey events over every core on the sanitizer build (seeds 1, 2, ... of ten
# thousand events each), then a thousand SIGKILLs of a store writer, each followed by an integrity
# check and a read-back of every flushed value. Prints a table; exits 1 if anything failed.
#
#   VELKIN_SOAK_EVENTS (1000000)  VELKIN_SOAK_CHUNK (10000 a process)  VELKIN_SOAK_KILLS (1000)
#   VELKIN_SOAK_PRESET (asan)     VELKIN_JOBS (every core)             VELKIN_SOAK_TIMEOUT (1800 s a process)
set -uo pipefail
cd "$(dirname "$0")/.."
events="${VELKIN_SOAK_EVENTS:-1000000}"
chunk="${VELKIN_SOAK_CHUNK:-10000}"
kills="${VELKIN_SOAK_KILLS:-1000}"
preset="${VELKIN_SOAK_PRESET:-asan}"
jobs="${VELKIN_JOBS:-$(nproc)}"
limit="${VELKIN_SOAK_TIMEOUT:-1800}"
scripts/build.sh "$preset" >/dev/null || exit 2
sim="$PWD/build/$preset/velkin-sim"
tests="$PWD/build/$preset/tests/platform_tests"
out="$PWD/out/soak"
rm -rf "$out"
mkdir -p "$out"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:halt_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

processes=$(( (events + chunk - 1) / chunk ))
start=$(date +%s)
echo "soak: $events monkey events in $processes processes of $chunk on $jobs cores ($preset build)"
export sim out chunk limit
seq 1 "$processes" | xargs -P "$jobs" -I{} bash -c '
  timeout "$limit" "$sim" monkey --seed {} --events "$chunk" --data "$out/data-{}" --out "$out/failure-{}.script" \
    >"$out/{}.out" 2>"$out/{}.err"
  echo $? >"$out/{}.rc"
  rm -rf "$out/data-{}"'
monkey_seconds=$(( $(date +%s) - start ))

sum() { cat "$out"/*.out 2>/dev/null | awk -v k="$1" '$1 == k { s += $2 } END { print s + 0 }'; }
total_events=$(sum events)
total_runs=$(sum runs)
monkey_hangs=$(sum hangs)
failures=0; timeouts=0; crashes=0
for rc in "$out"/*.rc; do
  case "$(cat "$rc")" in
    0) ;;
    1) failures=$((failures + 1)) ;;
    124) timeouts=$((timeouts + 1)) ;;
    *) crashes=$((crashes + 1)) ;;
  esac
done
sanitizer=$(grep -l -E "ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:" "$out"/*.err 2>/dev/null | wc -l)

start=$(date +%s)
VELKIN_STORE_KILLS="$kills" "$tests" --gtest_filter=KeyValueStoreCrash.KilledWriterLeavesEveryFlushedValue \
  >"$out/kills.out" 2>&1
kill_rc=$?
kill_seconds=$(( $(date +%s) - start ))
kill_failures=$([ $kill_rc -eq 0 ] && echo 0 || grep -c "Failure" "$out/kills.out")

printf '\n%-34s %12s\n' "monkey" ""
printf '%-34s %12s\n' "events" "$total_events"
printf '%-34s %12s\n' "runs" "$total_runs"
printf '%-34s %12s\n' "failures (shrunk scripts in out/soak)" "$failures"
printf '%-34s %12s\n' "crashed processes" "$crashes"
printf '%-34s %12s\n' "sanitizer reports" "$sanitizer"
printf '%-34s %12s\n' "hangs (frame budget + timeouts)" "$((monkey_hangs + timeouts))"
printf '%-34s %12s\n' "wall time (s)" "$monkey_seconds"
printf '%-34s %12s\n' "store SIGKILLs" "$kills"
printf '%-34s %12s\n' "store failures" "$kill_failures"
printf '%-34s %12s\n' "wall time (s)" "$kill_seconds"
for f in "$out"/failure-*.script; do [ -e "$f" ] && echo "failure: $f"; done
[ "$failures" -eq 0 ] && [ "$crashes" -eq 0 ] && [ "$sanitizer" -eq 0 ] && [ "$timeouts" -eq 0 ] && [ "$kill_rc" -eq 0 ]
