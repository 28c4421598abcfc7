#!/usr/bin/env bash
# package-macos.sh arm64|x86_64 [VERSION]
# The macOS download, made by the release workflow on a Mac of that
# architecture (macos-15 is arm64, macos-15-intel x86_64):
# dist/emboss-cube-VERSION-macos-ARCH.zip, holding emboss-cube, its four
# run-time files and NOTICE.txt (GLEW's licence), and the same unpacked into
# dist/emboss-cube-VERSION-macos-ARCH/ (VERSION named as
# tools/release/package.sh names it). The program must run on a Mac that has
# never seen Homebrew: GLEW is linked in, compiled here from the source that
# Homebrew's formula downloads (and checks against its SHA-256). Homebrew's
# glew does install a static lib/libGLEW.a beside lib/libGLEW.dylib, but its
# bottle is compiled for the Mac it is poured on (macOS 15 on both runners),
# and the program is built for macOS 11 and later, the first on Apple silicon.
# No zip is made unless the program loads nothing outside /System/Library and
# /usr/lib (tools/ci/ci-viewer.sh links macos-static), is for ARCH alone and
# asks for macOS 11 and no later; the zip must then hold exactly those six
# files, and the program must still be executable once unpacked.
# EMBOSS_MACOS_PROGRAM=FILE packs FILE, with the notice file
# EMBOSS_MACOS_NOTICE, instead of building the viewer: how
# tools/ci/check-workflow.sh runs this on Linux, on stand-in programs, with
# OTOOL and LIPO naming LLVM's otool and lipo and EMBOSS_DIST a folder of
# its own in place of dist/. Written for bash 3.2 as well, macOS's own.
set -euo pipefail
cd "$(dirname "$0")/../.."
source tools/lib/downloads.sh

usage() {
  echo "usage: package-macos.sh arm64|x86_64 [VERSION]" >&2
  exit 2
}
[[ $# -eq 1 || $# -eq 2 ]] || usage
arch=$1
version=$(version_name "${2:-}")
case $arch in arm64 | x86_64) ;; *) usage ;; esac
minimum_macos=11.0
root=$PWD
build=$root/build-macos-$arch
deps=$build/_deps
dist=${EMBOSS_DIST:-$root/dist}
name=emboss-cube-$version-macos-$arch

# A static GLEW for this architecture and macOS version, in a prefix of its
# own; glew.c is the whole library, generated in GLEW's release tarball.
build_glew() {
  brew fetch --build-from-source glew >/dev/null
  rm -rf "$deps"
  mkdir -p "$deps/source" "$deps/prefix/lib" "$deps/prefix/include/GL"
  tar -xzf "$(brew --cache --build-from-source glew)" -C "$deps/source" --strip-components 1
  cc -O2 -arch "$arch" -mmacosx-version-min="$minimum_macos" -DGLEW_STATIC -DGLEW_NO_GLU \
    -I"$deps/source/include" -c "$deps/source/src/glew.c" -o "$deps/glew.o"
  ar rcs "$deps/prefix/lib/libGLEW.a" "$deps/glew.o"
  cp "$deps/source/include/GL/glew.h" "$deps/prefix/include/GL/"
  write_notice "$deps/NOTICE.txt" "GLEW=$deps/source/LICENSE.txt"
}

# Homebrew's own prefix is kept out of every search, so that neither its
# GLEW package nor any other library of its can reach the program.
build_program() {
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_OSX_ARCHITECTURES="$arch" \
    -DCMAKE_OSX_DEPLOYMENT_TARGET="$minimum_macos" -DGLEW_USE_STATIC_LIBS=ON \
    -DCMAKE_PREFIX_PATH="$deps/prefix" -DCMAKE_IGNORE_PREFIX_PATH="$(brew --prefix)"
  cmake --build "$build" --target emboss-cube
}

refuse() {
  echo "package-macos.sh: $*" >&2
  exit 1
}

check_program() {
  tools/ci/ci-viewer.sh links macos-static "$1"
  local archs minos
  # One line of names, with a space after the last.
  archs=$(echo $("${LIPO:-lipo}" -archs "$1"))
  [[ $archs == "$arch" ]] || refuse "$1 is for $archs, not for $arch alone"
  minos=$("${OTOOL:-otool}" -l "$1" | awk '$1 == "minos" { print $2 }')
  [[ $minos == "$minimum_macos" ]] || refuse "$1 asks for macOS ${minos:-(none named)}, not $minimum_macos"
}

pack() {  # PROGRAM NOTICE
  local stage=$dist/$name.stage zip=$dist/$name.zip file
  rm -rf "$stage" "$zip"
  mkdir -p "$stage"
  cp "$1" "$stage/emboss-cube"
  for file in $runtime_files; do cp "data/$file" "$stage/"; done
  cp "$2" "$stage/NOTICE.txt"
  (cd "$stage" && cmake -E tar cf "$zip" --format=zip emboss-cube $runtime_files NOTICE.txt)
  rm -rf "$stage"
  zip_holds "$zip" emboss-cube $runtime_files NOTICE.txt || { rm -f "$zip"; exit 1; }
  unpack "$zip" "$dist/$name"
  [[ -x $dist/$name/emboss-cube ]] || { rm -f "$zip"; refuse "emboss-cube is not executable once unpacked"; }
}

program=${EMBOSS_MACOS_PROGRAM:-}
notice=${EMBOSS_MACOS_NOTICE:-}
if [[ -z $program ]]; then
  build_glew
  build_program
  program=$build/emboss-cube
  notice=$deps/NOTICE.txt
fi
check_program "$program"
pack "$program" "$notice"
echo "macOS download: $dist/$name.zip, unpacked in $dist/$name/"
