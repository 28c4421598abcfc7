#!/usr/bin/env bash
# Checks the GitHub Actions workflow, builds the viewer and runs every
# check: a short fuzzing run of both file readers, the viewer under valgrind
# for 300 frames, the whole test suite built with AddressSanitizer and
# UndefinedBehaviorSanitizer, the downloads that Linux makes (tools/package.sh:
# the Windows zip, its program under Wine, and the web page's zip, unpacked
# and tested in Chromium, Firefox and WebKit), and last the whole test suite
# as built for use (tests that need a display start their own virtual one).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh --test --windows
tools/check-workflow.sh
tools/build.sh
tools/fuzz.sh 30
EMBOSS_BUILD_DIR=build tools/leak-check.sh 300
tools/test-sanitized.sh
tools/package.sh
ctest --test-dir build --output-on-failure -j 2
