#!/usr/bin/env bash
# ci-viewer.sh links mingw|msvc|macos|macos-static|linux PROGRAM
# ci-viewer.sh start no-opengl-2|runs PROGRAM
# For the GitHub Actions jobs on Windows and macOS, which this machine cannot
# run, and for the downloads' packaging. "links" prints what the built viewer loads at start-up and fails on
# anything a user of that platform would lack after following the README:
#   mingw  Windows' own DLLs only: GLEW, freeglut and the compiler's runtime
#          are meant to be linked in
#   msvc   Windows' own DLLs, the Visual C++ runtime (the Redistributable
#          installs it, not Windows) and DLLs beside the program, where
#          vcpkg copies GLEW's and freeglut's
#   macos  Apple's OpenGL and GLUT frameworks (an X11 GLUT needs XQuartz),
#          the system's C and C++ libraries and Homebrew's GLEW
#   macos-static  the download for Macs without Homebrew: GLEW linked in, so
#          nothing outside /System/Library and /usr/lib, and Apple's OpenGL
#          and GLUT frameworks among it
#   linux  the Linux download: GLEW, freeglut, GLU and the C++ runtime
#          linked in, so only what every Linux desktop with OpenGL has:
#          libGL (through which the user's own driver draws), libX11 and the
#          X extension libraries freeglut uses, libc and libm
# OBJDUMP and OTOOL name the tools that list a program's libraries, where
# they are not objdump and otool (the checks on Linux use cross tools).
# "start" starts the viewer once from its own folder, where its run-time files
# are, and checks how it ends within START_SECONDS (20):
#   no-opengl-2  status 1 and exactly "OpenGL 2.0 nie jest wspierany" and an
#                empty line, in CR LF line ends as the Windows C runtime
#                writes them, compared as bytes
#   runs         still running when the time is up, then ended
# The 20 s are for the hosted runners, where the workflow has not run yet:
# no time of theirs is known. The viewer refuses or starts in 3.8 s at the
# slowest here with a third of a core (tests/support/hang_guards.h).
# Written for bash 3.2 as well, macOS's own.
set -euo pipefail

usage() {
  echo "usage: ci-viewer.sh links mingw|msvc|macos|macos-static|linux PROGRAM | start no-opengl-2|runs PROGRAM" >&2
  exit 2
}
[[ $# -eq 3 ]] || usage
action=$1 kind=$2
case $action/$kind in
  links/mingw | links/msvc | links/macos | links/macos-static | links/linux | start/no-opengl-2 | start/runs) ;;
  *) usage ;;
esac
cd "$(dirname "$3")"
program=./$(basename "$3")
[[ -f $program ]] || { echo "ci-viewer.sh: no $3" >&2; exit 1; }

lower() { tr '[:upper:]' '[:lower:]'; }

dependencies() {
  case $kind in
    mingw) "${OBJDUMP:-objdump}" -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr -d '\r' ;;
    # -dependents, not /dependents: MSYS bash would turn /dependents into a path.
    msvc) dumpbin -nologo -dependents "$program" | tr -d '\r' |
            sed -n 's/^[[:space:]]*\([^[:space:]]*\.[dD][lL][lL]\)[[:space:]]*$/\1/p' ;;
    macos | macos-static) "${OTOOL:-otool}" -L "$program" | tail -n +2 | sed -e 's/^[[:space:]]*//' -e 's/ (compatibility version .*//' ;;
    linux) readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p' ;;
  esac
}

windows_own() {
  case $(echo "$1" | lower) in
    kernel32.dll | user32.dll | gdi32.dll | opengl32.dll | glu32.dll | winmm.dll | \
      advapi32.dll | shell32.dll | ole32.dll | oleaut32.dll | comdlg32.dll | msvcrt.dll | \
      ucrtbase.dll | api-ms-win-*.dll) return 0 ;;
  esac
  return 1
}

