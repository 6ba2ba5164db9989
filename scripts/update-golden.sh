#!/usr/bin/env bash
# Makes the golden pictures in tests/golden/ again. Each NAME.args there
# holds the arguments of a run of the game (headless, with its --until or
# --replay; $GOLDEN stands for the golden folder) whose final screen becomes
# NAME.png; a score table tests/fixtures/NAME.sco is the run's "ZQ.SCO".
# Without names every golden is made again; with names only those.
# Look at each new picture before committing it.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${PRESET:-ci}"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j"$(nproc)" --target zq >/dev/null
zq="$PWD/build/$preset/zq"
golden="$PWD/tests/golden"
names=("$@")
if [ "${#names[@]}" -eq 0 ]; then
  for f in "$golden"/*.args; do names+=("$(basename "$f" .args)"); done
fi
for name in "${names[@]}"; do
  work="$(mktemp -d)"
  scores="$PWD/tests/fixtures/$name.sco"
  if [ -f "$scores" ]; then cp "$scores" "$work/ZQ.SCO"; fi
  args="$(sed "s|\$GOLDEN|'$golden'|g" "$golden/$name.args")"
  (cd "$work" && eval "\"\$zq\" $args --screenshot shot.png")
  cp "$work/shot.png" "$golden/$name.png"
  rm -rf "$work"
  echo "made tests/golden/$name.png"
done
