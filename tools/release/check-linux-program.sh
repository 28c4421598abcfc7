#!/usr/bin/env bash
# check-linux-program.sh PROGRAM
# What the Linux download promises of its program, checked before it is
# packed: it loads only what every Linux desktop with OpenGL has
# (tools/ci/ci-viewer.sh links linux), and asks for no glibc newer than 2.31
# (Debian 11, Ubuntu 20.04). Prints both; fails naming each offender.
set -euo pipefail
program=${1:?usage: check-linux-program.sh PROGRAM}
newest_allowed=2.31

status=0
"$(dirname "$0")/../ci/ci-viewer.sh" links linux "$program" || status=1
# A static program has no dynamic symbols, and asks for no glibc at all.
newest=$({ objdump -T "$program" 2>/dev/null || true; } | { grep -o 'GLIBC_[0-9][0-9.]*' || true; } |
  sed 's/GLIBC_//' | sort -uV | tail -n 1)
echo "newest glibc asked for: ${newest:-none}"
if [[ -n $newest && $(printf '%s\n' "$newest" "$newest_allowed" | sort -V | tail -n 1) != "$newest_allowed" ]]; then
  echo "check-linux-program.sh: $program asks for GLIBC_$newest, newer than glibc $newest_allowed" >&2
  status=1
fi
exit $status
