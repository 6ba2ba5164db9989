#!/usr/bin/env bash
# The sound through private sound servers (tests/sound/server_test.py), one
# run after the other so that none takes the machine from another: PipeWire
# with its quantum changing (150 s), PulseAudio 16 (150 s), and a restart of
# the PipeWire session (40 s).
# usage: tests/sound/run.sh BUILD_FOLDER   (with zq, zq_pw_capture and zq_sound_capture)
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:?usage: tests/sound/run.sh BUILD_FOLDER}"
scripts/install-deps.sh --sound
failed=0
for mode in pipewire pulseaudio restart; do
  echo "== $mode"
  python3 tests/sound/server_test.py "$build" "$mode" || failed=$((failed + 1))
done
echo "sound servers: $((3 - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
