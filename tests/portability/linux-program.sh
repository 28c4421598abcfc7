#!/usr/bin/env bash
# linux-program.sh ROOT PROGRAM
# The Linux download's refusal (tools/release/check-linux-program.sh) on
# programs made here: PROGRAM, the desktop build, which loads the system's
# GLEW, freeglut and GLU, must be refused with each named; a program of this
# machine's libc alone must be refused for want of libGL, and for its glibc
# version where this machine's glibc is newer than 2.31 (the download's
# promise); a program that loads libGL and asks for no versioned glibc symbol
# must be accepted. That the download's own program passes is for
# tools/release/linux-check.sh, which builds it.
set -euo pipefail
root=$1
desktop=$2
source "$(dirname "$0")/skip_without.sh"
skip_without "tools/install-deps.sh" readelf objdump cc

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# expect NAME PROGRAM accepted|refused [TEXT...]: the check's verdict on
# PROGRAM, and each TEXT among its complaints.
expect() {
  local name=$1 program=$2 verdict=$3 status=0 text
  shift 3
  "$root/tools/release/check-linux-program.sh" "$program" >"$work/out" 2>"$work/complaints" || status=$?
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

desktop_complaints=("libglut.so" "libGLEW.so" "libGLU.so.1")
[[ $newer_glibc == yes ]] && desktop_complaints+=("asks for GLIBC_")
expect desktop-build "$desktop" refused "${desktop_complaints[@]}"

echo 'int main(void) { return 0; }' >"$work/main.c"
cc -o "$work/libc-only" "$work/main.c"
libc_complaints=("nothing matching libGL.so.1")
[[ $newer_glibc == yes ]] && libc_complaints+=("asks for GLIBC_")
expect libc-only "$work/libc-only" refused "${libc_complaints[@]}"

# OpenGL and no C library start-up: no versioned glibc symbol at all.
printf 'void glFlush(void);
void _start(void) { glFlush(); __builtin_trap(); }
' >"$work/gl.c"
cc -nostartfiles -o "$work/gl-only" "$work/gl.c" -lGL
expect gl-only "$work/gl-only" accepted
[[ $failures -eq 0 ]]
