#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Live cost of the programs at the full line rate. Each run joins the real program process and a
# plain hex terminal (build/tools/hexterm, the yardstick) to one simulator stream through socat
# lines, and prints per program and peer: CPU seconds per second of wall time (from /proc), the
# first and the last minute, resident memory at start and end, frames sent against frames the
# program received and showed, the pictures per second and the arrival-to-screen latency.
#
#   scripts/measure.sh [--seconds N] [--program viewer_ext|viewer|all] [--display offscreen|xvfb|all]
#                      [--log off|on|all] [--objects] [--smoke] [--build DIR]
#
#   --seconds N   length of each run (default 60; 600 for the ten-minute figures)
#   --objects     viewer_ext with its objects graph shown
#   --smoke       a 5-second run of each program, for CI: checks that everything runs and that
#                 no frame is lost, not the timings
#   --build DIR   the build to measure (default build/, or build-qt6/ with VIEWERS_QT=6)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/qtchoice.sh

seconds=60
programs=(viewer_ext viewer)
displays=(offscreen xvfb)
logs=(off on)
objects=0
smoke=0
build=$build_dir
while [ $# -gt 0 ]; do
    case "$1" in
        --seconds) seconds=$2; shift 2 ;;
        --program) [ "$2" = all ] || programs=("$2"); shift 2 ;;
        --display) [ "$2" = all ] || displays=("$2"); shift 2 ;;
        --log) [ "$2" = all ] || logs=("$2"); shift 2 ;;
        --objects) objects=1; shift ;;
        --smoke) smoke=1; seconds=5; displays=(offscreen); logs=(off); shift ;;
        --build) build=$2; shift 2 ;;
        -h|--help) sed -n '2,17p' "$0"; exit 0 ;;
        *) echo "measure.sh: unknown option $1" >&2; exit 2 ;;
    esac
done

