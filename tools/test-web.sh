#!/usr/bin/env bash
# test-web.sh: builds the web page into build-web/ and runs its tests in
# three engines, one after another (ctest -L web; about 3½ minutes on two
# cores): Debian's chromium, headless, through playwright-core; Firefox ESR
# through puppeteer-core; WebKitGTK's MiniBrowser through WebKitWebDriver.
# Firefox and WebKit start a virtual X display of their own. Installs what
# is missing first: Emscripten, the browsers, and playwright-core and
# puppeteer-core as pinned in tests/web/package-lock.json (no browser is
# downloaded).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh --web
(cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
tools/build-web.sh
ctest --test-dir build-web --output-on-failure -L web
