#!/usr/bin/env bash
# check-js-format.sh SOURCE_DIR: fails on any of the project's JavaScript
# (the page's scripts, the browser tests, the tools' scripts) that dprint,
# with the dprint.json at SOURCE_DIR, would lay out otherwise, and says the
# command that lays it out. dprint and its JavaScript plugin are pinned in
# web/package.json, so the check runs once web/'s packages are installed
# (tools/build-web.sh installs them) and is skipped (77) before.
set -euo pipefail
cd "${1:?usage: check-js-format.sh SOURCE_DIR}"
dprint=web/node_modules/.bin/dprint
if [[ ! -x $dprint ]]; then
  echo "dprint is not installed: tools/lib/npm-ci.sh web installs web/'s packages"
  exit 77
fi
if ! "$dprint" check >/dev/null 2>&1; then
  echo "dprint would lay out the project's JavaScript otherwise (dprint.json):"
  { "$dprint" check --list-different 2>&1 || true; } | sed 's/^/  /'
  echo "Lay it out with:"
  echo "  $dprint fmt"
  exit 1
fi
echo "the project's JavaScript is laid out as dprint.json says"
