#!/usr/bin/env bash
# bench/startup_cases.sh BUILD_DIR REPS
# How soon the viewer starts, or refuses to, with each kind of run-time file
# the tests hand it, and how soon Esc ends it. The tests' time limits only
# guard against a hang; these are the figures. Wall time from exec to the
# process's end: at the first buffer swap (the frame-counting library ends
# the process there) for a start that draws, at exit for one that is
# refused; for Esc, from the key typed to the end. REPS rounds, every case
# once a round in alternating order; printed: each case's median and the
# median of its ratio to the shipped files' start within the round. Needs
# the display in DISPLAY (run.sh gives it one).
set -euo pipefail
build=$(cd "${1:?usage: bench/startup_cases.sh BUILD_DIR REPS}" && pwd)
reps=${2:?usage: bench/startup_cases.sh BUILD_DIR REPS}
viewer=$build/emboss-cube
counter=$build/bench/libframecounter.so
snapshot=$build/snapshot
for file in "$viewer" "$counter" "$snapshot"; do
  [[ -x $file || -f $file ]] || { echo "startup_cases.sh: $file is missing; build first" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
megabytes40=$((40 << 20))

# "text" repeated to 40 MiB.
repeated() { perl -e 'my $t = $ARGV[0]; print $t x (int($ARGV[1] / length $t) + 1)' "$1" "$megabytes40"; }
# A valid 4096 x 2560 image of 32 bits, 40 MiB of pixels.
large_image() {
  printf '\0\0\2\0\0\0\0\0\0\0\0\0\0\20\0\12\40\0'
  head -c "$megabytes40" /dev/zero | tr '\0' '3'
}

# case name, how it ends (swap: drawn, 1: refused), and what it changes.
cases=(shipped colour-missing bump-junk colour-large frag-comment vert-junk)
declare -A ends=([shipped]=swap [colour-missing]=1 [bump-junk]=1 [colour-large]=swap [frag-comment]=swap
                 [vert-junk]=1)
for name in "${cases[@]}" esc; do
  mkdir "$work/$name"
  cp "$build"/emboss_mapping.vert "$build"/emboss_mapping.frag "$build"/tex0.tga "$build"/tex1.tga "$work/$name/"
done
rm "$work/colour-missing/tex0.tga"
repeated 'junk bytes ' >"$work/bump-junk/tex1.tga"
large_image >"$work/colour-large/tex0.tga"
repeated '// comment line
' >>"$work/frag-comment/emboss_mapping.frag"
repeated 'junk tokens here
' >>"$work/vert-junk/emboss_mapping.vert"

now_ms() { echo "${EPOCHREALTIME/./}" | awk '{ printf "%.3f", $1 / 1000 }'; }

# start NAME: milliseconds from exec to the end, checking how it ended.
start() {
  local name=$1 before after status=0
  before=$(now_ms)
  (cd "$work/$name" && EMBOSS_BENCH_FRAMES=1 LD_PRELOAD=$counter exec "$viewer" >/dev/null 2>&1) || status=$?
  after=$(now_ms)
  local expected=${ends[$name]}
  [[ $expected == swap ]] && expected=0
  ((status == expected)) || { echo "startup_cases.sh: $name ended with status $status, not $expected" >&2; exit 1; }
  awk -v a="$after" -v b="$before" 'BEGIN { printf "%.3f", a - b }'
}

# esc: milliseconds from Esc typed (snapshot types it as it ends) to the
# viewer's end, which must be status 0.
esc() {
  local viewer_pid typed ended status=0
  (cd "$work/esc" && exec "$viewer" >/dev/null 2>&1) &
  viewer_pid=$!
  "$snapshot" Teksturowanie 0.2 "$work/esc.png" --quit >/dev/null || { kill "$viewer_pid"; exit 1; }
  typed=$(now_ms)
  wait "$viewer_pid" || status=$?
  ended=$(now_ms)
  ((status == 0)) || { echo "startup_cases.sh: Esc ended the viewer with status $status" >&2; exit 1; }
  awk -v a="$ended" -v b="$typed" 'BEGIN { printf "%.3f", a - b }'
}

declare -A times ratios
for ((rep = 1; rep <= reps; rep++)); do
  order=("${cases[@]}")
  ((rep % 2)) || mapfile -t order < <(printf '%s\n' "${cases[@]}" | tac)
  declare -A this=()
  for name in "${order[@]}"; do this[$name]=$(start "$name"); done
  for name in "${cases[@]}"; do
    times[$name]+=" ${this[$name]}"
    ratios[$name]+=" $(awk -v a="${this[$name]}" -v b="${this[shipped]}" 'BEGIN { printf "%.2f", a / b }')"
  done
  times[esc]+=" $(esc)"
done

median() { printf '%s\n' $1 | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
echo "Start-up by run-time files, exec to the first swap or to the refusal; $reps rounds, medians"
printf '%-16s %-10s %10s %16s\n' case ends ms "x shipped start"
for name in "${cases[@]}"; do
  printf '%-16s %-10s %10s %16s\n' "$name" "${ends[$name]/1/refused}" "$(median "${times[$name]}")" \
    "$(median "${ratios[$name]}")"
done
printf '%-16s %-10s %10s %16s\n' esc "status 0" "$(median "${times[esc]}")" "-"
