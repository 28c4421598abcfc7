# Sourced by tools/test.sh and tools/release/package.sh: each step of a long
# run prints its time as it ends, so the next change to the run shows its
# cost, and phase_summary lists them all at the end.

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

# side_by_side FUNCTION...: runs them all at the same time, for work that
# leaves much of a core free, then shows each one's output whole, in order;
# fails if any failed. Started in the background, they would ignore Ctrl-C,
# as a script's background jobs do: an interrupt ends the whole process
# group.
side_by_side() {
  local logs=() pids=() status=0 function i
  trap 'trap - INT TERM; kill -TERM 0' INT TERM
  for function in "$@"; do
    logs+=("$(mktemp)")
    "$function" >"${logs[-1]}" 2>&1 &
    pids+=($!)
  done
  for i in "${!pids[@]}"; do
    wait "${pids[$i]}" || status=1
    cat "${logs[$i]}"
    rm -f "${logs[$i]}"
  done
  trap - INT TERM
  return $status
}
