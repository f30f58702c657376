#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Cost of reading the device through a serial server, against the same program on a local line.
# Each run starts two copies of the real program, offscreen: A reads a socat line, B reads
# tcp://127.0.0.1:N, where ser2net serves another socat line; one simulator stream at the full line
# rate is written into both lines at once (same stream A/B). Prints per copy: CPU seconds per second
# (from /proc), resident memory, frames sent against frames shown, and the arrival-to-screen latency
# (p50, p99); then B's CPU against A's and ser2net's own CPU.
#
#   scripts/netmeasure.sh [--seconds N] [--program viewer_ext|viewer|all] [--display offscreen|xvfb]
#                         [--rfc2217] [--build DIR]
#
#   --seconds N   length of each run (default 60)
#   --rfc2217     B connects to rfc2217://127.0.0.1:N (telnet with the COM-port option)
#   --build DIR   the build to measure (default build/, or build-qt6/ with VIEWERS_QT=6)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/qtchoice.sh

seconds=60
programs=(viewer_ext viewer)
display=offscreen
scheme=tcp
build=$build_dir
while [ $# -gt 0 ]; do
    case "$1" in
        --seconds) seconds=$2; shift 2 ;;
        --program) [ "$2" = all ] || programs=("$2"); shift 2 ;;
        --display) display=$2; shift 2 ;;
        --rfc2217) scheme=rfc2217; shift ;;
        --build) build=$2; shift 2 ;;
        -h|--help) sed -n '2,15p' "$0"; exit 0 ;;
        *) echo "netmeasure.sh: unknown option $1" >&2; exit 2 ;;
    esac
done

