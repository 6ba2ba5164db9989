#!/usr/bin/env bash
# Installs what the game needs to build, builds the game alone and starts it
# with its high scores in the player's own folder; arguments go to zq. A line
# per step; a step that fails shows its whole output.
set -euo pipefail
cd "$(dirname "$0")/.."
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
step() {
  local what="$1"
  shift
  echo "zq: $what"
  if ! "$@" >"$log" 2>&1; then
    cat "$log" >&2
    echo "zq: $what failed" >&2
    exit 1
  fi
}
step "installing the packages the game needs (when missing)" scripts/install-deps.sh --play
step "configuring (build/release)" cmake --preset release
step "building" cmake --build --preset release -j"$(nproc)" --target zq
echo "zq: starting; the high scores live in ${XDG_DATA_HOME:-$HOME/.local/share}/zq"
exec build/release/zq --user-folder "$@"
