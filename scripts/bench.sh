#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Benchmarks: builds them (CMake option VIEWERS_BUILD_BENCH) into build/ (build-qt6/ with
# VIEWERS_QT=6) and prints one table of
# the figures with their goals. Each window runs offscreen, fed at the line rate in real time.
#   scripts/bench.sh            full pass (about two minutes)
#   scripts/bench.sh --quick    short pass (CI)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/qtchoice.sh
CMAKE_EXTRA_ARGS="${CMAKE_EXTRA_ARGS:-} -DVIEWERS_BUILD_BENCH=ON" scripts/setup.sh >/dev/null
export QT_QPA_PLATFORM=offscreen
printf '| %-58s | %-40s | %-30s | %-4s |\n' "benchmark ($(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg))" figure goal met
printf '|%s|%s|%s|%s|\n' "$(printf -- '-%.0s' $(seq 60))" "$(printf -- '-%.0s' $(seq 42))" \
    "$(printf -- '-%.0s' $(seq 32))" "------"
"$build_dir/bench/bench_viewer_ext" "$@"
"$build_dir/bench/bench_viewer" "$@"
"$build_dir/bench/bench_seek_viewer_ext" "$@"
"$build_dir/bench/bench_seek_viewer" "$@"
