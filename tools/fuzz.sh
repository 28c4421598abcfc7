#!/usr/bin/env bash
# fuzz.sh SECONDS
# Builds the two file-reader fuzz targets with clang's libFuzzer and runs
# each for SECONDS under AddressSanitizer + UndefinedBehaviorSanitizer, then
# each for a fifth of that (at least 5 s) under MemorySanitizer, starting
# from the seeds in fuzz/corpus/. A finding stops the run with a non-zero
# status and is left in build-fuzz/findings/: copy it into
# fuzz/corpus/<tga|text>/ and the ordinary tests replay it from then on.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: tools/fuzz.sh SECONDS}
[[ $seconds =~ ^[0-9]+$ && $seconds -gt 0 ]] || { echo "fuzz.sh: SECONDS must be a positive whole number" >&2; exit 2; }
msan_seconds=$(( seconds / 5 > 5 ? seconds / 5 : 5 ))

build() {  # build DIR SANITIZERS
  cmake -S fuzz -B "$1" -DCMAKE_CXX_COMPILER=clang++ -DEMBOSS_FUZZ_SANITIZERS="$2" >/dev/null
  cmake --build "$1" -j 2 >/dev/null
}
build build-fuzz address,undefined
build build-fuzz-msan memory

mkdir -p build-fuzz/findings
status=0
run() {  # run BUILD_DIR TARGET CORPUS SECONDS
  local dir=$1 target=$2 corpus=$3 time=$4 log
  local work="$dir/corpus/$corpus"
  mkdir -p "$work"
  log="$dir/$target.log"
  echo "== $target ($dir): $time s"
  # Inputs stay at 4 KiB, so a single allocation above 64 MiB can only come
  # from believing a header over the file's real length. -timeout=10 is
  # libFuzzer's hang guard for one input: the slowest took under a second
  # (stat::slowest_unit_time_sec, in whole seconds, 0 in every run, 883,342
  # inputs in 30 s of fuzz_tga in a clean run of the test command).
  if "$dir/$target" "$work" "fuzz/corpus/$corpus" \
      -max_total_time="$time" -max_len=4096 -timeout=10 -malloc_limit_mb=64 \
      -artifact_prefix="$PWD/build-fuzz/findings/$target-" -print_final_stats=1 >"$log" 2>&1; then
    echo "   $(grep -m1 '^Done' "$log")"
  else
    status=1
    echo "   FINDING: see $log and build-fuzz/findings/"
    grep -E 'ERROR|runtime error|LoadTGAImage:|loadTextFile:|Test unit written' "$log" | head -n 10 | sed 's/^/   /'
  fi
}
run build-fuzz fuzz_tga tga "$seconds"
run build-fuzz fuzz_text text "$seconds"
run build-fuzz-msan fuzz_tga tga "$msan_seconds"
run build-fuzz-msan fuzz_text text "$msan_seconds"
exit "$status"
