# Sourced by tools/package.sh and tools/package-macos.sh (so bash 3.2 as
# well): what a download must hold, and the check that it holds exactly that.

# The files the viewer reads from its folder at start-up.
runtime_files="emboss_mapping.vert emboss_mapping.frag tex0.tga tex1.tga"

# zip_holds ZIP FILE...: fails, listing both, unless ZIP holds exactly the
# FILEs, each at its top level: nothing missing, no folder, nothing extra.
zip_holds() {
  local zip=$1 want have
  shift
  want=$(printf '%s\n' "$@" | LC_ALL=C sort)
  have=$(cmake -E tar tf "$zip" | LC_ALL=C sort) || return 1
  if [[ $have != "$want" ]]; then
    echo "$zip holds:" >&2
    echo "$have" | sed 's/^/  /' >&2
    echo "where it should hold exactly:" >&2
    echo "$want" | sed 's/^/  /' >&2
    return 1
  fi
  echo "$zip: $(echo "$want" | tr '\n' ' ')"
}

# unpack ZIP FOLDER: FOLDER emptied, then ZIP unpacked into it as a user would.
unpack() {
  local zip
  zip=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
  rm -rf "$2"
  mkdir -p "$2"
  (cd "$2" && cmake -E tar xf "$zip")
}
