#!/usr/bin/env bash
# windows-cmake.sh ROOT CMAKE [WARNING...]
# (The build's warning flags, handed to every check here, go unused: this
# one compiles nothing.)
# Configures ROOT for Windows with the MinGW-w64 toolchain file against
# stand-in prefixes, one per case below: empty files named as GLEW's and
# freeglut's libraries are named on Windows, the host's GLEW and freeglut
# headers, and for a static freeglut a stand-in of freeglut's CMake package
# that names only its static target. Nothing is built or linked: each case
# checks whether GLEW_STATIC reaches the compile and whether windows-zip
# would pack the zip or refuse. It proves how our CMake chooses; it cannot
# prove that MSYS2's or vcpkg's packages present themselves as these
# stand-ins do.
set -euo pipefail
root=$1
cmake=$2
source "$(dirname "$0")/skip_without.sh"
skip_without "tools/install-deps.sh --test --windows" x86_64-w64-mingw32-g++ ninja

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One case a row: the files in the prefix's lib/ (freeglut-package: the
# stand-in package of a static freeglut), the configure argument (- for
# none), then whether GLEW_STATIC reaches the compile and what windows-zip
# does. glew.lib is a static GLEW under a name the glew32s search does not
# know, as MSYS2's libglew32.a is.
cases=(
  "found-static  glew32s.lib,libfreeglut.dll.a                      -                           yes  refuses"
  "dll           glew32.lib,libfreeglut.dll.a                       -                           no   refuses"
  "user-static   glew.lib,libfreeglut.dll.a                         -DGLEW_USE_STATIC_LIBS=ON   yes  refuses"
  "user-dll      glew32s.lib,glew32.lib,libfreeglut.dll.a           -DGLEW_USE_STATIC_LIBS=OFF  no   refuses"
  "all-static    glew32s.lib,libfreeglut_static.a,freeglut-package  -                           yes  zips"
)

failures=0
for row in "${cases[@]}"; do
  read -r name files argument want_static want_zip <<<"$row"
  extra=()
  [[ $argument == - ]] || extra=("$argument")
  prefix=$work/$name/prefix
  build=$work/$name/build
  mkdir -p "$prefix/include/GL" "$prefix/lib"
  cp /usr/include/GL/glew.h /usr/include/GL/glut.h /usr/include/GL/freeglut_std.h "$prefix/include/GL/"
  for file in ${files//,/ }; do
    if [[ $file == freeglut-package ]]; then
      mkdir -p "$prefix/lib/cmake/FreeGLUT"
      cat >"$prefix/lib/cmake/FreeGLUT/FreeGLUTConfig.cmake" <<PACKAGE
add_library(FreeGLUT::freeglut_static STATIC IMPORTED)
set_target_properties(FreeGLUT::freeglut_static PROPERTIES
  IMPORTED_LOCATION "$prefix/lib/libfreeglut_static.a"
  INTERFACE_INCLUDE_DIRECTORIES "$prefix/include"
  INTERFACE_COMPILE_DEFINITIONS FREEGLUT_STATIC)
PACKAGE
    else
      : >"$prefix/lib/$file"
    fi
  done

  if ! "$cmake" -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
         -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON "${extra[@]}" \
         >"$work/$name/configure.log" 2>&1; then
    cat "$work/$name/configure.log"
    echo "$name: configure failed"
    failures=$((failures + 1))
    continue
  fi

  # The reader's compile command; the script stops if there is none.
  compile=$(grep -F -- "-c $root/src/Targa.cpp" "$build/compile_commands.json")
  static=no
  [[ $compile == *-DGLEW_STATIC* ]] && static=yes
  # Every command windows-zip would run, listed without building anything.
  plan=$(ninja -C "$build" -t commands windows-zip)
  zip=unclear
  [[ $plan == *"--format=zip"* ]] && zip=zips
  [[ $plan == *"windows-zip: refused"*"-DGLEW_USE_STATIC_LIBS=ON"*"x64-windows-static-md"* ]] && zip=refuses

  if [[ $static == "$want_static" && $zip == "$want_zip" ]]; then
    echo "$name: GLEW_STATIC $static, windows-zip $zip"
  else
    echo "$name: GLEW_STATIC $static (expected $want_static), windows-zip $zip (expected $want_zip)"
    failures=$((failures + 1))
  fi
done
[[ $failures -eq 0 ]]
