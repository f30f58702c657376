#!/usr/bin/env bash
# Sets up (packages, build), then runs the whole test suite; exits non-zero on any failure.
# Arguments go to the first CTest run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
ctest --test-dir build --output-on-failure -j"$(nproc)" "$@"

# Sanitizers: the whole suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer
# in build-asan/. Any report ends the test that made it, so the stage fails.
echo "== suite under ASan+UBSan (build-asan/)"
cmake -S . -B build-asan -DVIEWERS_SANITIZE=ON ${CMAKE_EXTRA_ARGS:-} >/dev/null
cmake --build build-asan -j"$(nproc)"
ctest --test-dir build-asan --output-on-failure -j"$(nproc)"

# Fuzzing: each target for 60 s (build-fuzz/).
echo "== fuzz targets, 60 s each (build-fuzz/)"
scripts/fuzz.sh 60
