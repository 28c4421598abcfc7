#!/usr/bin/env bash
# with-xvfb.sh COMMAND [ARG...]
# Runs COMMAND on a private virtual X display, which ends with it.
set -euo pipefail
displayfile=$(mktemp)
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$displayfile" 2>/dev/null &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; rm -f "$displayfile"' EXIT
for _ in $(seq 100); do [[ -s $displayfile ]] && break; sleep 0.1; done
[[ -s $displayfile ]] || { echo "with-xvfb.sh: Xvfb did not start" >&2; exit 1; }
DISPLAY=":$(head -n1 "$displayfile")" "$@"
