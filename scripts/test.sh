#!/usr/bin/env bash
# Installs what is missing, builds the game and its tests and runs them.
# PRESET=ci turns warnings into errors; PRESET=asan runs under ASan+UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${PRESET:-default}"
scripts/install-deps.sh
cmake --preset "$preset"
cmake --build --preset "$preset" -j"$(nproc)"
ctest --preset "$preset"
