#!/usr/bin/env bash
# The game built for node plays the native tests' recorded games, and a demo
# hour, exactly as the native game does: the same exit status, printed
# text, screenshots, sound log, recording and score table, byte for byte.
# usage: tests/web/node_replays.sh NATIVE_ZQ WEB_ZQ_JS
set -euo pipefail
cd "$(dirname "$0")/../.."
exec tests/support/same_runs.sh node "$1" "node --no-experimental-fetch '$(realpath "$2")'"
