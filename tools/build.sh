#!/usr/bin/env bash
# build.sh [TARGET...]
# Configures and builds into build/ (created on first use): the given
# targets, or everything. Runs side by side (the Windows and Linux checks
# each build their test programs) take turns: two configures or builds of
# one folder at once would write the same files.
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p build
exec 9>build/.build.lock
flock 9
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" ${1:+--target "$@"}
