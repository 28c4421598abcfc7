#!/usr/bin/env bash
# table_test.sh FRAME_BENCH
# frame-bench --table against the table it must print for each folder of
# saved figures in table_test/ (its file `expected`), and its refusal of a
# folder that holds none. The frame-bench files there are real smoke-run
# output, with and without a baseline; the counts are an earlier full run's
# instruction counts beside a smoke run's callgrind figures. Only the layout
# is checked: which figure lands in which row and column, and the ratios.
set -euo pipefail
framebench=$1
cases=$(cd "$(dirname "$0")" && pwd)/table_test
failed=0
for folder in "$cases"/*/; do
  if ! "$framebench" --table "$folder" | diff -u "$folder/expected" -; then
    echo "table_test: $(basename "$folder"): the table is not the expected one" >&2
    failed=1
  fi
done

empty=$(mktemp -d)
trap 'rm -rf "$empty"' EXIT
if "$framebench" --table "$empty" >/dev/null 2>"$empty/errors"; then
  echo "table_test: a folder without figures gave a table" >&2
  failed=1
elif ! grep -q "cannot read $empty/frames-400" "$empty/errors"; then
  echo "table_test: a folder without figures was refused without saying why:" >&2
  cat "$empty/errors" >&2
  failed=1
fi
exit "$failed"
