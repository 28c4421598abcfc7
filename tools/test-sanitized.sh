#!/usr/bin/env bash
# test-sanitized.sh [CTEST_ARGS...]
# Builds everything with AddressSanitizer (leak checking on) and
# UndefinedBehaviorSanitizer into build-asan/ and runs the whole test suite
# there, the viewer started by the tests included. A finding in the
# program's or the tests' code fails the run; reports that come from the
# OpenGL driver and the X libraries are suppressed by tests/sanitizer/,
# which names only those libraries. The soak is left out: AddressSanitizer
# holds freed memory back on purpose, so resident memory grows by design.
# So are the runs on softpipe and zink (label other-drivers): the sanitizers
# watch our code, which takes the same paths on every Mesa driver (they
# share Mesa's GLSL compiler and its OpenGL front end, and the tests expect
# each driver's own report), so llvmpipe's run covers it; the plain suite
# runs all three.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh --test
root=$PWD
supp="$root/tests/sanitizer"

cmake -S . -B build-asan -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DEMBOSS_SANITIZE=ON >/dev/null
cmake --build build-asan -j 2

# A sanitizer finding ends the process with status 86, which no part of the
# program uses, so a test that expects 0 or 1 cannot mistake it.
# intercept_tls_get_addr=0: up to LLVM 16 the runtime's __tls_get_addr
# interceptor takes a dynamic TLS block (the OpenGL driver's, loaded with
# dlopen) that happens to start at a certain offset in its page for one
# with glibc 2.19's header, and reads the two words before it as an address
# and a length; LeakSanitizer's thread-stopping tracer then dies on them at
# exit ("Tracer caught signal 11", status 86, no leak named). It did so once
# in a clean run of the test command, in a viewer ended by Esc.
export ASAN_OPTIONS="detect_leaks=1:exitcode=86:halt_on_error=1:abort_on_error=0:check_initialization_order=1:strict_init_order=1:detect_invalid_pointer_pairs=0:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:exitcode=86"
export LD_PRELOAD="$root/build-asan/libkeep_loaded.so"
ctest --test-dir build-asan --output-on-failure -j 2 -LE "soak|other-drivers" "$@"
