#!/usr/bin/env bash
# Checks the GitHub Actions workflow, builds the viewer and the web page and
# runs every check: a short fuzzing run of both file readers, the viewer
# under valgrind for 300 frames, the whole test suite built with AddressSanitizer and
# UndefinedBehaviorSanitizer, the downloads that Linux makes
# (tools/release/package.sh: the Windows zip, its program under Wine; the
# Linux tarball, its program in a bare Debian 11 root; and the web page's zip,
# unpacked and tested in Chromium, Firefox and WebKit), and last the whole
# test suite as built for use (tests that need a display start their own
# virtual one). Each phase prints its time as it ends, and all of them are
# listed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/lib/phase.sh
# What the machine keeps between runs: the packages, and the two Debian 11
# roots of the Linux download (made the first time, in a few minutes).
machine_setup() {
  tools/install-deps.sh --test --windows --linux --web
  tools/release/debian11-root.sh build >/dev/null
  tools/release/debian11-root.sh run >/dev/null
}
phase "packages" machine_setup
# The workflow checks leave half of the machine idle (npm, then one
# validator at a time): the build runs beside them.
phase "workflow checks + build" side_by_side tools/ci/check-workflow.sh tools/build.sh
# The fuzzers and valgrind keep one core busy each: side by side. The
# fuzzers end first, and the web page is built after them, so that the
# browser tests of the downloads, which take longer than the Windows check
# beside them, need not wait for it.
fuzzing_then_page() { tools/fuzz.sh 30 && tools/test-web.sh --build-only; }
leak_check() { EMBOSS_BUILD_DIR=build tools/leak-check.sh 300; }
phase "fuzzing, web build + leak check" side_by_side fuzzing_then_page leak_check
phase "sanitized suite" tools/test-sanitized.sh
phase "downloads (package.sh)" tools/release/package.sh
phase "test suite" ctest --test-dir build --output-on-failure -j 2
phase_summary
