#!/usr/bin/env bash
# install-deps.sh [--test] [--windows] [--linux] [--pictures] [--web]
# Installs the Debian/Ubuntu packages that building and running the viewer
# need, only the ones that are missing. --test adds those of the tests (and
# ccache, which the test command's many builds share; clang-format, whose
# layout the quick run checks), the hardening checks
# (clang with its sanitizer and libFuzzer runtimes, valgrind), the
# benchmarks (glxinfo names their renderer), zink's Vulkan driver, Khronos's
# reference shader compiler, and llvm-nm and Ninja for the portability
# checks, with LLVM's Mach-O linker, otool and lipo for the macOS
# packaging's checks;
# --windows those of the Windows build and its check here (the MinGW-w64
# cross compiler, Wine); --linux those of the Linux download's build and
# check in Debian 11 roots (mmdebstrap); --pictures the animated-PNG
# assembler that make-pictures.sh uses; --web Emscripten, which builds the
# web page, and the three engines its tests drive (chromium, firefox-esr,
# and WebKitGTK's MiniBrowser with its WebDriver), with npm for their
# playwright-core and puppeteer-core and for axe-core, the accessibility
# audit's rules (Xvfb, which Firefox and WebKit need, is in the base set;
# WebKit's language rests on glibc's C.UTF-8 locale, which every Debian and
# Ubuntu has).
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libgl1-mesa-dev libgl1-mesa-dri libglu1-mesa-dev freeglut3-dev libglew-dev
  libx11-dev libxtst-dev libstb-dev
  # xvfb-run, which the run script uses without a display, needs xauth.
  xvfb xauth
  libgtest-dev
)
for option in "$@"; do
  case $option in
    --test) packages+=(ccache clang clang-format libclang-rt-dev valgrind libbenchmark-dev mesa-utils mesa-vulkan-drivers glslang-tools llvm lld ninja-build) ;;
    --windows) packages+=(g++-mingw-w64-x86-64-win32 wine wine64 dpkg-dev) ;;
    --linux) packages+=(mmdebstrap debian-archive-keyring) ;;
    --pictures) packages+=(apngasm) ;;
    --web)
      packages+=(emscripten libglm-dev)
      # The browser for the page's tests: Debian's chromium, unless a Chrome
      # the tests know is there (Ubuntu ships chromium only as a snap).
      [[ -e /snap/bin/chromium || -e /usr/bin/google-chrome ]] || packages+=(chromium)
      # Debian's Firefox ESR, unless a Firefox is there already: Ubuntu has
      # no firefox-esr, and its hosted CI runners carry Mozilla's Firefox.
      [[ -e /usr/bin/firefox ]] || packages+=(firefox-esr)
      # WebKitWebDriver, and MiniBrowser, the browser it starts.
      packages+=(webkit2gtk-driver libwebkit2gtk-4.1-0)
      # Only without an npm: nodesource's nodejs carries one and conflicts
      # with Debian's.
      command -v npm >/dev/null || packages+=(nodejs npm) ;;
    *) echo "install-deps.sh: unknown option $option" >&2; exit 2 ;;
  esac
done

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
