#!/usr/bin/env bash
# linux-program.sh ROOT PROGRAM
# The Linux download's refusal (tools/check-linux-program.sh) on programs
# made here: PROGRAM, the desktop build, which loads the system's GLEW,
# freeglut and GLU, must be refused with each named; a program of this
# machine's libc alone must be refused for its glibc version where this
# machine's glibc is newer than 2.31 (the download's promise) and accepted
# where it is not; a static program, which loads nothing, must be accepted.
# That the download's own program passes is for tools/linux-check.sh, which
# builds it.
set -euo pipefail
root=$1
desktop=$2
source "$(dirname "$0")/skip_without.sh"
skip_without "apt-get install binutils gcc" readelf objdump cc

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# expect NAME PROGRAM accepted|refused [TEXT...]: the check's verdict on
# PROGRAM, and each TEXT among its complaints.
expect() {
  local name=$1 program=$2 verdict=$3 status=0 text
  shift 3
  "$root/tools/check-linux-program.sh" "$program" >"$work/out" 2>"$work/complaints" || status=$?
  local got=accepted
  ((status == 0)) || got=refused
  if [[ $got != "$verdict" ]]; then
    echo "$name: $got, expected $verdict"
    cat "$work/out" "$work/complaints"
    failures=$((failures + 1))
    return
  fi
  for text in "$@"; do
    if ! grep -qF -- "$text" "$work/complaints"; then
      echo "$name: refused without naming $text:"
      cat "$work/complaints"
      failures=$((failures + 1))
    fi
  done
  echo "$name: $verdict $*"
}

host_glibc=$(getconf GNU_LIBC_VERSION | awk '{ print $2 }')
newer_glibc=$([[ $(printf '%s\n' "$host_glibc" 2.31 | sort -V | tail -n 1) != 2.31 ]] && echo yes || echo no)

desktop_complaints=("loads libglut.so" "loads libGLEW.so" "loads libGLU.so.1")
[[ $newer_glibc == yes ]] && desktop_complaints+=("asks for GLIBC_")
expect desktop-build "$desktop" refused "${desktop_complaints[@]}"

echo 'int main(void) { return 0; }' >"$work/main.c"
cc -o "$work/libc-only" "$work/main.c"
if [[ $newer_glibc == yes ]]; then
  expect libc-only "$work/libc-only" refused "asks for GLIBC_"
  grep -q "loads" "$work/complaints" && { echo "libc-only: a library named"; failures=$((failures + 1)); }
else
  expect libc-only "$work/libc-only" accepted
fi

cc -static -o "$work/static" "$work/main.c"
expect static "$work/static" accepted
[[ $failures -eq 0 ]]
