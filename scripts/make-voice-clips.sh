#!/usr/bin/env bash
# Makes the character's voice clips under content/VOICE/ with espeak-ng (Debian package espeak-ng).
# The clips are committed; run this only to change them. Output: mono 22.05 kHz 16-bit WAV.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v espeak-ng >/dev/null || { echo "espeak-ng is missing: apt-get install espeak-ng" >&2; exit 1; }
out=content/VOICE
mkdir -p "$out"

# name|text. The timelines name these clips (PlayVoice); keep the two in step.
clips=(
  "sleep_suu|すう、すう"
  "sleep_munya|むにゃ"
  "getup_ohayo|ふああ、おはよう"
  "idle_fufu|ふふっ"
  "idle_naani|なあに"
  "idle_hima|ひまだなあ"
  "idle_kocchi|こっちだよ"
  "idle_mitete|みてて"
  "magic_ikuyo|いくよ"
  "magic_ei|えいっ"
  "whisper_kite|ちかくにきて"
  "whisper_naisho|ないしょだよ"
  "leave_matane|またね"
)

for entry in "${clips[@]}"; do
  name="${entry%%|*}"
  text="${entry#*|}"
  # A higher, slightly quick voice for the small character.
  espeak-ng -v ja -p 75 -s 160 -a 160 -w "$out/$name.wav" "$text"
  size=$(stat -c %s "$out/$name.wav")
  if (( size > 100000 )); then
    echo "$out/$name.wav is $size bytes; keep voice clips under 100 KB" >&2
    exit 1
  fi
  echo "$out/$name.wav $size bytes"
done
