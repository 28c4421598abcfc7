#!/usr/bin/env bash
# Installs the Debian/Ubuntu packages that building, running and testing the
# viewer need, and only those that are missing. clang (with its sanitizer and
# libFuzzer runtimes) and valgrind serve the hardening checks, Google
# Benchmark the benchmarks.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libgl1-mesa-dev libgl1-mesa-dri libglu1-mesa-dev freeglut3-dev libglew-dev
  libx11-dev libxtst-dev libstb-dev
  xvfb xauth
  libgtest-dev
  clang libclang-rt-dev valgrind
  libbenchmark-dev
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ $status == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
