#!/usr/bin/env bash
# static-deps.sh SOURCES PREFIX GLEW_ARCHIVE [TOOLCHAIN_FILE]
# Builds freeglut and GLEW, as tools/release/fetch-sources.sh unpacked them
# into SOURCES, as static libraries into PREFIX, for the downloads that link
# them into the program: for this machine, or for the system of a CMake
# toolchain file. GLEW's archive is named GLEW_ARCHIVE, as FindGLEW looks for
# it on the target system (glew32s.lib on Windows, libGLEW.a elsewhere). Their
# licence texts go to PREFIX/licenses/, for the downloads' notice file.
set -euo pipefail
[[ $# -eq 3 || $# -eq 4 ]] || { echo "usage: static-deps.sh SOURCES PREFIX GLEW_ARCHIVE [TOOLCHAIN_FILE]" >&2; exit 2; }
sources=$1 prefix=$2 glew_archive=$3 toolchain=${4:-}
freeglut=("$sources"/freeglut-*/)
glew=("$sources"/glew-*/)
build=$sources/freeglut-build
# ccache, where it is installed, as for the viewer.
compiler_cache=$(cd "$(dirname "$0")/../.." && pwd)/cmake/compiler_cache.cmake

# Installing the GL/glut.h that every GLUT has; freeglut's own warnings go
# to its log, which is shown if the build fails.
build_freeglut() {
  local log=$sources/freeglut.log
  if ! { cmake -S "$freeglut" -B "$build" ${toolchain:+-DCMAKE_TOOLCHAIN_FILE="$toolchain"} \
           -DCMAKE_PROJECT_INCLUDE="$compiler_cache" \
           -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DFREEGLUT_BUILD_SHARED_LIBS=OFF \
           -DFREEGLUT_BUILD_DEMOS=OFF -DFREEGLUT_REPLACE_GLUT=ON &&
         cmake --build "$build" -j "$(nproc)" &&
         cmake --install "$build"; } >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "static-deps.sh: freeglut did not build; its log: $log" >&2
    exit 1
  fi
}

# GLEW's sources come with the generated glew.c: one file makes the static
# library, compiled by the C compiler and archiver that CMake chose for
# freeglut.
build_glew() {
  local chosen cc ar
  chosen=("$build"/CMakeFiles/*/CMakeCCompiler.cmake)
  cc=$(sed -n 's/^set(CMAKE_C_COMPILER "\(.*\)")$/\1/p' "$chosen")
  ar=$(sed -n 's/^set(CMAKE_AR "\(.*\)")$/\1/p' "$chosen")
  mkdir -p "$prefix/lib" "$prefix/include/GL"
  "$cc" -O2 -DGLEW_STATIC -DGLEW_NO_GLU -I"$glew/include" -c "$glew/src/glew.c" -o "$sources/glew.o"
  rm -f "$prefix/lib/$glew_archive"
  "$ar" rcs "$prefix/lib/$glew_archive" "$sources/glew.o"
  cp "$glew"/include/GL/*.h "$prefix/include/GL/"
}

build_freeglut
build_glew
# The licences last: static_deps_built (tools/lib/downloads.sh) takes them for
# the sign that the rest is there.
mkdir -p "$prefix/licenses"
cp "$freeglut/COPYING" "$prefix/licenses/freeglut.txt"
cp "$glew/LICENSE.txt" "$prefix/licenses/glew.txt"
