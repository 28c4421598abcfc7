#!/usr/bin/env bash
# bench/run.sh [--smoke] [--baseline REF] [BUILD_DIR]
# Runs every benchmark of the viewer against the build in BUILD_DIR (default
# build/, as tools/build.sh makes it) and prints one table: frame cost and
# start-up beside the floor program and beside the baseline viewer,
# instruction counts from valgrind, our own code's share of a frame, and
# image reading beside stb_image and fread. The script measures and checks
# its figures; frame-bench --table lays out the table. Everything runs on a
# virtual X display of its own, through xvfb-run. --smoke does each step
# briefly, checks that it produced its figures, and says nothing about speed.
#
# The baseline is the viewer as it was at REF (a commit, tag or branch of
# this repository), exported with git archive into BUILD_DIR/bench-baseline/
# and built there; by default the commit before the frame-cost work on the
# shader pair. A third viewer, three-fetch, is the current one with the
# shader pair of bench/three_fetch.*: only the three texture fetches, the
# least a frame of this picture can cost.
set -euo pipefail
arguments=("$@")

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

# The script starts again under xvfb-run, which gives it a display of its
# own and ends it with the script: 1280 x 1024, so the 800 x 800 window is
# shown whole. -noreset: by default the server starts over whenever its
# last client leaves, and refuses a client that connects in that moment;
# the valgrind runs below come and go two at a time. EMBOSS_BENCH_ON_XVFB
# marks the second start.
if [[ -z ${EMBOSS_BENCH_ON_XVFB:-} ]]; then
  command -v xvfb-run >/dev/null || { echo "run.sh: xvfb-run is missing (Debian's xvfb and xauth)" >&2; exit 1; }
  EMBOSS_BENCH_ON_XVFB=1 exec xvfb-run -a -s "-noreset -screen 0 1280x1024x24" "$0" "${arguments[@]}"
fi

if ((smoke)); then
  reps=1 frames=6 warmup=2 startreps=1 casereps=1 n1=2 n2=4 sizes=(400) countreps=1
  tgaargs=(--benchmark_repetitions=2 --benchmark_min_time=0.001 --benchmark_report_aggregates_only=true)
