#!/usr/bin/env bash
# mingw-glu.sh ROOT CMAKE WARNING...
# Parses every source in ROOT/src with MinGW-w64 against a glew.h that does
# not include GLU, as vcpkg's glew port installs it since early 2025: the
# host's GLEW header (2.2.0, the release vcpkg packs) with the port's one
# edit, MinGW's own GL/gl.h and GL/glu.h, and the host's freeglut headers for
# GL/glut.h. It proves that the sources' Windows branches parse without a
# warning and reach GLU without glew.h's help; it cannot prove that MSVC and
# the Windows SDK's headers agree, which only a Windows build shows.
set -euo pipefail
root=$1
warnings=("${@:3}")  # the build's own warning flags
compiler=x86_64-w64-mingw32-g++
source "$(dirname "$0")/skip_without.sh"
skip_without "tools/install-deps.sh --windows" "$compiler"

include=$(mktemp -d)
trap 'rm -rf "$include"' EXIT
mkdir "$include/GL"
sed 's/#ifndef GLEW_NO_GLU/#if 0/' /usr/include/GL/glew.h >"$include/GL/glew.h"
cp /usr/include/GL/glut.h /usr/include/GL/freeglut_std.h "$include/GL/"

compile() {
  LC_ALL=C "$compiler" -std=c++17 -fsyntax-only -isystem "$include" "$@"
}

# The edited glew.h must really leave GLU out, or the check below would pass
# on a source that still leans on glew.h for it.
probe='#include <GL/glew.h>
int probe() { return gluBuild2DMipmaps(0, 0, 0, 0, 0, 0, nullptr); }'
complaint=$(compile -x c++ - <<<"$probe" 2>&1 || true)
if [[ $complaint != *"'gluBuild2DMipmaps' was not declared"* ]]; then
  echo "mingw-glu.sh: the edited glew.h still declares GLU, so this check would prove nothing" >&2
  exit 1
fi

compile "${warnings[@]}" -Werror "$root"/src/*.cpp
echo "Every source parses for Windows against a glew.h without GLU."
