#!/usr/bin/env bash
# fetch-sources.sh FOLDER PACKAGE...
# Unpacks the Debian source packages named into FOLDER (emptied first), with
# apt-get source and deb-src entries made from this machine's own package
# sources, in a private configuration and private state folders: the
# machine's apt set-up is left as it is. apt checks what it downloads against
# the archive's signed index. The downloads' builds take GLEW and freeglut
# from here.
set -euo pipefail
[[ $# -ge 2 ]] || { echo "usage: fetch-sources.sh FOLDER PACKAGE..." >&2; exit 2; }
folder=$(realpath -m "$1")  # apt reads relative paths from /etc/apt
shift
apt=$folder/apt
rm -rf "$folder"
mkdir -p "$apt/parts" "$apt/lists/partial" "$apt/cache/archives/partial"
: >"$apt/sources.list"
for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [[ -f $list ]] && sed -n 's/^deb \(.*\)/deb-src \1/p' "$list" >>"$apt/sources.list"
done
for list in /etc/apt/sources.list.d/*.sources; do
  [[ -f $list ]] && sed 's/^Types:.*/Types: deb-src/' "$list" >"$apt/parts/$(basename "$list")"
done
options=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/parts"
         -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o APT::Sandbox::User=root)
apt-get "${options[@]}" -qq update
(cd "$folder" && apt-get "${options[@]}" -qq source "$@" >/dev/null)
