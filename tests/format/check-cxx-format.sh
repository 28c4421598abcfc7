#!/usr/bin/env bash
# check-cxx-format.sh SOURCE_DIR: fails on any C++ file of the project that
# clang-format, with the .clang-format at SOURCE_DIR, would lay out
# otherwise, and says the command that lays it out. Versions of
# clang-format differ in small ways, so the layout is that of the version
# Debian 12 and Ubuntu 22.04 ship; with another, or none, the check is
# skipped (77) and says why.
set -euo pipefail
cd "${1:?usage: check-cxx-format.sh SOURCE_DIR}"
version=14
if ! command -v clang-format >/dev/null; then
  echo "clang-format is not installed (tools/install-deps.sh --test installs it)"
  exit 77
fi
found=$(clang-format --version | sed -n 's/.*version \([0-9]*\).*/\1/p')
if [[ $found != "$version" ]]; then
  echo "clang-format $found here; the layout is clang-format $version's"
  exit 77
fi
mapfile -t files < <(find src tests tools bench web fuzz -name node_modules -prune -o \
  \( -name '*.cpp' -o -name '*.h' \) -type f -print | sort)
mapfile -t changed < <(clang-format --dry-run "${files[@]}" 2>&1 |
  sed -n 's/^\(.*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' | sort -u)
if ((${#changed[@]})); then
  echo "clang-format would lay these out otherwise (.clang-format):"
  printf '  %s\n' "${changed[@]}"
  echo "Lay them out with:"
  echo "  clang-format -i ${changed[*]}"
  exit 1
fi
echo "${#files[@]} C++ files laid out as .clang-format says"
