#!/usr/bin/env bash
# Builds the viewer and starts it in its window; Esc ends it. With no display
# it runs on a virtual one instead, saves a picture of the window after a few
# seconds, ends the viewer with Esc and says where the picture is.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
tools/build.sh emboss-cube snapshot
cd build   # the viewer reads its shaders and images from its working directory

if [[ -n ${DISPLAY:-} ]]; then
  exec ./emboss-cube "$@"
fi

echo "No display: running the viewer on a virtual one."
picture="$PWD/emboss-cube.png"
# xvfb-run: a private Xvfb on a free display number (-a), gone with the
# command, whose exit status it passes on.
# shellcheck disable=SC2016 # the inner bash expands them
xvfb-run -a -s "-screen 0 1024x768x24" bash -c \
  './emboss-cube "${@:2}" & viewer=$!; ./snapshot Teksturowanie 3 "$1" --quit; wait "$viewer"' \
  run "$picture" "$@"
echo "The viewer ran for a few seconds and ended with Esc. Picture of its window: $picture"
