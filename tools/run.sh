#!/usr/bin/env bash
# Builds the viewer and starts it in its window; Esc ends it. With no display
# it runs on a virtual one instead, saves a picture of the window after a few
# seconds, ends the viewer with Esc and says where the picture is.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
tools/build.sh
cd build   # the viewer reads its shaders and images from its working directory

if [[ -n ${DISPLAY:-} ]]; then
  exec ./emboss-cube "$@"
fi

displayfile=$(mktemp)
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$displayfile" 2>/dev/null &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; rm -f "$displayfile"' EXIT
for _ in $(seq 100); do [[ -s $displayfile ]] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$displayfile")"

echo "No display: running the viewer on virtual display $DISPLAY"
./emboss-cube "$@" &
viewer=$!
picture="$PWD/emboss-cube.png"
./snapshot Teksturowanie 3 "$picture" --quit
wait "$viewer"
echo "The viewer ran and ended with Esc. Picture of its window: $picture"
