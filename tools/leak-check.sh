#!/usr/bin/env bash
# leak-check.sh [FRAMES]
# Runs the real viewer under valgrind memcheck on a private virtual display
# for FRAMES frames (default 300), ends it with Esc, and fails on any
# definite leak, invalid access or use of uninitialised memory that
# tests/hardening/driver.supp does not name as the OpenGL driver's own.
# Builds into $EMBOSS_BUILD_DIR (default build-hardening).
set -euo pipefail
cd "$(dirname "$0")/.."
frames=${1:-300}
[[ $frames =~ ^[0-9]+$ && $frames -gt 0 && $frames -lt 7000 ]] || { echo "leak-check.sh: FRAMES must be 1 to 6999" >&2; exit 2; }
build=${EMBOSS_BUILD_DIR:-build-hardening}
command -v valgrind >/dev/null || { echo "leak-check.sh: valgrind is not installed" >&2; exit 2; }

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j 2 --target emboss-cube leak_check >/dev/null
EMBOSS_LEAK_FRAMES=$frames "$build/tests/hardening/leak_check"
