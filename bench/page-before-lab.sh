#!/usr/bin/env bash
# page-before-lab.sh [DIR]: builds the web page as it was before the lab
# (commit ca41de4: the canvas and the program's lines, no editors) into DIR
# (default build-web-before-lab/), for web/bench.mjs to measure beside
# today's page. Its source is exported with git archive into DIR/src/ and
# built as tools/build-web.sh builds today's; the page ends up in
# DIR/build/page/, where bench.mjs looks for it (--before names another).
set -euo pipefail
cd "$(dirname "$0")/.."
commit=ca41de4
dir=$(realpath -m "${1:-build-web-before-lab}")
# Debian's Emscripten runs its JavaScript tools with whatever node is on the
# PATH; they need Debian's acorn, which a node from elsewhere does not look
# for in /usr/share/nodejs.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
rm -rf "$dir/src"
mkdir -p "$dir/src"
git archive "$commit" | tar -x -C "$dir/src"
emcmake cmake -S "$dir/src/web" -B "$dir/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$dir/build" -j 2
echo "the page before the lab: $dir/build/page/"
