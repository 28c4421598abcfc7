#!/usr/bin/env bash
# build-windows.sh
# Cross-compiles the viewer for 64-bit Windows with MinGW-w64 into
# build-windows/ and packs the download for Windows users,
# build-windows/emboss-cube-windows-x64.zip: emboss-cube.exe, with GLEW and
# freeglut linked in so that it needs no DLL beside Windows' own, its four
# run-time files and NOTICE.txt, the licences of what is linked in. GLEW and
# freeglut are built from Debian's source packages once, into
# build-windows/_deps, and reused after that.
set -euo pipefail
cd "$(dirname "$0")/../.."
source tools/lib/downloads.sh
tools/install-deps.sh --windows

root=$PWD
out=$root/build-windows
deps=$out/_deps
prefix=$deps/prefix
toolchain=$root/cmake/mingw-w64-x86_64.cmake

if ! static_deps_built "$prefix" glew32s.lib; then
  echo "Building GLEW and freeglut for Windows from Debian's sources (once)."
  tools/release/fetch-sources.sh "$deps" freeglut glew
  tools/release/static-deps.sh "$deps" "$prefix" glew32s.lib "$toolchain"
fi

# What the zip carries of the licences of what is linked in: the two
# libraries', and that of MinGW-w64's C runtime, whose licence asks for one
# too. GCC's C++ runtime asks for none.
write_notice "$deps/NOTICE.txt" "freeglut=$prefix/licenses/freeglut.txt" "GLEW=$prefix/licenses/glew.txt" \
  "MinGW-w64 runtime=/usr/share/doc/mingw-w64-x86-64-dev/copyright"
cmake -S . -B "$out" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_FIND_ROOT_PATH="$prefix" \
  -DCMAKE_BUILD_TYPE=Release -DEMBOSS_NOTICE="$deps/NOTICE.txt" >/dev/null
cmake --build "$out" -j "$(nproc)" --target windows-zip
echo "Windows download: $out/emboss-cube-windows-x64.zip"
