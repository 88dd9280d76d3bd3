#!/usr/bin/env bash
# Makes the interface sounds (content/SE/) and the title music (content/SOUND/) with sox. The
# generated files are committed; the build does not run this. Needs sox with Ogg Vorbis support.
set -euo pipefail
cd "$(dirname "$0")/.."
se=content/SE
sound=content/SOUND
mkdir -p "$se" "$sound"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Short mono 16-bit effects at 22.05 kHz.
fmt=(-r 22050 -c 1 -b 16)
# A rising two-tone chime.
sox -n "${fmt[@]}" "$tmp/a.wav" synth 0.05 sine 1318.5 fade q 0.005 0.05 0.02
sox -n "${fmt[@]}" "$tmp/b.wav" synth 0.11 sine 1975.5 fade q 0.005 0.11 0.08
sox "$tmp/a.wav" "$tmp/b.wav" "$se/ok.wav" vol 0.6
# A falling soft tone.
sox -n "${fmt[@]}" "$se/cancel.wav" synth 0.14 sine 880-587 fade q 0.005 0.14 0.09 vol 0.5
# A shutter: two clicks of filtered noise.
sox -n "${fmt[@]}" "$tmp/c1.wav" synth 0.04 whitenoise fade q 0.001 0.04 0.035 highpass 1800
sox -n "${fmt[@]}" "$tmp/c2.wav" synth 0.09 brownnoise fade q 0.002 0.09 0.08 highpass 900
sox "$tmp/c1.wav" "$tmp/c2.wav" "$se/camera.wav" vol 0.8

# The title music: an eight-bar plucked melody over a soft pad, looped by the app.
notes=(E5 B4 G5 F#5  E5 D5 B4 -  C5 E5 A5 G5  F#5 D5 E5 -)
i=0
for n in "${notes[@]}"; do
  if [ "$n" = "-" ]; then
    sox -n -r 22050 -c 1 "$tmp/n$(printf %02d $i).wav" trim 0 0.5
  else
    sox -n -r 22050 -c 1 "$tmp/n$(printf %02d $i).wav" synth 0.5 pluck "$n" fade q 0.01 0.5 0.2 vol 0.5
  fi
  i=$((i + 1))
done
sox "$tmp"/n*.wav "$tmp/melody.wav"
sox -n -r 22050 -c 1 "$tmp/pad1.wav" synth 4 sine E3 synth 4 sine mix B3 fade q 0.3 4 0.3 vol 0.15
sox -n -r 22050 -c 1 "$tmp/pad2.wav" synth 4 sine C3 synth 4 sine mix G3 fade q 0.3 4 0.3 vol 0.15
sox "$tmp/pad1.wav" "$tmp/pad2.wav" "$tmp/pad.wav"
sox -m "$tmp/melody.wav" "$tmp/pad.wav" -C 0 "$sound/Title.ogg" trim 0 8
ls -l "$se" "$sound"
