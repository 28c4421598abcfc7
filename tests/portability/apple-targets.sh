#!/usr/bin/env bash
# apple-targets.sh ROOT CMAKE WARNING...
# Compiles every source in ROOT/src for both macOS targets, x86_64 and arm64,
# with clang against stand-in headers: apple-sdk/ beside this script declares
# only what the sources use of the macOS SDK, the GLUT framework and the C
# and C++ libraries, and the host's GLEW header stands in for Homebrew's.
# Then no object may refer to the compiler runtime's ___cpu_model, which
# some Apple toolchains fail to link. It proves that the Apple branches
# compile without a warning and what the objects refer to; it cannot prove
# that Apple's SDK agrees with the stand-ins, nor that the link succeeds.
set -euo pipefail
root=$1
warnings=("${@:3}")  # the build's own warning flags
source "$(dirname "$0")/skip_without.sh"
skip_without "tools/install-deps.sh --test" clang++ llvm-nm

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/GL"
cp /usr/include/GL/glew.h "$work/GL/"

compile() {
  clang++ -std=c++17 -stdlib=libc++ -nostdlibinc -isystem "$root/tests/portability/apple-sdk" \
    -isystem "$work" -DGL_SILENCE_DEPRECATION "$@"
}

for target in x86_64-apple-macos11 arm64-apple-macos11; do
  for source in "$root"/src/*.cpp; do
    compile --target="$target" "${warnings[@]}" -Werror -c "$source" \
      -o "$work/$target-$(basename "$source" .cpp).o"
  done
done
if llvm-nm -u "$work"/*.o | grep -w ___cpu_model; then
  echo "apple-targets.sh: an object above asks the processor at run time where the target promises SSSE3" >&2
  exit 1
fi

# Without SSSE3 promised the reader must ask at run time, and llvm-nm must
# show it: otherwise the reading above could not have seen the reference.
compile --target=x86_64-apple-macos11 -mno-ssse3 -c "$root/src/Targa.cpp" -o "$work/no-ssse3.o"
if ! llvm-nm -u "$work/no-ssse3.o" | grep -qw ___cpu_model; then
  echo "apple-targets.sh: Targa.cpp without SSSE3 refers to no ___cpu_model, so this check would prove nothing" >&2
  exit 1
fi
echo "Every source compiles for macOS on x86_64 and arm64; no object refers to ___cpu_model."
