#!/usr/bin/env bash
# release-files.sh FOLDER [VERSION]
# The release workflow's last check before anything is published: FOLDER,
# where the downloads of the jobs before were gathered, must hold exactly
# the five downloads of VERSION (named as tools/release/package.sh names it):
#   emboss-cube-VERSION-windows-x64.zip   emboss-cube-VERSION-macos-arm64.zip
#   emboss-cube-VERSION-macos-x86_64.zip  emboss-cube-VERSION-linux-x86_64.tar.gz
#   emboss-cube-VERSION-web.zip
# Then it writes their SHA-256 list beside them,
# emboss-cube-VERSION-sha256.txt, in the format that `sha256sum -c` and
# `shasum -a 256 -c` read.
set -euo pipefail
source "$(dirname "$0")/../lib/downloads.sh"
[[ $# -eq 1 || $# -eq 2 ]] || { echo "usage: release-files.sh FOLDER [VERSION]" >&2; exit 2; }
cd "$1"
version=$(version_name "${2:-}")

want=$(for kind in windows-x64.zip macos-arm64.zip macos-x86_64.zip linux-x86_64.tar.gz web.zip; do
  echo "emboss-cube-$version-$kind"
done)
holds_exactly "release-files.sh: $1" "$(ls -A)" "$want"
sha256sum $want >"emboss-cube-$version-sha256.txt"
cat "emboss-cube-$version-sha256.txt"
