# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by the measurement scripts (measure.sh, netmeasure.sh, abmeasure.sh); sourced, not run.
# `measure_begin NAME` makes the work folder ($work) and the list of started processes ($pids),
# which are stopped and removed when the script ends, however it ends.

measure_begin() {
    ticks=$(getconf CLK_TCK)
    work=$(mktemp -d "/tmp/vandor-$1.XXXXXX")
    pids=()
    trap 'cleanup; rm -rf "$work"' EXIT
    trap 'exit 130' INT TERM
}

cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    pids=()
}

# CPU ticks (user + system) of a process; its own threads included.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0; }
rss_mib() { awk '/^VmRSS:/ { printf "%.0f", $2 / 1024 }' "/proc/$1/status" 2>/dev/null || echo 0; }
report_value() { awk -v k="$2" '$1 == k { print $2 }' "$1" 2>/dev/null; }
wait_for() { # file, tries of 0.1 s
    local i
    for i in $(seq "$2"); do [ -e "$1" ] && return 0; sleep 0.1; done
    return 1
}

# Sets env_display to the environment that puts a program on the display asked for ("xvfb": a
# new Xvfb of its own, whose number it writes into $1/display; otherwise offscreen).
choose_display() {
    local dir=$1 kind=$2
    env_display=(QT_QPA_PLATFORM=offscreen)
    [ "$kind" = xvfb ] || return 0
    exec 3>"$dir/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 & pids+=($!)
    exec 3>&-
    local i
    for i in $(seq 50); do [ -s "$dir/display" ] && break; sleep 0.1; done
    env_display=(DISPLAY=":$(cat "$dir/display")" QT_QPA_PLATFORM=xcb)
}
