#!/usr/bin/env bash
# soak.sh MINUTES
# Leaves the real viewer running on a private virtual display for MINUTES
# after it has warmed up, sampling its resident memory and spin angle four
# times a second, then ends it with Esc. Fails if the memory floor rises by
# more than 512 KiB, if it peaks more than 8 MiB above that floor, or if
# the angle ever leaves [0, 360) or stops. Builds into $EMBOSS_BUILD_DIR
# (default build-hardening).
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:?usage: tools/soak.sh MINUTES}
[[ $minutes =~ ^[0-9]+$ && $minutes -gt 0 ]] || { echo "soak.sh: MINUTES must be a positive whole number" >&2; exit 2; }
build=${EMBOSS_BUILD_DIR:-build-hardening}

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j 2 --target emboss-cube test_soak >/dev/null
EMBOSS_SOAK_SECONDS=$(( minutes * 60 )) "$build/tests/hardening/test_soak"
