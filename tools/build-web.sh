#!/usr/bin/env bash
# build-web.sh: builds the viewer as a web page into build-web/ with
# Debian's Emscripten (tools/install-deps.sh --web installs it). Open it
# through any static server, e.g.
#   python3 -m http.server -d build-web 8000   and then http://localhost:8000/
# (a page opened as a file:// cannot fetch its run-time files).
set -euo pipefail
cd "$(dirname "$0")/.."
# Debian's Emscripten runs its JavaScript tools with whatever node is on the
# PATH; they need Debian's acorn, which a node from elsewhere does not look
# for in /usr/share/nodejs.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
tools/lib/npm-ci.sh web
emcmake cmake -S web -B build-web -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-web -j 2
