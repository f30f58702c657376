#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds programs and tests with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/ and runs
# the whole suite there; any report (memory error, undefined behaviour, leak) fails the test that made it.
#   scripts/sanitize.sh [ctest options...]      (VIEWERS_QT=6: against Qt 6, in build-asan-qt6/)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/qtchoice.sh
build=build-asan
[ "$VIEWERS_QT" = 5 ] || build=build-asan-qt6
scripts/setup.sh --install-only sanitize

launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S . -B "$build" -DVIEWERS_QT="$VIEWERS_QT" -DVIEWERS_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
    ${CMAKE_EXTRA_ARGS:-} >/dev/null
cmake --build "$build" -j"$(nproc)"

# A small quarantine keeps the GUI tests' memory modest; leaks of Qt's own platform code are suppressed.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:quarantine_size_mb=32:malloc_context_size=10}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# The long line-fault runs belong to the normal build; here they only need to pass through the code.
export FAULT_CYCLES=${FAULT_CYCLES:-10} FAULT_OVERLOAD_S=${FAULT_OVERLOAD_S:-15}
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" "$@"
