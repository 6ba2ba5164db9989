#!/usr/bin/env bash
# Only src/host/ touches the machine: nothing above it includes a system,
# SDL or emscripten header or reads the environment. Prints each line that
# does and fails; `check-layers.sh [src folder]`.
set -euo pipefail
src="${1:-$(dirname "$0")/../src}"
found=$(grep -rnE --include='*.cpp' --include='*.h' \
  -e '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](unistd\.h|fcntl\.h|sys/[^>]*|csignal|signal\.h|thread|SDL[^>]*|emscripten[^>]*)[>"]' \
  -e '\bgetenv[[:space:]]*\(' \
  "$src" | grep -v "^$src/host/" || true)
if [[ -n "$found" ]]; then
  echo "outside src/host/, these touch the machine directly:" >&2
  echo "$found" >&2
  exit 1
fi
