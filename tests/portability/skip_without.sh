# Sourced by the checks here. skip_without HINT TOOL...: ends the check as
# skipped (CTest's status 77) when a tool it needs is not installed, naming
# the command that installs it.
skip_without() {
  local hint=$1 tool
  shift
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null; then
      echo "skipped: no $tool ($hint installs it)"
      exit 77
    fi
  done
}
