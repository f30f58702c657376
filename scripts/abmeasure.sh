#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Same-stream A/B of two builds at the full line rate: one simulator stream is written through tee
# into two socat lines, one read by each build's program, so that both see the same bytes at the
# same moments and share the machine's load alike. Prints each program's CPU seconds per second of
# wall time (from /proc) and new/old, a round at a time.
#
#   scripts/abmeasure.sh --old DIR [--new DIR] [--seconds N] [--rounds N]
#                        [--program viewer_ext|viewer|all] [--mode default|objects|bytes|all]
#                        [--display offscreen|xvfb]
#
#   --old DIR     the build to compare against (its viewer_ext/viewer_ext and viewer/viewer)
#   --new DIR     the build measured (default build/, or build-qt6/ with VIEWERS_QT=6)
#   --seconds N   length of each round (default 60), --rounds N rounds per program (default 3)
#   --mode M      what the windows show besides the defaults: objects (viewer_ext's objects in the
#                 plot, --show-objects), bytes (the received-byte log, --show-bytes), all three in
#                 turn (default: default); viewer has no objects mode and skips it
# The simulator comes from the new build. The windows are left alone: no mouse over the plot, the
# settings of a fresh start.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/qtchoice.sh

old=""
new=$build_dir
seconds=60
rounds=3
programs=(viewer_ext viewer)
modes=(default)
display=offscreen
while [ $# -gt 0 ]; do
    case "$1" in
        --old) old=$2; shift 2 ;;
        --new) new=$2; shift 2 ;;
        --seconds) seconds=$2; shift 2 ;;
        --rounds) rounds=$2; shift 2 ;;
        --program) [ "$2" = all ] || programs=("$2"); shift 2 ;;
        --display) display=$2; shift 2 ;;
        --mode) if [ "$2" = all ]; then modes=(default objects bytes); else modes=("$2"); fi; shift 2 ;;
        -h|--help) sed -n '2,18p' "$0"; exit 0 ;;
        *) echo "abmeasure.sh: unknown option $1" >&2; exit 2 ;;
    esac
done
[ -n "$old" ] || { echo "abmeasure.sh: --old DIR is needed" >&2; exit 2; }
for binary in "$old/viewer_ext/viewer_ext" "$old/viewer/viewer" "$new/viewer_ext/viewer_ext" "$new/viewer/viewer" \
              "$new/tools/vandor-sim"; do
    [ -x "$binary" ] || { echo "abmeasure.sh: $binary is missing" >&2; exit 1; }
done

source scripts/measurelib.sh
measure_begin ab

round() {
    local program=$1 mode=$2 n=$3
    local dir="$work/$program-$mode-$n"
    local shown=()
    case "$mode" in
        objects) shown=(--show-objects) ;;
        bytes) shown=(--show-bytes) ;;
    esac
    mkdir -p "$dir"
    local rate
    if [ "$program" = viewer_ext ]; then rate=149.6; else rate=1920; fi
    local messages
    messages=$(awk -v s="$seconds" -v r="$rate" 'BEGIN { printf "%d", s * r }')
    socat "pty,raw,echo=0,link=$dir/dev-old" "pty,raw,echo=0,link=$dir/old" & pids+=($!)
    socat "pty,raw,echo=0,link=$dir/dev-new" "pty,raw,echo=0,link=$dir/new" & pids+=($!)
    wait_for "$dir/old" 50 && wait_for "$dir/new" 50 || { echo "socat made no line" >&2; return 1; }
    local env_display
    choose_display "$dir" "$display"
    env "${env_display[@]}" VIEWERS_RUN_REPORT="$dir/report-old" XDG_CONFIG_HOME="$dir/config-old" "$old/$program/$program" --port "$dir/old" --connect "${shown[@]}" \
        >"$dir/old.log" 2>&1 & local a=$!; pids+=($a)
    env "${env_display[@]}" VIEWERS_RUN_REPORT="$dir/report-new" XDG_CONFIG_HOME="$dir/config-new" "$new/$program/$program" --port "$dir/new" --connect "${shown[@]}" \
        >"$dir/new.log" 2>&1 & local b=$!; pids+=($b)
    sleep 3 # both windows up and connected
    local a0 b0 t0
    a0=$(cpu_ticks "$a"); b0=$(cpu_ticks "$b"); t0=$(date +%s.%N)
    "$new/tools/vandor-sim" --device "$program" --stdout --rate max --count "$messages" 2>"$dir/sim.log" \
        | tee "$dir/dev-old" >"$dir/dev-new"
    local a1 b1 t1
    a1=$(cpu_ticks "$a"); b1=$(cpu_ticks "$b"); t1=$(date +%s.%N)
    sleep 2 # the reports' last second
    local fa fb
    fa=$(awk '$1 == "frames" { print $2 }' "$dir/report-old" 2>/dev/null)
    fb=$(awk '$1 == "frames" { print $2 }' "$dir/report-new" 2>/dev/null)
    awk -v p="$program" -v m="$mode" -v n="$n" -v a0="$a0" -v a1="$a1" -v b0="$b0" -v b1="$b1" -v t0="$t0" -v t1="$t1" -v hz="$ticks" \
        -v fa="${fa:-?}" -v fb="${fb:-?}" 'BEGIN {
        wall = t1 - t0; a = (a1 - a0) / hz / wall; b = (b1 - b0) / hz / wall
        printf "%-10s %-8s round %d  %5.1f s  old %.3f CPU-s/s  new %.3f CPU-s/s  new/old %.3f  (frames shown: old %s, new %s)\n",
               p, m, n, wall, a, b, (a > 0 ? b / a : 0), fa, fb
    }'
    cleanup
}

echo "Same-stream A/B, rounds of ${seconds}s: old $old, new $new; $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
for program in "${programs[@]}"; do
    for mode in "${modes[@]}"; do
        [ "$program" = viewer ] && [ "$mode" = objects ] && continue
        for n in $(seq "$rounds"); do
            round "$program" "$mode" "$n"
        done
    done
done
