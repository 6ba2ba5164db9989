#!/usr/bin/env bash
# What the web edition costs: the same headless demo run (GAME_HOURS of game
# clock, default 10) with the native Release build, the node build as CI has
# it (Asyncify, as the page needs) and the same objects linked without
# Asyncify; RUNS interleaved runs of each (default 5), medians and ratios to
# native. Then the sizes of build/web/'s wasm and js files, raw and gzipped.
set -euo pipefail
cd "$(dirname "$0")/../.."
runs="${RUNS:-5}"
until_ms=$((${GAME_HOURS:-10} * 3600000))
export NODE_PATH=/usr/share/nodejs
cmake --preset bench >/dev/null
cmake --build --preset bench -j8 --target zq >/dev/null
scripts/web.sh build >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
(cd build/web && em++ -O3 -fexceptions -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1 \
  -sENVIRONMENT=node -sNODERAWFS=1 --js-library ../../src/host/node_files.js \
  @CMakeFiles/zq.dir/objects1 @CMakeFiles/zq.dir/linkLibs.rsp -o "$work/plain.js")

declare -A commands=(
  [native]="'$PWD/build/bench/zq'"
  [asyncify]="node --no-experimental-fetch '$PWD/build/web/zq.js'"
  [plain]="node --no-experimental-fetch '$work/plain.js'"
)
order=(native asyncify plain)
for ((i = 0; i < runs; i++)); do
  for name in "${order[@]}"; do
    start=$(date +%s%N)
    (cd "$work" && eval "${commands[$name]} --headless --until $until_ms")
    echo $((($(date +%s%N) - start) / 1000000)) >>"$work/$name.ms"
  done
done
median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
native_ms=$(median "$work/native.ms")
echo "${GAME_HOURS:-10} game hours headless, median of $runs runs each:"
for name in "${order[@]}"; do
  ms=$(median "$work/$name.ms")
  awk -v n="$name" -v ms="$ms" -v ref="$native_ms" \
    'BEGIN { printf "  %-9s %7.0f ms  %5.2fx native  (%.0fx real time)\n", n, ms, ms / ref, '"$until_ms"' / ms }'
done
echo "build/web/site sizes (bytes, raw and gzip -9):"
for f in build/web/site/*.wasm build/web/site/*.js build/web/site/*.html; do
  [ -f "$f" ] || continue
  printf "  %-24s %8d %8d\n" "${f#build/web/site/}" "$(stat -c %s "$f")" "$(gzip -9c "$f" | wc -c)"
done
