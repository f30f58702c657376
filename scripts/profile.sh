#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Where the time goes: the real program process on a socat line fed by the simulator at the full
# line rate, sampled by perf (linux-perf) for a given time; prints the top symbols by own time.
#   scripts/profile.sh [viewer_ext|viewer] [seconds (default 12)] [offscreen|xvfb] [program options...]
# e.g. scripts/profile.sh viewer_ext 12 xvfb --show-objects   (VIEWERS_QT=6: the Qt 6 build)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/qtchoice.sh
program=${1:-viewer_ext}
seconds=${2:-12}
display=${3:-offscreen}
shift $(( $# < 3 ? $# : 3 ))
build=${BUILD:-$build_dir}
command -v perf >/dev/null || scripts/setup.sh --install-only profile

work=$(mktemp -d /tmp/vandor-profile.XXXXXX)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

socat "pty,raw,echo=0,link=$work/dev" "pty,raw,echo=0,link=$work/app" & pids+=($!)
for _ in $(seq 50); do [ -e "$work/app" ] && break; sleep 0.1; done
env_display=(QT_QPA_PLATFORM=offscreen)
if [ "$display" = xvfb ]; then
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 & pids+=($!)
    exec 3>&-
    for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
    env_display=(DISPLAY=":$(cat "$work/display")" QT_QPA_PLATFORM=xcb)
fi
env "${env_display[@]}" XDG_CONFIG_HOME="$work/config" "$build/$program/$program" --port "$work/app" --connect "$@" \
    >"$work/program.log" 2>&1 & prog=$!; pids+=($prog)
sleep 2
"$build/tools/vandor-sim" --device "$program" --rate max --port "$work/dev" 2>"$work/sim.log" & pids+=($!)
sleep 2 # past the start
perf record -F 999 -g -p "$prog" -o "$work/perf.data" -- sleep "$seconds" >/dev/null 2>&1
# Qt's libraries carry no symbols for their internal functions (the raster painter's fills and
# blends show as bare addresses), so the libraries' shares come first.
echo "== by library"
perf report -i "$work/perf.data" --no-children --sort dso --stdio 2>/dev/null \
    | grep -E '^ +[0-9.]+%' | head -n 8
echo "== by symbol"
perf report -i "$work/perf.data" --no-children --sort dso,symbol --stdio 2>/dev/null \
    | grep -E '^ +[0-9.]+%' | head -n "${TOP:-20}" | cut -c1-120
