#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets (clang, libFuzzer, ASan+UBSan) in build-fuzz/ and runs each for the
# given number of seconds (default 60), one after another. Exits non-zero on any finding.
# With VIEWERS_QT=6 against Qt 6, in build-fuzz-qt6/.
#   scripts/fuzz.sh [seconds] [extra libFuzzer options...]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/qtchoice.sh
seconds=${1:-60}
shift || true
build=build-fuzz
[ "$VIEWERS_QT" = 5 ] || build=build-fuzz-qt6
scripts/setup.sh --install-only fuzz

launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
# Without precompiled headers: clang refuses one compiled with other macros, where GCC only warns.
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DVIEWERS_BUILD_FUZZ=ON -DVIEWERS_BUILD_TESTS=OFF -DVIEWERS_PRECOMPILE=OFF \
    -DVIEWERS_QT="$VIEWERS_QT" "${launcher[@]}" ${CMAKE_EXTRA_ARGS:-} >/dev/null
cmake --build "$build" -j"$(nproc)" --target fuzzers

# A small quarantine and short allocation stacks keep the runs fast; a finding is rerun with defaults.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=16:malloc_context_size=5}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/support/lsan.supp}

failed=()
for target in tracker_decoder height_decoder tracker_frames height_records graph_file; do
    corpus="$build/fuzz/corpus/$target"
    # The decoder-alone targets share the seeds and dictionary of their window-level targets.
    seeds=$target dict=$target
    case $target in
        tracker_decoder) seeds=tracker_frames dict=tracker_frames ;;
        height_decoder) seeds=height_records dict=height_records ;;
    esac
    findings="$build/fuzz/findings"
    mkdir -p "$corpus" "$findings"
    echo "== fuzz_$target for ${seconds}s"
    # New inputs go to the build's corpus; the seeds in fuzz/corpus/ are only read.
    if nice "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
        -print_final_stats=1 -dict="fuzz/$dict.dict" -artifact_prefix="$findings/$target-" "$@" \
        "$corpus" "fuzz/corpus/$seeds" >"$build/fuzz/$target.log" 2>&1; then
        grep -E 'stat::number_of_executed_units|stat::new_units_added' "$build/fuzz/$target.log" || true
    else
        failed+=("$target")
        tail -n 40 "$build/fuzz/$target.log"
    fi
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzzing found faults in: ${failed[*]} (inputs in $build/fuzz/findings/)" >&2
    exit 1
fi
