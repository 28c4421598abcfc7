#!/usr/bin/env bash
# bench/run.sh [--smoke] [--baseline REF] [BUILD_DIR]
# Runs every benchmark of the viewer against the build in BUILD_DIR (default
# build/, as tools/build.sh makes it) and prints one table: frame cost and
# start-up beside the floor program and beside the baseline viewer,
# instruction counts from valgrind, our own code's share of a frame, and
# image reading beside stb_image and fread. Everything runs on a private
# Xvfb. --smoke does each step briefly, checks that it produced its figures,
# and says nothing about speed.
#
# The baseline is the viewer as it was at REF (a commit, tag or branch of
# this repository), exported with git archive into BUILD_DIR/bench-baseline/
# and built there; by default the commit before the frame-cost work on the
# shader pair. A third viewer, three-fetch, is the current one with the
# shader pair of bench/three_fetch.*: only the three texture fetches, the
# least a frame of this picture can cost.
set -euo pipefail

# The viewer before its shader pair was reworked for a cheaper frame.
baseline_ref=0606564b53d3edb6022eb3722b7205dc9f1a3e00
smoke=0
while [[ ${1:-} == --* ]]; do
  case $1 in
    --smoke) smoke=1; shift ;;
    --baseline) baseline_ref=${2:?--baseline needs a ref}; shift 2 ;;
    *) echo "usage: $0 [--smoke] [--baseline REF] [BUILD_DIR]" >&2; exit 2 ;;
  esac
done
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$repo/build}" && pwd)

viewer=$build/emboss-cube
floor=$build/bench/emboss-floor
counter=$build/bench/libframecounter.so
framebench=$build/bench/frame-bench
tgabench=$build/bench/tga-bench
for file in "$viewer" "$floor" "$counter" "$framebench"; do
  [[ -e $file ]] || { echo "run.sh: $file is missing; build first (tools/build.sh)" >&2; exit 1; }
done

if ((smoke)); then
  reps=1 frames=6 warmup=2 startreps=1 n1=2 n2=4 sizes=(400) countreps=1
  tgaargs=(--benchmark_repetitions=2 --benchmark_min_time=0.001 --benchmark_report_aggregates_only=true)
else
  reps=9 frames=600 warmup=100 startreps=15 n1=20 n2=120 sizes=(400 800) countreps=3
  tgaargs=(--benchmark_repetitions=9 --benchmark_min_time=0.2 --benchmark_enable_random_interleaving=true
           --benchmark_report_aggregates_only=true)
fi

