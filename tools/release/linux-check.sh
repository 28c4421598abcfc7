#!/usr/bin/env bash
# linux-check.sh [VERSION]
# Makes and checks the Linux download, build-linux/emboss-cube-VERSION-linux-x86_64.tar.gz
# (VERSION named as tools/release/package.sh names it): one folder of that name
# holding the program, its four run-time files and NOTICE.txt, the licences
# of what is linked in. The program is built in a Debian 11 root
# (tools/release/build-linux.sh) and refused, before anything is packed, if it
# loads a library outside those it promises or asks for a glibc newer than
# 2.31 (tools/release/check-linux-program.sh). The tarball is then unpacked as
# a user would, and the viewer's black-box tests
# (tests/system/test_viewer.cpp, the same table of cases as on Linux and under
# Wine) run its program as an ordinary user in a second Debian 11 root that
# holds only the libraries it loads and Mesa's drivers
# (tools/release/debian11-root.sh run), on a virtual display of this machine.
set -euo pipefail
cd "$(dirname "$0")/../.."
source tools/lib/downloads.sh
version=$(version_name "${1:-}")
name=emboss-cube-$version-linux-x86_64
tarball=build-linux/$name.tar.gz

tools/release/build-linux.sh
program=build-linux/program/emboss-cube
tools/release/check-linux-program.sh "$program"

# The notice: the two libraries built here and GLU, from the build root's
# own copyright file. GCC's C++ runtime asks for none.
build_root=$(tools/release/debian11-root.sh build)
write_notice build-linux/NOTICE.txt "freeglut=build-linux/_deps/prefix/licenses/freeglut.txt" \
  "GLEW=build-linux/_deps/prefix/licenses/glew.txt" "GLU=$build_root/usr/share/doc/libglu1-mesa-dev/copyright"

# Packed as tar packs for a user: the program executable by all, the rest
# readable by all, owned by nobody in particular.
stage=build-linux/stage
rm -rf "$stage"
mkdir -p "$stage/$name"
install -m 755 "$program" "$stage/$name/"
for file in $runtime_files; do
  install -m 644 "data/$file" "$stage/$name/"
done
install -m 644 build-linux/NOTICE.txt "$stage/$name/"
tar -czf "$tarball" -C "$stage" --owner=0 --group=0 --numeric-owner --sort=name "$name"
# shellcheck disable=SC2086  # the list of run-time files
holds_exactly "$tarball" "$(tar -tzf "$tarball")" \
  "$(printf "$name/%s\n" "" emboss-cube $runtime_files NOTICE.txt)"
echo "$tarball: $name/ with emboss-cube $runtime_files NOTICE.txt"

# Unpacked where the root sees it as this machine does (its /tmp is this
# machine's), into a folder that an ordinary user may enter.
check=$(mktemp -d /tmp/emboss-linux-check.XXXXXX)
trap 'rm -rf "$check"' EXIT
chmod 755 "$check"
tar -xzf "$tarball" -C "$check"
[[ -x $check/$name/emboss-cube ]] || { echo "linux-check.sh: the unpacked program is not executable" >&2; exit 1; }

# The root where it runs holds what a lab machine has, and no more: no -dev
# package, no compiler that could have stood in for something missing.
run_root=$(tools/release/debian11-root.sh run)
# shellcheck disable=SC2016  # expanded in the root
extras=$(tools/release/in-root.sh "$run_root" root sh -c \
  'dpkg-query -W -f "\${Package}\n" | grep -e "-dev$"; command -v cc gcc c++ clang tcc; true')
[[ -z $extras ]] || { echo "linux-check.sh: $run_root holds more than a lab machine:" $extras >&2; exit 1; }
tools/build.sh test_viewer shader-log >/dev/null
# The tests' time limits are their own hang guards (tests/support/
# hang_guards.h): in this root, at a third of a core (tools/under-load.sh,
# 2026-12-16), each was 9.4 times its slowest wait or more ("Esc ends the
# viewer": 3.2 s against 30 s).
TMPDIR=$check EMBOSS_ROOT=$run_root EMBOSS_ROOT_VIEWER=$check/$name/emboss-cube \
  build/tests/system/test_viewer
