#!/usr/bin/env bash
# build-windows.sh
# Cross-compiles the viewer for 64-bit Windows with MinGW-w64 into
# build-windows/ and packs the download for Windows users,
# build-windows/emboss-cube-windows-x64.zip: emboss-cube.exe, with GLEW and
# freeglut linked in so that it needs no DLL beside Windows' own, and its
# four run-time files. GLEW and freeglut are built from Debian's source
# packages once, into build-windows/_deps, and reused after that.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh --windows

root=$PWD
out=$root/build-windows
deps=$out/_deps
prefix=$deps/prefix
toolchain=$root/cmake/mingw-w64-x86_64.cmake

# apt-get source with deb-src entries made from this machine's own package
# sources, in a private configuration and private state folders: the
# machine's apt set-up is left as it is. apt checks what it downloads against
# the archive's signed index.
fetch_sources() {
  local apt=$deps/apt
  rm -rf "$apt"
  mkdir -p "$apt/parts" "$apt/lists/partial" "$apt/cache/archives/partial"
  : >"$apt/sources.list"
  local list
  for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f $list ]] && sed -n 's/^deb \(.*\)/deb-src \1/p' "$list" >>"$apt/sources.list"
  done
  for list in /etc/apt/sources.list.d/*.sources; do
    [[ -f $list ]] && sed 's/^Types:.*/Types: deb-src/' "$list" >"$apt/parts/$(basename "$list")"
  done
  local options=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/parts"
                 -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o APT::Sandbox::User=root)
  apt-get "${options[@]}" -qq update
  (cd "$deps" && apt-get "${options[@]}" -qq source freeglut glew >/dev/null)
}

# Static, and installing the GL/glut.h that every GLUT has; freeglut's own
# warnings go to its log, which is shown if the build fails.
build_freeglut() {
  local log=$deps/freeglut.log
  if ! { cmake -S "$deps"/freeglut-*/ -B "$deps/freeglut-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
           -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DFREEGLUT_BUILD_SHARED_LIBS=OFF \
           -DFREEGLUT_BUILD_DEMOS=OFF -DFREEGLUT_REPLACE_GLUT=ON &&
         cmake --build "$deps/freeglut-build" -j "$(nproc)" &&
         cmake --install "$deps/freeglut-build"; } >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "build-windows.sh: freeglut did not build; its log: $log" >&2
    exit 1
  fi
}

# GLEW's sources come with the generated glew.c: one file makes the static
# library, under the name FindGLEW looks for on Windows.
build_glew() {
  local source=("$deps"/glew-*/)
  mkdir -p "$prefix/lib" "$prefix/include/GL"
  x86_64-w64-mingw32-gcc -O2 -DGLEW_STATIC -DGLEW_NO_GLU -I"$source/include" \
    -c "$source/src/glew.c" -o "$deps/glew.o"
  rm -f "$prefix/lib/glew32s.lib"
  x86_64-w64-mingw32-ar rcs "$prefix/lib/glew32s.lib" "$deps/glew.o"
  cp "$source"/include/GL/{glew.h,wglew.h} "$prefix/include/GL/"
}

if [[ ! -f $prefix/lib/libglut.a || ! -f $prefix/lib/glew32s.lib ]]; then
  echo "Building GLEW and freeglut for Windows from Debian's sources (once)."
  rm -rf "$deps"
  mkdir -p "$deps"
  fetch_sources
  build_freeglut
  build_glew
fi

cmake -S . -B "$out" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_FIND_ROOT_PATH="$prefix" \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$out" -j "$(nproc)" --target windows-zip
echo "Windows download: $out/emboss-cube-windows-x64.zip"
