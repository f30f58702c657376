#!/usr/bin/env bash
# Sets up (packages, builds), then runs the whole test suite against Qt 5 (build/) and against
# Qt 6 (build-qt6/), the suite again under the sanitizers and the fuzz targets (Qt 5), and a short
# performance pass with each build; exits non-zero on any failure. Arguments go to the ctest runs.
set -uo pipefail
cd "$(dirname "$0")/.."

failed=()
step() { # name, command...
    local name=$1; shift
    echo "== $name"
    "$@" || failed+=("$name")
}

for qt in 5 6; do
    if ! step "Qt $qt: set-up and build" env VIEWERS_QT=$qt scripts/setup.sh; then
        continue
    fi
    build_dir=$(VIEWERS_QT=$qt bash -c 'source scripts/qtchoice.sh && echo "$build_dir"')
    step "Qt $qt: test suite" ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)" "$@"
    if [ "$qt" = 5 ]; then
        step "Qt 5: the suite again under AddressSanitizer and UndefinedBehaviorSanitizer" \
            scripts/sanitize.sh "$@"
        step "Qt 5: each fuzz target for 60 s" scripts/fuzz.sh 60
    fi
    # Performance stage: a short pass of the benchmarks (they print their table; timings are not
    # checked here) and a smoke run of the live measurement, which fails only if a frame is lost.
    step "Qt $qt: benchmarks, short pass" env VIEWERS_QT=$qt scripts/bench.sh --quick
    step "Qt $qt: live measurement, smoke run" env VIEWERS_QT=$qt scripts/measure.sh --smoke
done

if [ ${#failed[@]} -gt 0 ]; then
    printf 'FAILED: %s\n' "${failed[@]}" >&2
    exit 1
fi
echo "All passed with Qt 5 and Qt 6."
