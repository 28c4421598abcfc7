#!/usr/bin/env bash
# windows-check.sh
# The Windows build, checked on this machine: builds the download for
# Windows users (tools/release/build-windows.sh), unpacks it as a user would,
# and runs the viewer's black-box tests, the same cases as for the Linux
# build, on that emboss-cube.exe under Wine, on a private virtual display with
# Mesa's llvmpipe behind Wine's OpenGL.
set -euo pipefail
cd "$(dirname "$0")/../.."
source tools/lib/downloads.sh
tools/release/build-windows.sh
tools/build.sh test_viewer shader-log >/dev/null

unpacked=$PWD/build-windows/unpacked
unpack build-windows/emboss-cube-windows-x64.zip "$unpacked"

# A Wine prefix of our own, made once (about 700 MB); Mono and Gecko are
# never asked for, and Wine's own diagnostics stay off standard error.
export WINEPREFIX=$PWD/build-windows/wine-prefix
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEDEBUG=-all
if [[ ! -d $WINEPREFIX ]]; then
  echo "Making a Wine prefix (once)."
  wineboot -i >/dev/null 2>&1
fi
# Wine's desktop process belongs to the display it started on: end any
# left from another display, and ours when done. Kept running in between,
# the server makes each start of the viewer a fraction of a second.
wineserver -k 2>/dev/null || true
trap 'wineserver -k 2>/dev/null || true' EXIT
wineserver -p

EMBOSS_WINDOWS_VIEWER=$unpacked/emboss-cube.exe build/tests/system/test_viewer