for tool in socat Xvfb; do
    command -v "$tool" >/dev/null || { echo "measure.sh: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done
for binary in "$build/viewer_ext/viewer_ext" "$build/viewer/viewer" "$build/tools/vandor-sim" "$build/tools/hexterm"; do
    [ -x "$binary" ] || { echo "measure.sh: $binary is missing; build first (scripts/setup.sh)" >&2; exit 1; }
done

source scripts/measurelib.sh
measure_begin measure

failures=0

# One run: program, display, log switch. Prints one block of figures.
run() {
    local program=$1 display=$2 log=$3
    local dir="$work/$program-$display-$log"
    mkdir -p "$dir"

    local rate frames_per_message
    if [ "$program" = viewer_ext ]; then
        # 3 objects a measurement: 5 frames; 748 frames/s is 149.6 measurements/s.
        rate=149.6; frames_per_message=5
    else
        rate=1920; frames_per_message=1
    fi
    local messages
    messages=$(awk -v s="$seconds" -v r="$rate" 'BEGIN { printf "%d", s * r }')

    socat "pty,raw,echo=0,link=$dir/dev-app" "pty,raw,echo=0,link=$dir/app" & pids+=($!)
    socat "pty,raw,echo=0,link=$dir/dev-term" "pty,raw,echo=0,link=$dir/term" & pids+=($!)
    wait_for "$dir/app" 50 && wait_for "$dir/term" 50 || { echo "socat made no line" >&2; return 1; }

    local env_display
    choose_display "$dir" "$display"

    local args=(--port "$dir/app" --connect)
    [ "$log" = on ] && args+=(--show-bytes)
    [ "$objects" = 1 ] && [ "$program" = viewer_ext ] && args+=(--show-objects)
    env "${env_display[@]}" VIEWERS_RUN_REPORT="$dir/report" XDG_CONFIG_HOME="$dir/config" \
        "$build/$program/$program" "${args[@]}" >"$dir/program.log" 2>&1 & local prog=$!; pids+=($prog)
    env "${env_display[@]}" "$build/tools/hexterm" "$dir/term" >"$dir/hexterm.log" 2>&1 & local term=$!; pids+=($term)
    wait_for "$dir/report" 100 || { echo "$program wrote no report" >&2; return 1; }
    sleep 2 # both ports open

    local rss0_p rss0_t c0_p c0_t t0
    rss0_p=$(rss_mib "$prog"); rss0_t=$(rss_mib "$term")
    c0_p=$(cpu_ticks "$prog"); c0_t=$(cpu_ticks "$term"); t0=$(date +%s.%N)
    "$build/tools/vandor-sim" --device "$program" --stdout --rate max --count "$messages" \
        2>"$dir/sim.log" | tee "$dir/dev-term" >"$dir/dev-app" & local sim=$!; pids+=($sim)

    # A CPU sample a second, to split off the first and the last minute.
    local samples="$dir/cpu"
    : >"$samples"
    while kill -0 "$sim" 2>/dev/null; do
        echo "$(date +%s.%N) $(cpu_ticks "$prog") $(cpu_ticks "$term")" >>"$samples"
        sleep 1
    done
    local t1 c1_p c1_t
    t1=$(date +%s.%N); c1_p=$(cpu_ticks "$prog"); c1_t=$(cpu_ticks "$term")
    echo "$t1 $c1_p $c1_t" >>"$samples"
    sleep 2 # the last chunks reach the screen
    local rss1_p rss1_t
    rss1_p=$(rss_mib "$prog"); rss1_t=$(rss_mib "$term")

    # The simulator drops a message rather than queue it when the line backs up (a loaded machine);
    # only what it really wrote counts as sent.
    local written dropped
    written=$(sed -n 's/.*sent \([0-9]*\) messages.*/\1/p' "$dir/sim.log" | tail -n 1)
    dropped=$(sed -n 's/.*dropped \([0-9]*\) while.*/\1/p' "$dir/sim.log" | tail -n 1)
    local sent=$((${written:-$messages} * frames_per_message))
    [ "${dropped:-0}" = 0 ] || echo "  (the simulator dropped ${dropped} messages the line could not take)"
    local frames pictures p50 p99 maxl pps
    frames=$(report_value "$dir/report" frames)
    pictures=$(report_value "$dir/report" pictures)
    pps=$(report_value "$dir/report" pictures_per_s)
    p50=$(report_value "$dir/report" latency_ms_p50)
    p99=$(report_value "$dir/report" latency_ms_p99)
    maxl=$(report_value "$dir/report" latency_ms_max)

    awk -v t0="$t0" -v t1="$t1" -v c0p="$c0_p" -v c1p="$c1_p" -v c0t="$c0_t" -v c1t="$c1_t" -v hz="$ticks" \
        -v name="$program $display log-$log$([ "$objects" = 1 ] && [ "$program" = viewer_ext ] && echo ' objects')" \
        -v rss0p="$rss0_p" -v rss1p="$rss1_p" -v rss0t="$rss0_t" -v rss1t="$rss1_t" \
        -v sent="$sent" -v frames="$frames" -v pictures="$pictures" -v pps="$pps" -v p50="$p50" -v p99="$p99" \
        -v maxl="$maxl" -v samples="$samples" 'BEGIN {
        wall = t1 - t0
        prog = (c1p - c0p) / hz / wall; term = (c1t - c0t) / hz / wall
        # First and last 60 s from the per-second samples (the whole run when shorter).
        n = 0
        while ((getline line < samples) > 0) { split(line, f, " "); n++; T[n] = f[1]; P[n] = f[2]; Q[n] = f[3] }
        a = 1; while (a < n && T[a + 1] - T[1] <= 60) a++
        b = n; while (b > 1 && T[n] - T[b - 1] <= 60) b--
        first = (T[a] > T[1]) ? (P[a] - P[1]) / hz / (T[a] - T[1]) : prog
        last = (T[n] > T[b]) ? (P[n] - P[b]) / hz / (T[n] - T[b]) : prog
        # The terminal draws the same stream all along: how its cost drifts from the first to the
        # last minute is the drift of the machine itself.
        tfirst = (T[a] > T[1]) ? (Q[a] - Q[1]) / hz / (T[a] - T[1]) : term
        tlast = (T[n] > T[b]) ? (Q[n] - Q[b]) / hz / (T[n] - T[b]) : term
        printf "%-34s %6.1f s  program %.3f CPU-s/s (first min %.3f, last min %.3f, last/first %.2f)  RSS %d -> %d MiB\n",
               name, wall, prog, first, last, (first > 0 ? last / first : 0), rss0p, rss1p
        printf "%-34s %6s    hexterm %.3f CPU-s/s (first min %.3f, last min %.3f, last/first %.2f)  RSS %d -> %d MiB;  program/hexterm %.2f\n",
               "", "", term, tfirst, tlast, (tfirst > 0 ? tlast / tfirst : 0), rss0t, rss1t, (term > 0 ? prog / term : 0)
        if (wall >= 180) {
            # Minute by minute, to tell a trend from the scatter of single minutes.
            line = ""; s = 1
            for (m = 1; s < n; m++) {
                e = s; while (e < n && T[e + 1] - T[s] <= 60) e++
                if (e == s) break
                line = line sprintf(" %.3f", (P[e] - P[s]) / hz / (T[e] - T[s]))
                s = e
            }
            printf "%-34s %6s    program by minute:%s\n", "", "", line
        }
        printf "%-34s %6s    frames sent %d, shown %d (%s);  %d pictures, %.1f/s while flowing;  latency p50 %.1f ms, p99 %.1f ms, max %.1f ms\n",
               "", "", sent, frames, (frames == sent ? "none lost" : "LOST " sent - frames), pictures, pps, p50, p99, maxl
    }'
    if [ "${frames:-0}" != "$sent" ]; then failures=$((failures + 1)); fi
    cleanup
}

echo "Line rate runs of ${seconds}s: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg) at start"
for program in "${programs[@]}"; do
    for display in "${displays[@]}"; do
        for log in "${logs[@]}"; do
            run "$program" "$display" "$log" || failures=$((failures + 1))
        done
    done
done
echo "load $(cut -d' ' -f1-3 /proc/loadavg) at the end"
[ "$failures" -eq 0 ] || { echo "measure.sh: $failures run(s) lost frames or failed" >&2; exit 1; }
