#!/usr/bin/env bash
# in-root.sh ROOT root|user COMMAND...
# Runs COMMAND in ROOT, a root folder of tools/release/debian11-root.sh, as
# root or as an ordinary user (nobody), in the folder it was started in. This
# machine's /dev, /proc and /tmp are mounted in, and this checkout at /src, in
# a mount namespace of its own: nothing stays mounted when it ends, however it
# ends. The current folder must be under /tmp or the checkout (it is the same
# folder under /src). COMMAND takes this process over, so its exit status and
# the signals sent to it are its own. It gets a PATH, a HOME (/root or /tmp),
# and this environment's DISPLAY and Mesa settings (MESA_*, GALLIUM_*,
# LIBGL_*, LP_*), nothing else. Needs root (asks sudo otherwise).
set -euo pipefail
usage() {
  echo "usage: in-root.sh ROOT root|user COMMAND..." >&2
  exit 2
}
[[ $# -ge 3 ]] || usage
root=$1 who=$2
shift 2
checkout=$(cd "$(dirname "$0")/../.." && pwd)
here=$PWD
case $here in
  "$checkout" | "$checkout"/*) inside=/src${here#"$checkout"} ;;
  /tmp/*) inside=$here ;;
  *) echo "in-root.sh: $here is neither under /tmp nor under $checkout" >&2; exit 2 ;;
esac
case $who in
  # root's home is the root's own: what it keeps there (ccache's cache)
  # stays with the root.
  root) user=0:0 home=/root ;;
  # Test folders are made private to their owner: the user must be able
  # to enter this one.
  user) user=65534:65534 home=/tmp; chmod o+x "$here" ;;
  *) usage ;;
esac

environment=(PATH=/usr/local/bin:/usr/bin:/bin HOME=$home)
for name in $(compgen -e); do
  case $name in
    DISPLAY | MESA_* | GALLIUM_* | LIBGL_* | LP_*) environment+=("$name=${!name}") ;;
  esac
done

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
# shellcheck disable=SC2016  # expanded by the inner shell
exec "${sudo[@]}" unshare --mount -- /bin/sh -c '
  root=$1 checkout=$2 user=$3 inside=$4
  shift 4
  mount --rbind /dev "$root/dev" &&
    mount -t proc proc "$root/proc" &&
    mount --bind /tmp "$root/tmp" &&
    mkdir -p "$root/src" &&
    mount --bind "$checkout" "$root/src" &&
    exec chroot --userspec="$user" "$root" /usr/bin/env -i -C "$inside" "$@"' \
  sh "$root" "$checkout" "$user" "$inside" "${environment[@]}" "$@"
