#!/usr/bin/env bash
# test-web.sh: builds the web page into build-web/ and runs its tests in
# Debian's chromium, headless (ctest -L web; about two minutes on two
# cores). Installs what is missing first: Emscripten and chromium, and
# playwright-core as pinned in tests/web/package-lock.json.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh --web
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
tools/build-web.sh
ctest --test-dir build-web --output-on-failure -L web