work=$(mktemp -d)
xvfb=
cleanup() {
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
skipped=()

# The baseline viewer, rebuilt only when REF names another commit. Where it
# cannot be had (no git, a shallow clone, a ref that is not there, a failed
# build) the rest runs without it and says so.
baseline=
build_baseline() {
  local dir=$build/bench-baseline commit
  command -v git >/dev/null || { echo "git is not installed"; return 1; }
  commit=$(git -C "$repo" rev-parse --verify --quiet "$baseline_ref^{commit}") ||
    { echo "no commit $baseline_ref in $repo"; return 1; }
  if [[ $(cat "$dir/commit" 2>/dev/null) != "$commit" ]]; then
    rm -rf "$dir"
    mkdir -p "$dir/src"
    git -C "$repo" archive "$commit" | tar -x -C "$dir/src" || { echo "git archive $commit failed"; return 1; }
    echo "$commit" >"$dir/commit"
  fi
  { cmake -S "$dir/src" -B "$dir/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF &&
      cmake --build "$dir/build" --target emboss-cube -j "$(nproc)"; } >"$dir/build.log" 2>&1 ||
    { echo "its build failed (see $dir/build.log)"; return 1; }
  echo "baseline: $baseline_ref = ${commit:0:12}, built in $dir/build"
}
echo "== baseline viewer"
if ! why=$(build_baseline); then
  echo "run.sh: no baseline viewer: $why" >&2
  skipped+=("the baseline viewer ($baseline_ref): $why")
else
  echo "$why"
  baseline=$build/bench-baseline/build/emboss-cube
fi

# The three-fetch viewer: the current binary and images, the limit's shaders,
# in a folder of their own because the viewer reads them from where it runs.
limit=$work/three-fetch/emboss-cube
mkdir -p "$work/three-fetch"
cp "$viewer" "$build/tex0.tga" "$build/tex1.tga" "$work/three-fetch/"
cp "$repo/bench/three_fetch.vert" "$work/three-fetch/emboss_mapping.vert"
cp "$repo/bench/three_fetch.frag" "$work/three-fetch/emboss_mapping.frag"

# A screen taller than 800 pixels, so the large window is shown whole.
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
[[ -s $work/display ]] || { echo "run.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

fail() { echo "run.sh: $*" >&2; exit 1; }
# Pulls one column of frame-bench's summary line for a program.
summary() { awk -v name="$2" -v col="$3" '$1 == "summary" && $2 == name { print $col }' "$1"; }

programs=(floor="$floor")
[[ -n $baseline ]] && programs+=(baseline="$baseline" --against baseline)
programs+=(three-fetch="$limit" emboss-cube="$viewer")
frames_run() {  # OUT [frame-bench options...]
  local out=$1; shift
  "$framebench" --preload "$counter" "$@" "${programs[@]}" >"$out" ||
    { cat "$out"; fail "frame-bench $* failed"; }
}

# Times are only as good as the machine is quiet; the table says how it was.
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
echo "== frame rate (interleaved runs, median); load average $load_before"
frames_run "$work/fps400" --reps "$reps" --frames "$frames" --warmup "$warmup" --window 400x400
frames_run "$work/fps800" --reps "$reps" --frames "$frames" --warmup "$warmup" --window 800x800
cat "$work/fps400" "$work/fps800"
# Every program must have come out with a frame rate and a CPU time per
# frame: a zero would make every ratio of the table meaningless.
for file in "$work/fps400" "$work/fps800"; do
  awk '$1 == "summary" && !($6 > 0 && $9 > 0) { bad = 1; print "run.sh: no per-frame figures for " $2 > "/dev/stderr" }
       END { exit bad }' "$file" || fail "frame-bench gave no per-frame figures"
done

echo "== start-up, exec to the end of the first swap"
# One untimed run each fills Mesa's shader cache and the page cache.
frames_run "$work/warmup" --reps 1 --frames 1 --warmup 0
frames_run "$work/start-warm" --reps "$startreps" --frames 1 --warmup 0
MESA_SHADER_CACHE_DISABLE=true frames_run "$work/start-off" --reps "$startreps" --frames 1 --warmup 0
echo "-- shader cache warm"; cat "$work/start-warm"
echo "-- shader cache off"; cat "$work/start-off"
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

# Instruction counts: the shader cache off makes them repeat to within about
# 0.15 % (the driver's threads still split the work a little differently from
# run to run), so at 400 x 400, where the targets are set, the per-frame count
# is the median of COUNTREPS pairs of runs.
# Per frame: the run of N2 frames minus the run of N1, over N2 - N1, which
# leaves start-up out; N1 is past the last shader variant the driver compiles
# (it compiles one more a few frames in). Start-up: a run that ends at the
# first swap.
have_valgrind=1
command -v valgrind >/dev/null || { have_valgrind=0; skipped+=("valgrind is not installed"); }

count_run() {  # TOOL OUT PROGRAM FRAMES WINDOW
  local tool=$1 out=$2 program=$3 n=$4 window=$5
  local options=(--cache-sim=no --cachegrind-out-file=/dev/null)
  [[ $tool == callgrind ]] && options=(--callgrind-out-file="$out")
  (cd "$(dirname "$program")" &&
    MESA_SHADER_CACHE_DISABLE=true EMBOSS_BENCH_FRAMES=$n EMBOSS_BENCH_WINDOW=$window LD_PRELOAD=$counter \
      valgrind --tool="$tool" --log-file="$out.log" "${options[@]}" "$program" >/dev/null 2>&1) ||
    { cat "$out.log" >&2; echo "run.sh: $tool of $program ($n frames) failed" >&2; return 1; }
}
irefs() { awk '/I *refs:/ { gsub(",", "", $NF); print $NF }' "$1.log"; }

# The programs whose instructions are counted. The smoke run counts only the
# floor and the viewer: every extra viewer under valgrind costs it a minute.
declare -A program_path=([floor]=$floor [viewer]=$viewer [three-fetch]=$limit)
counted=(floor viewer)
if ((!smoke)); then
  counted+=(three-fetch)
  [[ -n $baseline ]] && { program_path[baseline]=$baseline; counted+=(baseline); }
fi

if ((have_valgrind)); then
  echo "== instructions (valgrind, shader cache off, frames $n1 and $n2)"
  pairs_at() { if (($1 == 400)); then echo "$countreps"; else echo 1; fi; }
  per_frame() { echo $(( ($2 - $1) / (n2 - n1) )); }  # COUNT_AT_N1 COUNT_AT_N2
  jobs_in=("callgrind 400 viewer 1" "callgrind 400 viewer $n1" "callgrind 400 viewer $n2")
  for program in "${counted[@]}"; do jobs_in+=("cachegrind 400 $program 1"); done
  for size in "${sizes[@]}"; do
    for program in "${counted[@]}"; do
      for ((rep = 1; rep <= $(pairs_at "$size"); rep++)); do
        for n in $n1 $n2; do jobs_in+=("cachegrind $size $program $n $rep"); done
      done
    done
  done
  # Two valgrind runs at a time: counts do not depend on the load.
  running=0
  for job in "${jobs_in[@]}"; do
    if ((running == 2)); then
      wait -n || fail "a valgrind run failed"
      running=$((running - 1))
    fi
    read -r tool size program n rep <<<"$job"
    count_run "$tool" "$work/$tool-$program-$size-$n${rep:+-$rep}" "${program_path[$program]}" "$n" "${size}x$size" &
    running=$((running + 1))
  done
  for ((; running > 0; running--)); do wait -n || fail "a valgrind run failed"; done

  cg() { irefs "$work/cachegrind-$1-$2-$3${4:+-$4}"; }
  median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
  declare -A ipf ist
  for program in "${counted[@]}"; do
    for size in "${sizes[@]}"; do
      per_pair=()
      for ((rep = 1; rep <= $(pairs_at "$size"); rep++)); do
        per_pair+=("$(per_frame "$(cg "$program" "$size" $n1 "$rep")" "$(cg "$program" "$size" $n2 "$rep")")")
        ((per_pair[-1] > 0)) || fail "instructions per frame of $program came out as ${per_pair[-1]}"
      done
      echo "instructions/frame, $program, ${size}x$size: ${per_pair[*]}"
      ipf[$program,$size]=$(median "${per_pair[@]}")
    done
    ist[$program]=$(cg "$program" 400 1)
  done

  # Attribution by callgrind. awk reads to the end: leaving early would kill
  # callgrind_annotate with SIGPIPE, which pipefail turns into a failure.
  first_match='index($0, f) && !done { gsub(",", "", $1); print $1; done = 1 }'
  inclusive() { callgrind_annotate --auto=no --inclusive=yes --threshold=100 "$1" | awk -v f="$2" "$first_match"; }
  self() { callgrind_annotate --auto=no --threshold=100 "$1" | awk -v f="$2" "$first_match"; }
  total() { callgrind_annotate --auto=no --threshold=100 "$1" | awk -v f="PROGRAM TOTALS" "$first_match"; }
  cl() { echo "$work/callgrind-viewer-400-$1"; }
  per() {  # FUNCTION KIND
    local a b
    a=$($2 "$(cl "$n1")" "$1"); b=$($2 "$(cl "$n2")" "$1")
    [[ -n $a && -n $b ]] || fail "callgrind found no $1"
    per_frame "$a" "$b"
  }
  # Our own code per frame. display()'s own instructions, not its inclusive
  # cost: that holds the driver's flush and swap, whose split between the
  # main thread and the driver's threads changes from run to run.
  tangent=$(per ":CalcTangentVector(float const*" inclusive)
  drawself=$(per ":rysujSzescian() [" self)
  drawall=$(per ":rysujSzescian() [" inclusive)
  displayself=$(per ":display() [" self)
  whole=$(per_frame "$(total "$(cl "$n1")")" "$(total "$(cl "$n2")")")
  for v in tangent drawself drawall whole; do
    ((${!v} > 0)) || fail "$v came out as ${!v}"
  done
  # Start-up of the viewer by phase, cache off: the wrapped toolkit calls and
  # the viewer's own set-up functions, inclusive.
  phases=()
  for f in ":glutInit [" ":glutCreateWindow [" ":glewInit [" ":setupShaders(" ":setupTexture() [" \
           ":setupScene() [" ":reshape(int, int) ["; do
    v=$(inclusive "$(cl 1)" "frame_counter.cpp$f")
    [[ -n $v ]] || v=$(inclusive "$(cl 1)" "$f")
    phases+=("${f//[:\[]/}=${v:-0}")
  done
  startup_total=$(total "$(cl 1)")
fi

tga_table=
if [[ -x $tgabench ]]; then
  echo "== image reading (Google Benchmark)"
  "$tgabench" "${tgaargs[@]}" --benchmark_color=false --peak-memory >"$work/tga" || { cat "$work/tga"; fail "tga-bench failed"; }
  cat "$work/tga"
  tga_table=$(sed -n '/^Image reading/,$p' "$work/tga")
  grep -q '^4096x4096/32bit' <<<"$tga_table" || fail "tga-bench printed no row for 4096x4096/32bit"
else
  skipped+=("tga-bench is not built (Google Benchmark missing)")
fi

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
# The table's columns: the figure for each program, its ratio to the floor's
# beside it, and last the viewer's ratio to the baseline's. Time ratios are
# frame-bench's medians of per-run ratios; instruction ratios are exact.
shown=(floor)
[[ -n $baseline ]] && shown+=(baseline)
shown+=(three-fetch emboss-cube)
row() {  # FIGURE then one "value ratio-to-floor" per shown program, then the viewer's ratio to the baseline
  local figure=$1; shift
  printf '%-34s' "$figure"
  printf ' %12s' "$1"; shift
  while (($# > 1)); do
    if [[ -z $1 ]]; then printf ' %20s' "-"; elif [[ -z $2 ]]; then printf ' %20s' "$1"; else printf ' %20s' "$1 ($2)"; fi
    shift 2
  done
  printf ' %14s\n' "${1:--}"
}
timed_row() {  # FIGURE FILE COLUMN: median in COLUMN, its ratio to the floor and the baseline after it
  local figure=$1 file=$2 col=$3 cells=()
  cells+=("$(summary "$file" floor "$col")")
  for program in "${shown[@]:1}"; do cells+=("$(summary "$file" "$program" "$col")" "$(summary "$file" "$program" $((col + 1)))"); done
  [[ -n $baseline ]] && cells+=("$(summary "$file" emboss-cube $((col + 2)))") || cells+=("")
  row "$figure" "${cells[@]}"
}
counted_row() {  # FIGURE KEY...: instruction counts for each shown program
  local figure=$1 key=$2 cells=() name
  cells+=("$(counted_value floor "$key")")
  for program in "${shown[@]:1}"; do
    name=$program; [[ $program == emboss-cube ]] && name=viewer
    cells+=("$(counted_value "$name" "$key")" "$(ratio "$(counted_value "$name" "$key")" "$(counted_value floor "$key")")")
  done
  if [[ -n $baseline && -n $(counted_value baseline "$key") ]]; then
    cells+=("$(ratio "$(counted_value viewer "$key")" "$(counted_value baseline "$key")")")
  else
    cells+=("")
  fi
  row "$figure" "${cells[@]}"
}
counted_value() {  # PROGRAM KEY: KEY is a window size, or "start"
  if [[ $2 == start ]]; then echo "${ist[$1]:-}"; else echo "${ipf[$1,$2]:-}"; fi
}
# Frame time at 800 x 800 over frame time at 400 x 400, per program.
scaling_row() {
  local cells=() f4 f8
  for program in "${shown[@]}"; do
    f4=$(summary "$work/fps400" "$program" 6); f8=$(summary "$work/fps800" "$program" 6)
    if [[ -n $f8 ]]; then cells+=("$(ratio "$f4" "$f8")"); else cells+=(""); fi
    [[ $program != floor ]] && cells+=("")
  done
  cells+=("")
  row "frame time 800 / 400 (4 x pixels)" "${cells[@]}"
}

echo
echo "================ summary ================"
echo "machine: $(nproc) cores, $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo), $(uname -r)"
echo "OpenGL: $(glxinfo -B 2>/dev/null | awk -F': ' '/OpenGL renderer/ { print $2 }')"
echo "baseline: ${baseline:+$baseline_ref, }${baseline:-none}"
echo "load average (1, 5, 15 min) before the timed runs: $load_before; after them: $load_after"
echo "each cell: the figure (its ratio to the floor's); last column: emboss-cube over the baseline"
printf '%-34s %12s' "figure" "floor"
for program in "${shown[@]:1}"; do printf ' %20s' "$program"; done
printf ' %14s\n' "cube/baseline"
timed_row "frames/s, 400x400" "$work/fps400" 6
timed_row "CPU ms/frame, all threads, 400x400" "$work/fps400" 9
timed_row "frames/s, 800x800" "$work/fps800" 6
timed_row "CPU ms/frame, all threads, 800x800" "$work/fps800" 9
scaling_row
timed_row "start-up ms, shader cache warm" "$work/start-warm" 3
timed_row "start-up ms, shader cache off" "$work/start-off" 3
if ((have_valgrind)); then
  for size in "${sizes[@]}"; do counted_row "instructions/frame, ${size}x$size" "$size"; done
  counted_row "start-up instructions, cache off" start
  echo
  echo "our own code per frame (callgrind, 400x400, instructions; share of the whole frame)"
  for row in "CalcTangentVector, 6 calls:$tangent" "rysujSzescian, its own instructions:$drawself" \
             "rysujSzescian with the GL calls it makes:$drawall" "display(), its own instructions:$displayself" \
             "whole process, all threads:$whole"; do
    printf '%-44s %14s %9.3f %%\n' "${row%%:*}" "${row##*:}" "$(awk -v a="${row##*:}" -v b="$whole" 'BEGIN { print 100 * a / b }')"
  done
  echo
  echo "viewer start-up to the first swap by phase (callgrind, shader cache off, instructions, inclusive)"
  for phase in "${phases[@]}"; do
    name=${phase%=*}
    [[ $name == "reshape(int, int) " ]] && name="reshape(int, int): the first frame "
    printf '%-44s %14s %9.1f %%\n' "$name" "${phase##*=}" "$(awk -v a="${phase##*=}" -v b="$startup_total" 'BEGIN { print 100 * a / b }')"
  done
  rest=$startup_total
  for phase in "${phases[@]}"; do rest=$((rest - ${phase##*=})); done
  printf '%-44s %14s %9.1f %%\n' "the rest: loader, main's own code, threads" "$rest" "$(awk -v a="$rest" -v b="$startup_total" 'BEGIN { print 100 * a / b }')"
  printf '%-44s %14s\n' "whole process, all threads" "$startup_total"
fi
[[ -n $tga_table ]] && { echo; echo "$tga_table"; }

if ((${#skipped[@]})); then
  printf 'skipped: %s\n' "${skipped[@]}"
  exit 77
fi
