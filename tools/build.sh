#!/usr/bin/env bash
# build.sh [TARGET...]
# Configures and builds into build/ (created on first use): the given
# targets, or everything.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" ${1:+--target "$@"}