else
  reps=9 frames=600 warmup=100 startreps=15 casereps=5 n1=20 n2=120 sizes=(400 800) countreps=3
  tgaargs=(--benchmark_repetitions=9 --benchmark_min_time=0.2 --benchmark_enable_random_interleaving=true
           --benchmark_report_aggregates_only=true)
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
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
  # Through ccache as the current viewer is, which that commit predates.
  { cmake -S "$dir/src" -B "$dir/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
      -DCMAKE_PROJECT_INCLUDE="$repo/cmake/compiler_cache.cmake" &&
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

fail() { echo "run.sh: $*" >&2; exit 1; }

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
# Every program must come out with a frame rate and a CPU time per frame: a
# zero would make every ratio of the table meaningless.
for size in 400 800; do
  frames_run "$work/frames-$size" --reps "$reps" --frames "$frames" --warmup "$warmup" --window "${size}x$size"
  cat "$work/frames-$size"
  awk '$1 == "summary" && !($6 > 0 && $9 > 0) { bad = 1; print "run.sh: no per-frame figures for " $2 > "/dev/stderr" }
       END { exit bad }' "$work/frames-$size" || fail "frame-bench gave no per-frame figures"
done

echo "== start-up, exec to the end of the first swap"
# One untimed run each fills Mesa's shader cache and the page cache.
frames_run "$work/warmup" --reps 1 --frames 1 --warmup 0
frames_run "$work/start-warm" --reps "$startreps" --frames 1 --warmup 0
MESA_SHADER_CACHE_DISABLE=true frames_run "$work/start-off" --reps "$startreps" --frames 1 --warmup 0
echo "-- shader cache warm"; cat "$work/start-warm"
echo "-- shader cache off"; cat "$work/start-off"
echo "== start-up by run-time files, and Esc"
"$repo/bench/startup_cases.sh" "$build" "$casereps" >"$work/start-cases" || fail "startup_cases.sh failed"
cat "$work/start-cases"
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
# The smoke run judges no figure: with the shader cache on, each of its
# valgrind runs after the first is spared the driver's compiling, a quarter
# of its time.
count_cache_off=true
((smoke)) && count_cache_off=false

count_run() {  # TOOL OUT PROGRAM FRAMES WINDOW
  local tool=$1 out=$2 program=$3 n=$4 window=$5
  local options=(--cache-sim=no --cachegrind-out-file=/dev/null)
  [[ $tool == callgrind ]] && options=(--callgrind-out-file="$out")
  (cd "$(dirname "$program")" &&
    MESA_SHADER_CACHE_DISABLE=$count_cache_off EMBOSS_BENCH_FRAMES=$n EMBOSS_BENCH_WINDOW=$window LD_PRELOAD=$counter \
      valgrind --tool="$tool" --log-file="$out.log" "${options[@]}" "$program" >"$out.out" 2>&1) ||
    { cat "$out.log" "$out.out" >&2; echo "run.sh: $tool of $program ($n frames) failed" >&2; return 1; }
}
irefs() { awk '/I *refs:/ { gsub(",", "", $NF); print $NF }' "$1.log"; }

# The programs whose instructions are counted, by the names frame-bench
# gives them. The smoke run counts only the floor and the viewer: every
# extra viewer under valgrind costs it a minute.
declare -A program_path=([floor]=$floor [emboss-cube]=$viewer [three-fetch]=$limit)
counted=(floor emboss-cube)
if ((!smoke)); then
  counted+=(three-fetch)
  [[ -n $baseline ]] && { program_path[baseline]=$baseline; counted+=(baseline); }
fi

# What the table takes from valgrind, one "key value" a line (frame-bench
# --table reads it; bench/table.cpp lists the keys).
counts=$work/counts
if ((have_valgrind)); then
  echo "== instructions (valgrind, MESA_SHADER_CACHE_DISABLE=$count_cache_off, frames $n1 and $n2)"
  pairs_at() { if (($1 == 400)); then echo "$countreps"; else echo 1; fi; }
  per_frame() { echo $(( ($2 - $1) / (n2 - n1) )); }  # COUNT_AT_N1 COUNT_AT_N2
  jobs_in=("callgrind 400 emboss-cube 1" "callgrind 400 emboss-cube $n1" "callgrind 400 emboss-cube $n2")
  for program in "${counted[@]}"; do jobs_in+=("cachegrind 400 $program 1"); done
  for size in "${sizes[@]}"; do
    for program in "${counted[@]}"; do
      for ((rep = 1; rep <= $(pairs_at "$size"); rep++)); do
        for n in $n1 $n2; do jobs_in+=("cachegrind $size $program $n $rep"); done
      done
    done
  done
  # With the shader cache on, a run that finds the driver's shaders cached
  # skips compiling them, and one beside it that does not compiles them: a
  # longer run could then count fewer instructions than a shorter one, and
  # did, with the cache empty. One run of each program under valgrind before
  # the counted ones, past the shader the driver compiles a few frames in,
  # fills the cache for all of them; a run outside valgrind would not, as
  # the driver compiles for the processor valgrind shows it.
  if [[ $count_cache_off == false ]]; then
    for program in "${counted[@]}"; do
      count_run cachegrind "$work/cache-fill-$program" "${program_path[$program]}" "$n2" 400x400 ||
        fail "$program did not run to fill the shader cache"
    done
  fi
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
  for program in "${counted[@]}"; do
    for size in "${sizes[@]}"; do
      per_pair=()
      for ((rep = 1; rep <= $(pairs_at "$size"); rep++)); do
        per_pair+=("$(per_frame "$(cg "$program" "$size" $n1 "$rep")" "$(cg "$program" "$size" $n2 "$rep")")")
        ((per_pair[-1] > 0)) || fail "instructions per frame of $program came out as ${per_pair[-1]}"
      done
      echo "instructions/frame, $program, ${size}x$size: ${per_pair[*]}"
      echo "instructions.$size.$program $(median "${per_pair[@]}")" >>"$counts"
    done
    start=$(cg "$program" 400 1)
    ((start > 0)) || fail "start-up instructions of $program came out as $start"
    echo "start.$program $start" >>"$counts"
  done

  # Attribution by callgrind. awk reads to the end: leaving early would kill
  # callgrind_annotate with SIGPIPE, which pipefail turns into a failure.
  first_match='index($0, f) && !done { gsub(",", "", $1); print $1; done = 1 }'
  inclusive() { callgrind_annotate --auto=no --inclusive=yes --threshold=100 "$1" | awk -v f="$2" "$first_match"; }
  self() { callgrind_annotate --auto=no --threshold=100 "$1" | awk -v f="$2" "$first_match"; }
  total() { callgrind_annotate --auto=no --threshold=100 "$1" | awk -v f="PROGRAM TOTALS" "$first_match"; }
  cl() { echo "$work/callgrind-emboss-cube-400-$1"; }
  per() {  # FUNCTION KIND
    local a b
    a=$($2 "$(cl "$n1")" "$1"); b=$($2 "$(cl "$n2")" "$1")
    [[ -n $a && -n $b ]] || fail "callgrind found no $1"
    per_frame "$a" "$b"
  }
  # Our own code per frame. display()'s own instructions, not its inclusive
  # cost: that holds the driver's flush and swap, whose split between the
  # main thread and the driver's threads changes from run to run.
  tangents=$(per ":CalcTangentVector(float const*" inclusive)
  draw=$(per ":rysujSzescian() [" self)
  draw_calls=$(per ":rysujSzescian() [" inclusive)
  display=$(per ":display() [" self)
  whole=$(per_frame "$(total "$(cl "$n1")")" "$(total "$(cl "$n2")")")
  for v in tangents draw draw_calls whole; do
    ((${!v} > 0)) || fail "$v came out as ${!v}"
  done
  printf 'own.%s %s\n' tangents "$tangents" draw "$draw" draw-calls "$draw_calls" display "$display" \
    whole "$whole" >>"$counts"
  # Start-up of the viewer by phase, cache off: the wrapped toolkit calls and
  # the viewer's own set-up functions, inclusive; KEY:FUNCTION as callgrind
  # names it, the preload library's wrapper first where there is one.
  for phase in "glutInit::glutInit [" "glutCreateWindow::glutCreateWindow [" "glewInit::glewInit [" \
               "setupShaders::setupShaders(" "setupTexture::setupTexture() [" "setupScene::setupScene() [" \
               "reshape::reshape(int, int) ["; do
    function=${phase#*:}
    v=$(inclusive "$(cl 1)" "frame_counter.cpp$function")
    [[ -n $v ]] || v=$(inclusive "$(cl 1)" "$function")
    echo "phase.${phase%%:*} ${v:-0}" >>"$counts"
  done
  startup_total=$(total "$(cl 1)")
  ((startup_total > 0)) || fail "the viewer's start-up came out as $startup_total instructions"
  echo "phase.whole $startup_total" >>"$counts"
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

opengl=$(glxinfo -B 2>/dev/null | awk -F': ' '/OpenGL renderer/ { print $2 }') || true
echo
echo "================ summary ================"
echo "date: $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "machine: $(nproc) cores, $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo), $(uname -r)"
echo "OpenGL: ${opengl:-not known, glxinfo is not installed (Debian: mesa-utils)}"
echo "baseline: ${baseline:+$baseline_ref, }${baseline:-none}"
echo "load average (1, 5, 15 min) before the timed runs: $load_before; after them: $load_after"
"$framebench" --table "$work" || fail "frame-bench --table failed"
echo; cat "$work/start-cases"
[[ -n $tga_table ]] && { echo; echo "$tga_table"; }

if ((${#skipped[@]})); then
  printf 'skipped: %s\n' "${skipped[@]}"
  exit 77
fi
