#!/usr/bin/env bash
# check-linux-program.sh PROGRAM
# What the Linux download promises of its program, checked before it is
# packed: it loads no library but those that every Linux desktop with OpenGL
# has (libGL, through which the user's own driver is used; libX11 and the X
# extension libraries freeglut uses; libc and libm), and asks for no glibc
# newer than 2.31 (Debian 11, Ubuntu 20.04). Prints both; fails naming each
# offender.
set -euo pipefail
program=${1:?usage: check-linux-program.sh PROGRAM}
allowed=(libGL.so.1 libX11.so.6 libXi.so.6 libXrandr.so.2 libXxf86vm.so.1 libm.so.6 libc.so.6)
newest_allowed=2.31

needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p')
# A static program has no dynamic symbols, and asks for no glibc at all.
newest=$({ objdump -T "$program" 2>/dev/null || true; } | { grep -o 'GLIBC_[0-9][0-9.]*' || true; } |
  sed 's/GLIBC_//' | sort -uV | tail -n 1)
echo "$program loads: $(echo $needed); newest glibc asked for: ${newest:-none}"

status=0
for library in $needed; do
  if [[ " ${allowed[*]} " != *" $library "* ]]; then
    echo "check-linux-program.sh: $program loads $library, which is not among ${allowed[*]}" >&2
    status=1
  fi
done
if [[ -n $newest && $(printf '%s\n' "$newest" "$newest_allowed" | sort -V | tail -n 1) != "$newest_allowed" ]]; then
  echo "check-linux-program.sh: $program asks for GLIBC_$newest, newer than glibc $newest_allowed" >&2
  status=1
fi
exit $status