acceptable() {
  case $kind in
    mingw) windows_own "$1" ;;
    msvc)
      windows_own "$1" && return 0
      case $(echo "$1" | lower) in vcruntime140*.dll | msvcp140*.dll) return 0 ;; esac
      [[ -f $1 ]] ;;
    macos)
      case $1 in
        /System/Library/Frameworks/OpenGL.framework/* | /System/Library/Frameworks/GLUT.framework/* | \
          /usr/lib/libc++.1.dylib | /usr/lib/libSystem.B.dylib | "$brew_prefix"/*/libGLEW.*.dylib) return 0 ;;
      esac
      return 1 ;;
    macos-static)
      # A path that climbs out of them (/usr/lib/../local/...) is not theirs.
      case $1 in */../*) return 1 ;; /System/Library/* | /usr/lib/*) return 0 ;; esac
      return 1 ;;
    linux)
      case $1 in
        libGL.so.1 | libX11.so.6 | libXi.so.6 | libXrandr.so.2 | libXxf86vm.so.1 | libm.so.6 | libc.so.6) return 0 ;;
      esac
      return 1 ;;
  esac
}

links() {
  # Without these the list was not read at all, and an empty list would pass.
  local required
  case $kind in
    mingw | msvc) required=(opengl32.dll) ;;
    macos | macos-static)
      # Quoted: on a Mac these folders exist, and the shell would put their
      # contents in the list in place of the patterns.
      required=('/System/Library/Frameworks/OpenGL.framework/*' '/System/Library/Frameworks/GLUT.framework/*')
      [[ $kind == macos-static ]] || brew_prefix=$(brew --prefix) ;;
    linux) required=(libGL.so.1) ;;
  esac
  local list
  list=$(dependencies)
  echo "$program loads:"
  echo "$list" | sed 's/^/  /'
  local status=0 dependency pattern found
  while IFS= read -r dependency; do
    [[ -z $dependency ]] || acceptable "$dependency" || {
      echo "ci-viewer.sh: $dependency is not one a $kind user has" >&2
      status=1
    }
  done <<<"$list"
  for pattern in "${required[@]}"; do
    found=no
    while IFS= read -r dependency; do
      [[ $(echo "$dependency" | lower) == $(echo "$pattern" | lower) ]] && found=yes
    done <<<"$list"
    [[ $found == yes ]] || {
      echo "ci-viewer.sh: nothing matching $pattern in the list" >&2
      status=1
    }
  done
  return $status
}

# Waits up to $2 tenths of a second for process $1 to end; fails if it has not.
ends_within() {
  local tenths=0
  while kill -0 "$1" 2>/dev/null; do
    ((tenths < $2)) || return 1
    sleep 0.1
    tenths=$((tenths + 1))
  done
}

start() {
  local seconds=${START_SECONDS:-20}
  out=$(mktemp) err=$(mktemp)
  trap 'rm -f "$out" "$err"' EXIT
  "$program" >"$out" 2>"$err" &
  local pid=$! running=no status=0
  if ! ends_within "$pid" $((seconds * 10)); then
    running=yes
    kill "$pid"
    ends_within "$pid" 50 || kill -KILL "$pid"
  fi
  wait "$pid" || status=$?
  echo "$program: running after ${seconds} s: $running; status $status; standard output:"
  od -c "$out" | sed 's/^/  /'
  echo "standard error:"
  sed 's/^/  /' "$err"
  case $kind in
    no-opengl-2)
      [[ $running == no && $status -eq 1 ]] || {
        echo "ci-viewer.sh: expected status 1 within ${seconds} s" >&2
        return 1
      }
      printf 'OpenGL 2.0 nie jest wspierany\r\n\r\n' | cmp - "$out" || {
        echo "ci-viewer.sh: expected exactly \"OpenGL 2.0 nie jest wspierany\" CR LF CR LF" >&2
        return 1
      } ;;
    runs)
      [[ $running == yes ]] || {
        echo "ci-viewer.sh: expected the viewer still running after ${seconds} s" >&2
        return 1
      } ;;
  esac
}

$action
