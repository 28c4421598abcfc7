#!/usr/bin/env bash
# debian11-root.sh build|run
# Prints the folder of a Debian 11 (bullseye: glibc 2.31) root, made with
# mmdebstrap from Debian's archive the first time it is asked for (a few
# minutes) and kept after that for every checkout on this machine, in
# EMBOSS_ROOTS (default /var/cache/emboss-cube):
#   build  the compiler, ccache, CMake and the -dev packages of OpenGL, GLU
#          and the X libraries that freeglut uses: where the Linux download is
#          built, so that it asks for no newer glibc than Debian 11's;
#   run    the libraries the download loads and Mesa's drivers, nothing
#          more: no -dev package and no compiler. The download is checked
#          there, as a lab machine would run it.
# A root is made beside its folder and moved there when complete, so that a
# run stopped half-way leaves nothing that looks ready; a root made from
# another list of packages is made again.
set -euo pipefail
kind=${1:-}
case $kind in
  build) packages=build-essential,ccache,cmake,libgl-dev,libglu1-mesa-dev,libx11-dev,libxi-dev,libxxf86vm-dev,libxrandr-dev ;;
  run) packages=libgl1,libgl1-mesa-dri,libx11-6,libxi6,libxxf86vm1,libxrandr2 ;;
  *) echo "usage: debian11-root.sh build|run" >&2; exit 2 ;;
esac
roots=${EMBOSS_ROOTS:-/var/cache/emboss-cube}
root=$roots/debian11-$kind

if [[ $(cat "$root.packages" 2>/dev/null) != "$packages" ]]; then
  sudo=()
  [[ $(id -u) -eq 0 ]] || sudo=(sudo)
  echo "Making a Debian 11 root for the Linux download's $kind, in $root (once)." >&2
  "${sudo[@]}" mkdir -p "$roots"
  "${sudo[@]}" rm -rf "$root" "$root.new" "$root.packages"
  "${sudo[@]}" mmdebstrap --quiet --variant=minbase --include="$packages" \
    bullseye "$root.new" http://deb.debian.org/debian >&2
  "${sudo[@]}" mv "$root.new" "$root"
  echo "$packages" | "${sudo[@]}" tee "$root.packages" >/dev/null
fi
echo "$root"
