#!/usr/bin/env bash
# under-load.sh LOG COMMAND...
# Runs COMMAND on one core beside two CPU hogs on the same core, so that it
# and each hog get about a third of it: the machine as busy as a shared one
# can be, to prove that no test fails for want of time. Every guarded wait in
# the tests appends how long it took to LOG (EMBOSS_GUARD_LOG), which
# tools/guard-report.mjs sets beside each limit. CORE picks the core
# (default 0), so that two such runs can go side by side on two cores.
set -euo pipefail
log=${1:?usage: tools/under-load.sh LOG COMMAND...}
shift
[[ $# -gt 0 ]] || { echo "usage: tools/under-load.sh LOG COMMAND..." >&2; exit 2; }
core=${CORE:-0}
hogs=()
trap 'kill "${hogs[@]}" 2>/dev/null || true' EXIT
for _ in 1 2; do
  taskset -c "$core" yes >/dev/null &
  hogs+=($!)
done
EMBOSS_GUARD_LOG=$(realpath "$log") taskset -c "$core" "$@"
