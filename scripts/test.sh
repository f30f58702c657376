#!/usr/bin/env bash
# Sets up (packages, builds), then runs the whole test suite against Qt 5 (build/) and against
# Qt 6 (build-qt6/); exits non-zero on any failure. Arguments go to both ctest runs.
set -uo pipefail
cd "$(dirname "$0")/.."

failed=()
for qt in 5 6; do
    echo "== Qt $qt: set-up and build"
    if ! VIEWERS_QT=$qt scripts/setup.sh; then
        failed+=("Qt $qt build")
        continue
    fi
    build_dir=$(VIEWERS_QT=$qt bash -c 'source scripts/qtchoice.sh && echo "$build_dir"')
    echo "== Qt $qt: test suite"
    ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)" "$@" || failed+=("Qt $qt tests")

    # Performance stage: a short pass of the benchmarks (they print their table; timings are not
    # checked here) and a smoke run of the live measurement, which fails only if a frame is lost.
    echo "== Qt $qt: benchmarks, short pass"
    VIEWERS_QT=$qt scripts/bench.sh --quick || failed+=("Qt $qt benchmarks")
    echo "== Qt $qt: live measurement, smoke run"
    VIEWERS_QT=$qt scripts/measure.sh --smoke || failed+=("Qt $qt live measurement")
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "FAILED: ${failed[*]}" >&2
    exit 1
fi
echo "All passed with Qt 5 and Qt 6."
