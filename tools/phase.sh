# Sourced by tools/test.sh and tools/package.sh: each step of a long run
# prints its time as it ends, so the next change to the run shows its cost,
# and phase_summary lists them all at the end.

phase_times=()

# phase NAME COMMAND...: runs COMMAND, then prints how long it took.
phase() {
  local name=$1 start=$SECONDS
  shift
  "$@"
  local line
  line=$(printf '%-28s %3d min %02d s' "$name" $(((SECONDS - start) / 60)) $(((SECONDS - start) % 60)))
  phase_times+=("$line")
  echo "== phase $line"
}

# phase_summary: every phase's time, and the whole run's since the shell started.
phase_summary() {
  echo "== phases"
  printf '   %s\n' "${phase_times[@]}"
  printf '   %-28s %3d min %02d s\n' "all" $((SECONDS / 60)) $((SECONDS % 60))
}

# side_by_side FUNCTION1 FUNCTION2: runs the two at the same time, for work
# that keeps one core busy each, then shows each one's output whole; fails
# if either failed. Started in the background, they would ignore Ctrl-C, as
# a script's background jobs do: an interrupt ends the whole process group.
side_by_side() {
  local first_log second_log first second status=0
  first_log=$(mktemp)
  second_log=$(mktemp)
  trap 'trap - INT TERM; kill -TERM 0' INT TERM
  "$1" >"$first_log" 2>&1 &
  first=$!
  "$2" >"$second_log" 2>&1 &
  second=$!
  wait "$first" || status=1
  cat "$first_log"
  wait "$second" || status=1
  cat "$second_log"
  trap - INT TERM
  rm -f "$first_log" "$second_log"
  return $status
}
