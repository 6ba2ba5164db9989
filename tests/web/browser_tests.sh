#!/usr/bin/env bash
# The web edition's page in Debian's chromium (headless), against the
# native game: the same pictures, sound log, score table and errors, keys
# typed and touched as a player would.
# usage: tests/web/browser_tests.sh NATIVE_ZQ SITE_DIR (build/web/site)
set -euo pipefail
cd "$(dirname "$0")/../.."
export ZQ_NATIVE="$(realpath "$1")"
export ZQ_PAGE_DIR="$(realpath "$2")"
cd tests/web
[ -d node_modules/playwright-core ] || npm ci --no-audit --no-fund --loglevel=error
exec node --test page_test.mjs site_test.mjs
