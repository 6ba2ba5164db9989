#!/usr/bin/env bash
# Another build of the game (the web edition under node, the Windows one
# under Wine) plays the native tests' recorded games, and a demo hour,
# exactly as the native game does: the same exit status, printed text,
# screenshots, sound log, recording and score table, byte for byte.
# usage: tests/support/same_runs.sh LABEL NATIVE_ZQ 'OTHER COMMAND'
set -euo pipefail
cd "$(dirname "$0")/../.."
label="$1"
native="$(realpath "$2")"
other="$3"
golden="$PWD/tests/golden"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

names=()
arguments=()
scores=()
for file in "$golden"/*.args; do
  name="$(basename "$file" .args)"
  names+=("golden $name")
  arguments+=("$(sed "s|\$GOLDEN|'$golden'|g" "$file")")
  scores+=("$PWD/tests/fixtures/$name.sco")
done
for replay in "$PWD"/tests/*/replays/*.txt; do
  names+=("replay $(basename "$replay" .txt)")
  arguments+=("--headless --replay '$replay'")
  scores+=("")
done
names+=("demo hour")
arguments+=("--headless --until 3600000")
scores+=("")
names+=("damaged score table")
arguments+=("--headless --until 8000")
scores+=("$work/damaged.sco")
printf 'ANN\r\n 12x \r\n\x1a' >"$work/damaged.sco"

# Runs the game ($1: the command) with $2's arguments in the folder $3.
play() {
  mkdir -p "$3"
  if [ -f "$4" ]; then cp "$4" "$3/ZQ.SCO"; fi
  local status=0
  (cd "$3" && eval "$1 $2 --screenshot shot.png --sound-log sound.txt --record record.txt" >"$3/out" 2>"$3/err") ||
    status=$?
  echo "$status" >"$3/status"
}

failed=0
for i in "${!names[@]}"; do
  play "'$native'" "${arguments[$i]}" "$work/$i/native" "${scores[$i]}"
  play "$other" "${arguments[$i]}" "$work/$i/other" "${scores[$i]}"
  if diff -r "$work/$i/native" "$work/$i/other" >"$work/$i/diff"; then
    echo "same under $label: ${names[$i]} (status $(cat "$work/$i/native/status"))"
  else
    echo "DIFFERENT under $label: ${names[$i]}"
    head -20 "$work/$i/diff"
    failed=1
  fi
done
exit "$failed"
