# Sourced by the scripts in tools/release/ that make and check the downloads
# (package.sh, package-macos.sh, build-windows.sh, windows-check.sh,
# linux-check.sh, release-files.sh, build-linux.sh; so bash 3.2 as well), by
# tools/ci/check-workflow.sh, which checks release-files.sh with it, and by
# the release workflow, which names the version with it: how the downloads
# are named, what each must hold, the check that it holds exactly that, the
# static libraries built for them, and their notice file.

# The files the viewer reads from its folder at start-up.
runtime_files="emboss_mapping.vert emboss_mapping.frag tex0.tga tex1.tga"

# version_name [VERSION]: the version in the downloads' names: VERSION, or
# what git describe says of the checkout ("unversioned" outside one),
# without a leading v.
version_name() {
  local version=${1:-}
  [[ -n $version ]] || version=$(git describe --tags --always --dirty 2>/dev/null || echo unversioned)
  echo "${version#v}"
}

# holds_exactly WHAT HAVE WANT: fails, listing both, unless the lines of
# HAVE, what WHAT holds, are the lines of WANT in any order.
holds_exactly() {
  local have want
  have=$(echo "$2" | LC_ALL=C sort)
  want=$(echo "$3" | LC_ALL=C sort)
  if [[ $have != "$want" ]]; then
    echo "$1 holds:" >&2
    echo "$have" | sed 's/^/  /' >&2
    echo "where it should hold exactly:" >&2
    echo "$want" | sed 's/^/  /' >&2
    return 1
  fi
}

# zip_holds ZIP FILE...: fails, listing both, unless ZIP holds exactly the
# FILEs, each at its top level: nothing missing, no folder, nothing extra.
zip_holds() {
  local zip=$1 have
  shift
  have=$(cmake -E tar tf "$zip") || return 1
  holds_exactly "$zip" "$have" "$(printf '%s\n' "$@")" || return 1
  echo "$zip: $*"
}

# unpack ZIP FOLDER: FOLDER emptied, then ZIP unpacked into it as a user would.
unpack() {
  local zip
  zip=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
  rm -rf "$2"
  mkdir -p "$2"
  (cd "$2" && cmake -E tar xf "$zip")
}

# static_deps_built PREFIX GLEW_ARCHIVE: whether tools/release/static-deps.sh
# has finished its work in PREFIX (it copies the licences last), so that the
# Windows and Linux builds make GLEW and freeglut only once.
static_deps_built() {
  [[ -f $1/lib/libglut.a && -f $1/lib/$2 && -f $1/licenses/glew.txt ]]
}

# write_notice FILE NAME=LICENCE...: the notice file that a download carries
# beside its program, NOTICE.txt: the licence text of each library linked
# into the program (LICENCE, a file) under its NAME.
write_notice() {
  local file=$1 part
  shift
  {
    echo "The program beside this file has these libraries linked into it. Their"
    echo "licences ask for their notices to travel with it; here they are, each in full."
    for part in "$@"; do
      printf '\n\n==== %s ====\n\n' "${part%%=*}"
      cat "${part#*=}"
    done
  } >"$file"
}
