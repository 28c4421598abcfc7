#!/usr/bin/env bash
# Builds the viewer and its tests and runs every test through CTest. Tests
# that need a display start their own virtual one.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
tools/build.sh
ctest --test-dir build --output-on-failure -j 2
