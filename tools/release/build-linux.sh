#!/usr/bin/env bash
# build-linux.sh
# Builds the program of the Linux download, build-linux/program/emboss-cube,
# in a Debian 11 root (tools/release/debian11-root.sh build), so that it asks
# for no newer glibc than 2.31: Debian 11, Ubuntu 20.04 and every later
# release. GLEW and freeglut are built there from Debian's source packages
# once, into build-linux/_deps, and linked in with GLU and the C++ runtime
# (-DEMBOSS_LINUX_DOWNLOAD=ON); the program then loads only libGL, libX11 and
# the X extension libraries freeglut uses, libc and libm.
set -euo pipefail
cd "$(dirname "$0")/../.."
source tools/lib/downloads.sh
tools/install-deps.sh --linux
root=$(tools/release/debian11-root.sh build)
deps=build-linux/_deps
prefix=$deps/prefix

# Paths inside the root: the checkout is its /src.
if ! static_deps_built "$prefix" libGLEW.a; then
  echo "Building GLEW and freeglut for Linux from Debian's sources (once)."
  tools/release/fetch-sources.sh "$deps" freeglut glew
  tools/release/in-root.sh "$root" root tools/release/static-deps.sh "/src/$deps" "/src/$prefix" libGLEW.a
fi
tools/release/in-root.sh "$root" root cmake -S . -B build-linux/program -DCMAKE_BUILD_TYPE=Release \
  -DEMBOSS_LINUX_DOWNLOAD=ON -DCMAKE_PREFIX_PATH="/src/$prefix" >/dev/null
tools/release/in-root.sh "$root" root cmake --build build-linux/program -j "$(nproc)" --target emboss-cube
