#!/usr/bin/env bash
# test-web.sh [--build-only] [ENGINE...]: builds the web page
# into build-web/ and runs its tests in the engines named (chromium, firefox,
# webkit; all three by default), one after another (ctest -L web; about 7¾
# minutes for all three on 15 cores beside the rest of the test command,
# 2026-12-19): Debian's chromium, headless, through
# playwright-core; Firefox ESR through puppeteer-core; WebKitGTK's
# MiniBrowser through WebKitWebDriver. Firefox and WebKit start a virtual X
# display of their own. Installs what is missing first: Emscripten, the
# browsers, and playwright-core, puppeteer-core and axe-core as pinned in
# tests/web/package-lock.json (no browser is downloaded). The check of the
# page's NOTICE.txt, which needs no browser, runs with them. --build-only
# stops after the build.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh --web
tools/lib/npm-ci.sh tests/web
tools/build-web.sh
if [[ ${1:-} == --build-only ]]; then
  exit 0
fi
engines=("$@")
((${#engines[@]})) || engines=(chromium firefox webkit)
labels=$(IFS='|'; echo "${engines[*]}")
ctest --test-dir build-web --output-on-failure -L "^web\.($labels|scripts)\$"
