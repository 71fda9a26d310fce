#!/usr/bin/env bash
# Builds the whole test suite with AddressSanitizer and UndefinedBehaviorSanitizer
# (gcc, -DQFE_SANITIZE=ON) in its own build directory and runs it with ctest.
# Any sanitizer report stops the test that made it, so it fails.
# Usage: scripts/ci-sanitize.sh     (BUILD_ASAN=dir and JOBS=n to change)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_ASAN:-build-asan}"
jobs="${JOBS:-2}"

# llvm-14 brings the symbolizer that turns sanitizer stacks into file:line.
QFE_EXTRA_PACKAGES="llvm-14" bash scripts/deps.sh

export QT_QPA_PLATFORM=offscreen
# Leak checking stays on: Qt, fontconfig and the test binaries free what they
# allocate or keep it reachable, so no suppressions are needed. Heap memory
# is filled with 0xbe on allocation (the ASan default), which makes reads of
# uninitialised members show as wrong values in the tests.
export ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
if [ -x /usr/lib/llvm-14/bin/llvm-symbolizer ]; then
  export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer
  export PATH="/usr/lib/llvm-14/bin:$PATH"
fi

# The environment above is also in force while the build lists each test
# binary's tests (gtest discovery runs them).
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQFE_SANITIZE=ON -DQFE_BUILD_TESTS=ON >/dev/null
cmake --build "$build" -j"$jobs"
cd "$build"
ctest --output-on-failure -j"$jobs"
