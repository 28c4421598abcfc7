#!/usr/bin/env bash
# bench/run.sh [--smoke] [BUILD_DIR]
# Runs every benchmark of the viewer against the build in BUILD_DIR (default
# build/, as tools/build.sh makes it) and prints one table: frame cost and
# start-up beside the floor program, instruction counts from valgrind, our
# own code's share of a frame, and image reading beside stb_image and fread.
# Everything runs on a private Xvfb. --smoke does each step briefly, checks
# that it produced its figures, and says nothing about speed.
set -euo pipefail

smoke=0
if [[ ${1:-} == --smoke ]]; then smoke=1; shift; fi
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
  reps=1 frames=6 warmup=2 startreps=1 n1=2 n2=4 sizes=(400)
  tgaargs=(--benchmark_repetitions=2 --benchmark_min_time=0.001 --benchmark_report_aggregates_only=true)
else
  reps=9 frames=600 warmup=100 startreps=15 n1=20 n2=120 sizes=(400 800)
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

# A screen taller than 800 pixels, so the large window is shown whole.
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
[[ -s $work/display ]] || { echo "run.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

skipped=()
fail() { echo "run.sh: $*" >&2; exit 1; }
# Pulls one column of frame-bench's summary line for a program.
summary() { awk -v name="$2" -v col="$3" '$1 == "summary" && $2 == name { print $col }' "$1"; }

frames_run() {  # OUT [frame-bench options...]
  local out=$1; shift
  "$framebench" --preload "$counter" "$@" floor="$floor" emboss-cube="$viewer" >"$out" ||
    { cat "$out"; fail "frame-bench $* failed"; }
}

echo "== frame rate (interleaved runs, median)"
frames_run "$work/fps400" --reps "$reps" --frames "$frames" --warmup "$warmup" --window 400x400
frames_run "$work/fps800" --reps "$reps" --frames "$frames" --warmup "$warmup" --window 800x800
cat "$work/fps400" "$work/fps800"

echo "== start-up, exec to the end of the first swap"
# One untimed run each fills Mesa's shader cache and the page cache.
frames_run "$work/warmup" --reps 1 --frames 1 --warmup 0
frames_run "$work/start-warm" --reps "$startreps" --frames 1 --warmup 0
MESA_SHADER_CACHE_DISABLE=true frames_run "$work/start-off" --reps "$startreps" --frames 1 --warmup 0
echo "-- shader cache warm"; cat "$work/start-warm"
echo "-- shader cache off"; cat "$work/start-off"

# Instruction counts: the shader cache off makes them repeat to within 0.1 %.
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

if ((have_valgrind)); then
  echo "== instructions (valgrind, shader cache off, frames $n1 and $n2)"
  jobs_in=("cachegrind 400 floor 1" "cachegrind 400 viewer 1" "callgrind 400 viewer 1"
           "callgrind 400 viewer $n1" "callgrind 400 viewer $n2")
  for size in "${sizes[@]}"; do
    for program in floor viewer; do
      for n in $n1 $n2; do jobs_in+=("cachegrind $size $program $n"); done
    done
  done
  # Two valgrind runs at a time: counts do not depend on the load.
  running=0
  for job in "${jobs_in[@]}"; do
    if ((running == 2)); then
      wait -n || fail "a valgrind run failed"
      running=$((running - 1))
    fi
    read -r tool size program n <<<"$job"
    path=$floor; [[ $program == viewer ]] && path=$viewer
    count_run "$tool" "$work/$tool-$program-$size-$n" "$path" "$n" "${size}x$size" &
    running=$((running + 1))
  done
  for ((; running > 0; running--)); do wait -n || fail "a valgrind run failed"; done

  cg() { irefs "$work/cachegrind-$1-$2-$3"; }
  for size in "${sizes[@]}"; do
    for program in floor viewer; do
      declare "ipf_${program}_$size=$(( ($(cg $program $size $n2) - $(cg $program $size $n1)) / (n2 - n1) ))"
    done
  done
  ist_floor=$(cg floor 400 1)
  ist_viewer=$(cg viewer 400 1)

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
    echo $(( (b - a) / (n2 - n1) ))
  }
  # Our own code per frame. display()'s own instructions, not its inclusive
  # cost: that holds the driver's flush and swap, whose split between the
  # main thread and the driver's threads changes from run to run.
  tangent=$(per ":CalcTangentVector(float const*" inclusive)
  drawself=$(per ":rysujSzescian() [" self)
  drawall=$(per ":rysujSzescian() [" inclusive)
  displayself=$(per ":display() [" self)
  whole=$(( ($(total "$(cl "$n2")") - $(total "$(cl "$n1")")) / (n2 - n1) ))
  for v in ipf_floor_400 ipf_viewer_400 ist_floor ist_viewer tangent drawself drawall whole; do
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
f400=$(summary "$work/fps400" floor 5); e400=$(summary "$work/fps400" emboss-cube 5)
f800=$(summary "$work/fps800" floor 5); e800=$(summary "$work/fps800" emboss-cube 5)

echo
echo "================ summary ================"
echo "machine: $(nproc) cores, $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo), $(uname -r)"
echo "OpenGL: $(glxinfo -B 2>/dev/null | awk -F': ' '/OpenGL renderer/ { print $2 }')"
printf '%-44s %14s %14s %10s\n' "figure" "floor" "emboss-cube" "ratio"
printf '%-44s %14s %14s %10s\n' "frames/s, 400x400" "$(summary "$work/fps400" floor 5)" "$e400" "$(summary "$work/fps400" emboss-cube 6)"
printf '%-44s %14s %14s %10s\n' "frames/s, 800x800" "$(summary "$work/fps800" floor 5)" "$e800" "$(summary "$work/fps800" emboss-cube 6)"
printf '%-44s %14s %14s\n' "frame time 800 / 400" "$(ratio "$f400" "$f800")" "$(ratio "$e400" "$e800")"
printf '%-44s %14s %14s %10s\n' "start-up ms, shader cache warm" "$(summary "$work/start-warm" floor 3)" "$(summary "$work/start-warm" emboss-cube 3)" "$(summary "$work/start-warm" emboss-cube 4)"
printf '%-44s %14s %14s %10s\n' "start-up ms, shader cache off" "$(summary "$work/start-off" floor 3)" "$(summary "$work/start-off" emboss-cube 3)" "$(summary "$work/start-off" emboss-cube 4)"
if ((have_valgrind)); then
  printf '%-44s %14s %14s %10s\n' "instructions/frame, 400x400" "$ipf_floor_400" "$ipf_viewer_400" "$(ratio "$ipf_viewer_400" "$ipf_floor_400")"
  if [[ -n ${ipf_viewer_800:-} ]]; then
    printf '%-44s %14s %14s %10s\n' "instructions/frame, 800x800" "$ipf_floor_800" "$ipf_viewer_800" "$(ratio "$ipf_viewer_800" "$ipf_floor_800")"
    printf '%-44s %14s %14s\n' "instructions/frame 800 / 400" "$(ratio "$ipf_floor_800" "$ipf_floor_400")" "$(ratio "$ipf_viewer_800" "$ipf_viewer_400")"
  fi
  printf '%-44s %14s %14s %10s\n' "start-up instructions, cache off, 400x400" "$ist_floor" "$ist_viewer" "$(ratio "$ist_viewer" "$ist_floor")"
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
