#!/usr/bin/env bash
# Installs what is missing, builds the game and runs it; arguments go to zq.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc)" --target zq
exec build/default/zq "$@"
