#!/usr/bin/env bash
# A whole session of `velkin-sim play` under a virtual X server, driven by real X input (xdotool):
# the title is tapped, the prologue clicked through into the plane scene, the world placed with a
# click, the character pinched with Ctrl + drag and Ctrl + wheel, all of it recorded. The
# recording then replays headless with `velkin-sim run` to the very same trace, and the pinch
# left the character smaller. A screenshot of the window is kept (session.png).
#   xvfb_session_test.sh VELKIN_SIM OUT_DIR
set -euo pipefail
sim="$1"
out="$2"
rm -rf "$out"
mkdir -p "$out"
live="$out/live.jsonl"
replay="$out/replay.jsonl"
rec="$out/session.script"

# Every wait below is for something to happen, bounded; the bounds are this many times what an idle
# machine needs, since a loaded one (or the sanitizer build) runs the app well below real time.
patience="${VELKIN_TEST_PATIENCE:-3}"
started=$SECONDS

for tool in Xvfb xdotool import timeout; do
  command -v "$tool" >/dev/null || { echo "xvfb session: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done

pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT

# A display of our own: several of these sessions may start at once (both builds, other checkouts).
# Left to pick a free display itself (-displayfd alone), two servers starting together can settle on
# the same one; given a number, a server whose number is taken exits at once, leaving the other be.
# So each try takes a random number, and the server counts as started once it has said it is ready
# (-displayfd), is still running and answers.
start_xvfb() {
  local n
  for _ in $(seq 1 10); do
    n=$((100 + RANDOM % 30000))
    : >"$out/display"
    Xvfb ":$n" -displayfd 3 -screen 0 1400x1000x24 -nolisten tcp 3>"$out/display" >"$out/xvfb.log" 2>&1 &
    xvfb=$!
    pids+=("$xvfb")
    for _ in $(seq 1 $((100 * patience))); do
      kill -0 "$xvfb" 2>/dev/null || break
      if [ -s "$out/display" ] && DISPLAY=":$n" xdotool getdisplaygeometry >/dev/null 2>&1 && kill -0 "$xvfb" 2>/dev/null; then
        export DISPLAY=":$n"
        return 0
      fi
      sleep 0.1
    done
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
    echo "xvfb session: no X server on :$n; another number:" >&2
    tail -3 "$out/xvfb.log" >&2
  done
  return 1
}
start_xvfb || { echo "xvfb session: Xvfb did not start" >&2; exit 1; }

# No sound card here: SDL's disk driver takes the live sound as a speaker would, into a file.
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$out/sound.f32" "$sim" play --fresh --data "$out/data-live" --window 900x900 --record "$rec" \
  --trace "$live" --stats --quiet --shots "$out/shots" >"$out/play.log" 2>&1 &
play=$!
pids+=($play)

fail() {
  echo "xvfb session: $*" >&2
  echo "--- play.log" >&2; tail -20 "$out/play.log" >&2 || true
  echo "--- live trace (last lines)" >&2; tail -15 "$live" >&2 || true
  exit 1
}

# Waits until the live trace has a line matching the pattern, for `seconds` times the patience.
wait_for() {
  local pattern="$1" seconds=$((${2:-60} * patience))
  for _ in $(seq 1 $((seconds * 10))); do
    if grep -q -- "$pattern" "$live" 2>/dev/null; then
      echo "xvfb session: $pattern after $((SECONDS - started)) s"
      return 0
    fi
    kill -0 "$play" 2>/dev/null || fail "the preview ended while waiting for $pattern"
    sleep 0.1
  done
  fail "no $pattern within $seconds s"
}

# Lines of the recording matching a pattern. Each line reaches the file when its frame is done, so
# this counts what the app has taken, however far it runs behind the X input.
recorded() {
  local n
  n=$(grep -c -- "$1" "$rec" 2>/dev/null || true)
  echo "${n:-0}"
}
# Waits (bounded) until the recording has at least `count` lines matching the pattern.
wait_recorded() {
  local pattern="$1" count="$2"
  for _ in $(seq 1 $((100 * patience))); do
    [ "$(recorded "$pattern")" -ge "$count" ] && return 0
    kill -0 "$play" 2>/dev/null || fail "the preview ended while waiting for $pattern in the recording"
    sleep 0.05
  done
  fail "the recording has fewer than $count lines of $pattern"
}
# Holds a key until the app has moved the camera on `frames` frames: a held key moves it each
# frame, so the walk is the same however fast the app's frames come.
hold_key() {
  local key="$1" frames="$2" before
  before=$(recorded '^camera ')
  xdotool keydown "$key"
  wait_recorded '^camera ' $((before + frames))
  xdotool keyup "$key"
}

wid=$(timeout $((60 * patience)) xdotool search --sync --name "velkin-sim play" | head -1 || true)
[ -n "$wid" ] || fail "no window"
# --window 900x900: the panel takes 440 pixels on the right; the phone's screen (9:16) is fitted
# into the 460 x 900 on the left: 460 x 817 from (0, 41).
phone_x=0; phone_y=41; phone_w=460; phone_h=817
# u, v: a point of the phone's screen as fractions from its bottom left.
at() { awk -v u="$1" -v v="$2" -v x="$phone_x" -v y="$phone_y" -v w="$phone_w" -v h="$phone_h" \
  'BEGIN { printf "%d %d", x + u * w, y + (1 - v) * h }'; }
click() { local p; p=$(at "$1" "$2"); xdotool mousemove --window "$wid" $p click 1; }

# Clicks at a point every `pause` seconds until the live trace has the pattern; the app's clock
# may run slower than the wall's on a loaded machine, so no wait here counts on its pace.
click_until() {
  local u="$1" v="$2" pattern="$3" pause="$4" tries="$5"
  for _ in $(seq 1 $((tries * patience))); do
    grep -q -- "$pattern" "$live" 2>/dev/null && { echo "xvfb session: $pattern after $((SECONDS - started)) s"; return 0; }
    kill -0 "$play" 2>/dev/null || fail "the preview ended while waiting for $pattern"
    click "$u" "$v"
    sleep "$pause"
  done
  wait_for "$pattern" 10
}

wait_for '"kind":"scene","text":"Title"' 60
sleep 1.5
click_until 0.5 0.5 '"kind":"scene","text":"AR"' 1.5 40
wait_for '"text":"STORY"' 30
sleep 4
# The prologue: a click completes the typing, the next turns the page.
click_until 0.625 0.26 '"text":"PLANE_SEARCH"' 0.35 150
# Walk back a little (S) and look a little down (Down arrow), so the floor comes into view.
xdotool mousemove --window "$wid" 700 450
hold_key s 18
hold_key Down 3
wait_for '"text":"PLANEDETECTED"' 30
click_until 0.5 0.5 '"text":"VELKIN_SUMMON"' 1 20
wait_for '"kind":"timeline","text":"Sleep"' 20
sleep 1
# A touch on him wakes him: he sleeps at his chair, beside the world's centre, so try where he
# may be (round after round: the app's clock may run slow) until he wakes.
for _ in $(seq 1 $((3 * patience))); do
  for uv in "0.5 0.5" "0.42 0.58" "0.58 0.58" "0.35 0.62" "0.65 0.62" "0.5 0.65" "0.42 0.7" "0.58 0.7" \
            "0.3 0.5" "0.7 0.5" "0.5 0.75" "0.35 0.75" "0.65 0.75"; do
    grep -q '"text":"VELKIN_MOTION_SELECT"' "$live" && break 2
    click $uv
    sleep 0.6
  done
done
wait_for '"text":"VELKIN_MOTION_SELECT"' 40
sleep 1
click_until 0.5 0.315 '"kind":"popup-close","text":"HowToPlayFirstPopup"' 1.5 15   # the how-to popup's close button
sleep 1
# Ctrl + drag to the left: the two fingers close in.
p=$(at 0.625 0.46)
# Each step waits for the app to take the last (a line of the recording), so that no two fall into
# one frame of a slow app and the fingers really move between going down and up.
downs=$(recorded 'down 1 ')
xdotool mousemove --window "$wid" $p keydown ctrl mousedown 1
wait_recorded 'down 1 ' $((downs + 1))
sleep 0.3
moves=$(recorded 'move 1 ')
for dx in 20 40 60 80 100 120; do
  xdotool mousemove --window "$wid" $(awk -v p="$p" -v d="$dx" 'BEGIN { split(p, a, " "); printf "%d %d", a[1] - d, a[2] }')
  moves=$((moves + 1))
  wait_recorded 'move 1 ' $moves
  sleep 0.15
done
sleep 0.3
ups=$(recorded 'up 1')
xdotool mouseup 1 keyup ctrl
wait_recorded 'up 1' $((ups + 1))
sleep 1
# Ctrl + wheel down: closer still.
xdotool mousemove --window "$wid" $p keydown ctrl
for _ in 1 2 3; do
  xdotool click 5
  moves=$((moves + 1))
  wait_recorded 'move 1 ' $moves
  sleep 0.1
done
xdotool keyup ctrl
sleep 1
# F saves the frame; once it is there the app has taken every input before it.
xdotool key F
for _ in $(seq 1 $((100 * patience))); do
  [ -n "$(ls -A "$out/shots" 2>/dev/null)" ] && break
  sleep 0.1
done
[ -n "$(ls -A "$out/shots" 2>/dev/null)" ] || fail "no frame saved after F"
import -window root "$out/session.png"
kill -TERM "$play"
wait "$play" || fail "play exited with $?"

grep -q '^options .*--fresh' "$rec" || fail "the recording has no options line"
grep -q '; move 1 ' "$rec" || fail "the recording has no two-finger frames"
grep -q '^camera ' "$rec" || fail "the recording has no camera poses"
grep -q 'input → shown' "$out/play.log" || fail "no --stats"
# The title music and the voices reached the speaker: the sound file is not silence.
[ "$(head -c 4000000 "$out/sound.f32" | tr -d '\000' | head -c 1000 | wc -c)" -eq 1000 ] || fail "no sound was played"

# The replay, headless; the recording's own options line gives --fresh and the seed. The pinch
# must have left the character smaller.
cp "$rec" "$out/check.script"
echo 'expect scale "Anchor/AR_World(Clone)/ElvarnCharacter" 0.3 0.97' >>"$out/check.script"
"$sim" run "$out/check.script" --data "$out/data-replay" --trace "$replay" --quiet >"$out/replay.log" 2>&1 ||
  { cat "$out/replay.log" >&2; fail "the replay failed"; }
grep -v '"kind":"expect"' "$replay" >"$out/replay.cmp"
if ! cmp -s "$live" "$out/replay.cmp"; then
  diff "$live" "$out/replay.cmp" | head -20 >&2
  fail "the replay's trace differs from the live session's"
fi
# A script played in the window (--script), then on live until --quit-after: its recording replays
# to the window's trace too.
printf 'options --seed 1 --fresh\nwait 45f\ndown 0 540 960; up 0\nwait 60f\n' >"$out/short.script"
SDL_AUDIODRIVER=dummy "$sim" play --script "$out/short.script" --data "$out/data-short" --window 600x500 \
  --quit-after 4 --record "$out/short-again.script" --trace "$out/short.jsonl" --quiet >"$out/short.log" 2>&1 ||
  fail "play --script exited with $?"
grep -q '"kind":"scene","text":"AR"' "$out/short.jsonl" || fail "the script did not play in the window"
"$sim" run "$out/short-again.script" --data "$out/data-short-replay" --trace "$out/short-replay.jsonl" --quiet \
  >/dev/null 2>&1 || fail "the replay of the window's script session failed"
cmp -s "$out/short.jsonl" "$out/short-replay.jsonl" || fail "the script session's replay differs"

# No audio device at all: a warning, and the session plays on silent.
SDL_AUDIODRIVER=no-such-driver "$sim" play --fresh --data "$out/data-silent" --window 600x500 --quit-after 0.5 \
  --quiet >"$out/silent.log" 2>&1 || fail "play without sound exited with $?"
grep -q 'warning: no audio.*playing silent' "$out/silent.log" || fail "no warning without an audio device"

echo "xvfb session: $(wc -l <"$live") trace lines alike live and replayed, $(grep -c . "$rec") recorded lines"
grep -E '^(frames|app step|render|  of which|present|frame total|input)' "$out/play.log"
