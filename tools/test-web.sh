#!/usr/bin/env bash
# test-web.sh [--build-only | --no-build] [ENGINE...]: builds the web page
# into build-web/ and runs its tests in the engines named (chromium, firefox,
# webkit; all three by default), one after another (ctest -L web; about 5½
# minutes for all three on two cores): Debian's chromium, headless, through
# playwright-core; Firefox ESR through puppeteer-core; WebKitGTK's
# MiniBrowser through WebKitWebDriver. Firefox and WebKit start a virtual X
# display of their own. Installs what is missing first: Emscripten, the
# browsers, and playwright-core and puppeteer-core as pinned in
# tests/web/package-lock.json (no browser is downloaded). --build-only stops
# after the build; --no-build runs the tests of a page already built, so
# that two runs for different engines can share one build.
set -euo pipefail
cd "$(dirname "$0")/.."
build=1 run=1
case ${1:-} in
  --build-only) run=0; shift ;;
  --no-build) build=0; shift ;;
esac
if ((build)); then
  tools/install-deps.sh --web
  (cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
  tools/build-web.sh
fi
((run)) || exit 0
engines=("$@")
((${#engines[@]})) || engines=(chromium firefox webkit)
labels=$(IFS='|'; echo "${engines[*]}")
ctest --test-dir build-web --output-on-failure -L "^web\.($labels)\$"
