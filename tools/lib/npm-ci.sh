#!/usr/bin/env bash
# npm-ci.sh DIR: installs DIR's npm packages exactly as DIR/package-lock.json
# pins them (npm ci), unless what is installed came from that very lock
# file: npm ci removes node_modules and starts over, which the test command
# would otherwise do twice for the same page.
set -euo pipefail
dir=${1:?usage: tools/lib/npm-ci.sh DIR}
installed=$dir/node_modules/.package-lock.json  # npm writes it at each install
if [[ -f $installed && $installed -nt $dir/package-lock.json ]]; then
  exit 0
fi
(cd "$dir" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
