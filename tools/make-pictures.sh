#!/usr/bin/env bash
# Renders, with the viewer's own code and the shipped data/, the reference
# frame at spin angle 0 that the picture tests compare against (also shown in
# the README), the same frame in an 800 x 800 window (the web page's on a
# screen of twice the pixel density is held to it) and the README's
# animation of a quarter turn. Run it when the
# picture is meant to change, look at the results, and commit them.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh --pictures
tools/build.sh
frames=$(mktemp -d)
trap 'rm -rf "$frames"' EXIT

# Each run on a private Xvfb of its own (xvfb-run -a), of the same screen as
# the tests' (tests/system/virtual_display.cpp).
screen=(-s "-screen 0 1024x768x24")
xvfb-run -a "${screen[@]}" build/tests/render/render-frames data "$frames" 0 0 1
cp "$frames/frame-000.png" tests/render/frame-angle0.png
xvfb-run -a "${screen[@]}" build/tests/render/render-frames data "$frames" 0 0 1 800
cp "$frames/frame-000.png" tests/render/frame-angle0-800.png

xvfb-run -a "${screen[@]}" build/tests/render/render-frames data "$frames" 0 4.5 20
# Given the first frame, apngasm takes the numbered ones after it; 1 10: each
# shown for a tenth of a second, looping for ever.
apngasm docs/quarter-turn.png "$frames/frame-000.png" 1 10 >/dev/null
echo "Wrote tests/render/frame-angle0.png, tests/render/frame-angle0-800.png and docs/quarter-turn.png"