ser2net=$(command -v ser2net || echo /usr/sbin/ser2net)
for tool in socat "$ser2net"; do
    command -v "$tool" >/dev/null || { echo "netmeasure.sh: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done
for binary in "$build/viewer_ext/viewer_ext" "$build/viewer/viewer" "$build/tools/vandor-sim"; do
    [ -x "$binary" ] || { echo "netmeasure.sh: $binary is missing; build first (scripts/setup.sh)" >&2; exit 1; }
done

source scripts/measurelib.sh
measure_begin netmeasure
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

failures=0

run() {
    local program=$1
    local dir="$work/$program"
    mkdir -p "$dir"
    local rate frames_per_message settings
    if [ "$program" = viewer_ext ]; then
        rate=149.6; frames_per_message=5; settings=115200n82
    else
        rate=1920; frames_per_message=1; settings=115200n81
    fi
    local messages
    messages=$(awk -v s="$seconds" -v r="$rate" 'BEGIN { printf "%d", s * r }')

    socat "pty,raw,echo=0,link=$dir/dev-local" "pty,raw,echo=0,link=$dir/local" & pids+=($!)
    socat "pty,raw,echo=0,link=$dir/dev-net" "pty,raw,echo=0,link=$dir/net" & pids+=($!)
    wait_for "$dir/local" 50 && wait_for "$dir/net" 50 || { echo "socat made no line" >&2; return 1; }
    local port accepter=""
    port=$(free_port)
    [ "$scheme" = rfc2217 ] && accepter="telnet(rfc2217),"
    cat >"$dir/ser2net.yaml" <<YAML
%YAML 1.1
---
connection: &device
    accepter: ${accepter}tcp,127.0.0.1,$port
    enable: on
    options:
      kickolduser: true
    connector: serialdev,$dir/net,$settings,local
YAML
    "$ser2net" -n -u -c "$dir/ser2net.yaml" -P "$dir/ser2net.pid" >"$dir/ser2net.log" 2>&1 & local server=$!; pids+=($server)
    sleep 1

    local env_display
    choose_display "$dir" "$display"
    mkdir -p "$dir/a" "$dir/b"
    env "${env_display[@]}" VIEWERS_RUN_REPORT="$dir/a/report" XDG_CONFIG_HOME="$dir/a" \
        "$build/$program/$program" --port "$dir/local" --connect >"$dir/a/program.log" 2>&1 & local a=$!; pids+=($a)
    env "${env_display[@]}" VIEWERS_RUN_REPORT="$dir/b/report" XDG_CONFIG_HOME="$dir/b" \
        "$build/$program/$program" --port "$scheme://127.0.0.1:$port" --connect >"$dir/b/program.log" 2>&1 & local b=$!; pids+=($b)
    wait_for "$dir/a/report" 100 && wait_for "$dir/b/report" 100 || { echo "$program wrote no report" >&2; return 1; }
    sleep 2 # both connected, the server's device open

    local c0a c0b c0s t0 rss0a rss0b
    rss0a=$(rss_mib "$a"); rss0b=$(rss_mib "$b")
    c0a=$(cpu_ticks "$a"); c0b=$(cpu_ticks "$b"); c0s=$(cpu_ticks "$server"); t0=$(date +%s.%N)
    "$build/tools/vandor-sim" --device "$program" --stdout --rate max --count "$messages" \
        2>"$dir/sim.log" | tee "$dir/dev-local" >"$dir/dev-net"
    local t1 c1a c1b c1s
    t1=$(date +%s.%N); c1a=$(cpu_ticks "$a"); c1b=$(cpu_ticks "$b"); c1s=$(cpu_ticks "$server")
    sleep 2 # the last chunks reach the screen
    local rss1a rss1b
    rss1a=$(rss_mib "$a"); rss1b=$(rss_mib "$b")

    local written sent
    written=$(sed -n 's/.*sent \([0-9]*\) messages.*/\1/p' "$dir/sim.log" | tail -n 1)
    sent=$((${written:-$messages} * frames_per_message))
    local fa fb
    fa=$(report_value "$dir/a/report" frames); fb=$(report_value "$dir/b/report" frames)
    awk -v t0="$t0" -v t1="$t1" -v hz="$ticks" -v name="$program $display" -v url="$scheme://127.0.0.1:$port" \
        -v c0a="$c0a" -v c1a="$c1a" -v c0b="$c0b" -v c1b="$c1b" -v c0s="$c0s" -v c1s="$c1s" \
        -v rss0a="$rss0a" -v rss1a="$rss1a" -v rss0b="$rss0b" -v rss1b="$rss1b" -v sent="$sent" \
        -v fa="$fa" -v fb="$fb" \
        -v pa50="$(report_value "$dir/a/report" latency_ms_p50)" -v pa99="$(report_value "$dir/a/report" latency_ms_p99)" \
        -v pb50="$(report_value "$dir/b/report" latency_ms_p50)" -v pb99="$(report_value "$dir/b/report" latency_ms_p99)" 'BEGIN {
        wall = t1 - t0
        a = (c1a - c0a) / hz / wall; b = (c1b - c0b) / hz / wall; s = (c1s - c0s) / hz / wall
        printf "%s, %.1f s, %d frames sent\n", name, wall, sent
        printf "  A local line   %.3f CPU-s/s  RSS %d -> %d MiB  frames shown %d (%s)  latency p50 %.1f ms, p99 %.1f ms\n",
               a, rss0a, rss1a, fa, (fa == sent ? "none lost" : "LOST " sent - fa), pa50, pa99
        printf "  B %-12s %.3f CPU-s/s  RSS %d -> %d MiB  frames shown %d (%s)  latency p50 %.1f ms, p99 %.1f ms\n",
               "via ser2net", b, rss0b, rss1b, fb, (fb == sent ? "none lost" : "LOST " sent - fb), pb50, pb99
        printf "  B/A CPU %.2f (%+.1f%%), p99 B-A %+.1f ms;  ser2net itself %.3f CPU-s/s (%s)\n",
               (a > 0 ? b / a : 0), (a > 0 ? (b / a - 1) * 100 : 0), pb99 - pa99, s, url
    }'
    if [ "${fa:-0}" != "$sent" ] || [ "${fb:-0}" != "$sent" ]; then failures=$((failures + 1)); fi
    cleanup
}

echo "Same-stream runs of ${seconds}s: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg) at start"
for program in "${programs[@]}"; do
    run "$program" || failures=$((failures + 1))
done
echo "load $(cut -d' ' -f1-3 /proc/loadavg) at the end"
[ "$failures" -eq 0 ] || { echo "netmeasure.sh: $failures run(s) lost frames or failed" >&2; exit 1; }
