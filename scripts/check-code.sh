#!/usr/bin/env bash
# The code as the project keeps it: every C and C++ file formatted as
# .clang-format says, and the sources under src/ that a native build
# compiles clean of the checks in .clang-tidy (their headers under src/ too).
# usage: scripts/check-code.sh [BUILD_FOLDER]   (default build/ci: a
# configured build with compile_commands.json)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/ci}"
scripts/install-deps.sh --check
mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.c')
clang-format --dry-run --Werror "${files[@]}"
echo "formatted as .clang-format says: ${#files[@]} files"
[ -f "$build/compile_commands.json" ] || { echo "no $build/compile_commands.json: configure it first" >&2; exit 2; }
# Only what the build compiles: the page's sources need emscripten's headers.
mapfile -t sources < <(git ls-files 'src/*.cpp' | while read -r f; do
  grep -q "\"file\": \"$PWD/$f\"" "$build/compile_commands.json" && echo "$f"
done)
printf '%s\n' "${sources[@]}" |
  xargs -P"$(nproc)" -n4 clang-tidy -p "$build" --quiet --warnings-as-errors='*' \
    --header-filter="^$PWD/src/" 2>/dev/null
echo "clean of clang-tidy's checks: ${#sources[@]} sources"
