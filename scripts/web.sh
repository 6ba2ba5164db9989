#!/usr/bin/env bash
# The web edition: installs what is missing (Debian's emscripten, node, npm
# and chromium; the browser tests' npm packages from their lock file),
# builds it into build/web/ with the `web` preset and serves the page's
# folder, build/web/site/, on 127.0.0.1 (port PORT, default 8080) with
# compression and no folder listings. `scripts/web.sh build` only builds.
set -euo pipefail
cd "$(dirname "$0")/.."
mode="${1:-serve}"
case "$mode" in
  build | serve) ;;
  *)
    echo "usage: scripts/web.sh [build]" >&2
    exit 2
    ;;
esac

scripts/install-deps.sh --web

tests_web=tests/web
if [ -f "$tests_web/package-lock.json" ] &&
  [ ! "$tests_web/node_modules/.package-lock.json" -nt "$tests_web/package-lock.json" ]; then
  (cd "$tests_web" && npm ci --no-audit --no-fund --loglevel=error)
fi

cmake --preset web >/dev/null
cmake --build --preset web -j"$(nproc)"
[ "$mode" = build ] && exit 0

port="${PORT:-8080}"
echo "The game is at http://127.0.0.1:$port/ (Ctrl+C ends the server)"
exec python3 scripts/web_server.py build/web/site "$port" >/dev/null
