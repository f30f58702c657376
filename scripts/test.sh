#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Before a commit: sets up (packages, build) and runs the whole test suite against Qt 5 (build/).
#   scripts/test.sh [ctest arguments...]
# For CI: --full adds the suite under the sanitizers, the fuzz targets, the Debian package (built,
# linted, installed, run and purged), a short performance pass, and all of it that applies again
# against Qt 6 (build-qt6/).
#   scripts/test.sh --full [ctest arguments...]
# Exits non-zero on any failure; the remaining arguments go to the ctest runs.
set -uo pipefail
cd "$(dirname "$0")/.."

full=false
if [ "${1:-}" = --full ]; then
    full=true
    shift
fi
generations=(5)
if $full; then generations=(5 6); fi

failed=()
step() { # name, command...
    local name=$1; shift
    echo "== $name"
    "$@" || failed+=("$name")
}

# Every case a test skipped, with its reason, from the log of the last ctest run. Cases that guard
# against lost data never skip (they fail where they cannot run); the others are listed here.
report_skips() { # build folder
    local log=$1/Testing/Temporary/LastTest.log
    [ -f "$log" ] || return 0
    local skips
    skips=$(grep -E '^SKIP +: ' "$log" | sort -u)
    if [ -n "$skips" ]; then
        echo "== Skipped cases ($(printf '%s\n' "$skips" | wc -l)):"
        printf '%s\n' "$skips"
    else
        echo "== No case skipped."
    fi
}

for qt in "${generations[@]}"; do
    if ! step "Qt $qt: set-up and build" env VIEWERS_QT=$qt scripts/setup.sh; then
        continue
    fi
    build_dir=$(VIEWERS_QT=$qt bash -c 'source scripts/qtchoice.sh && echo "$build_dir"')
    # --no-tests=error: a build that registered no test (or a filter that matches none) is a failure.
    # Most of the suite waits on lines, servers and timers (a run at four at once keeps less than
    # half a core busy), so four tests run per core; the tests hold under a loaded machine.
    step "Qt $qt: test suite" ctest --test-dir "$build_dir" --output-on-failure --no-tests=error \
        -j"$(( $(nproc) * 4 ))" "$@"
    report_skips "$build_dir"
    $full || continue
    if [ "$qt" = 5 ]; then
        step "Qt 5: the suite again under AddressSanitizer and UndefinedBehaviorSanitizer" \
            scripts/sanitize.sh "$@"
        step "Qt 5: each fuzz target for 60 s" scripts/fuzz.sh 60
        step "Qt 5: Debian package: build, lintian, install, run, purge" scripts/package.sh --check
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
if $full; then
    echo "All passed with Qt 5 and Qt 6."
else
    echo "All passed with Qt 5 (scripts/test.sh --full for the sanitizers, fuzzing, the package, performance and Qt 6)."
fi
