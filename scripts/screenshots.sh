#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Screenshots of both programs' real windows under Xvfb with simulated live data, shown in
# docs/screenshots.md: docs/screenshots/<program>_<ru|en>_<light|dark>_x<scale>.png, in Russian and English,
# with the default light look and with Fusion in a dark palette (as a dark desktop theme gives it), at
# scale factors 1 and 2 (2 on a 1920x1080 screen: a logical 960x540), and at 1.5 in Russian, light.
# Pictures are written with at most 256 colours to keep the documents small.
# (the Qt 5 build; VIEWERS_QT=6 takes build-qt6/ and writes build-qt6/shots/*.png for comparison).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/qtchoice.sh
out=docs/screenshots
[ "$VIEWERS_QT" = 5 ] || out=$build_dir/shots
scripts/setup.sh >/dev/null

line_dir=$(mktemp -d /tmp/vandor-shots.XXXXXX)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$line_dir"
}
trap cleanup EXIT

shoot() {
    local program=$1 lang=$2 theme=$3 scale=$4; shift 4
    local name="${program}_${lang}_${theme}_x${scale}"
    # The program's end is named like a stable by-id link, as a real adapter's would be.
    local dir="$line_dir/$name"
    mkdir -p "$dir"
    local device="$dir/device" port="$dir/usb-FTDI_FT232R_USB_UART_A10K3XYZ-if00-port0"
    socat "pty,raw,echo=0,link=$device" "pty,raw,echo=0,link=$port" &
    local line=$!
    pids+=($line)
    for _ in $(seq 100); do [ -e "$device" ] && [ -e "$port" ] && break; sleep 0.05; done
    "$build_dir/tools/vandor-sim" --device "$program" --port "$device" "$@" 2>/dev/null &
    local sim=$!
    pids+=($sim)
    local screen=1280x1024x24 options=(--lang "$lang" --indexed)
    [ "$scale" = 1 ] || screen=1920x1080x24
    [ "$theme" = dark ] && options+=(--dark)
    VIEWER_EXTRA_PORTS="$port" QT_SCALE_FACTOR="$scale" xvfb-run -a -s "-screen 0 $screen" \
        "$build_dir/tools/shoot_$program" "$out/$name.png" 8 "${options[@]}"
    # Each picture has its own line and device; the next one should not share the machine with them.
    kill "$sim" "$line" 2>/dev/null || true
    wait "$sim" "$line" 2>/dev/null || true
}

mkdir -p "$out"
for scale in 1 2; do
    for theme in light dark; do
        for lang in ru en; do
            shoot viewer_ext "$lang" "$theme" "$scale" --rate 20 --objects 4 --bad-crc 0.003
            shoot viewer "$lang" "$theme" "$scale" --rate 80
        done
    done
done
shoot viewer_ext ru light 1.5 --rate 20 --objects 4 --bad-crc 0.003
shoot viewer ru light 1.5 --rate 80

# The replay bar: half a minute of the simulator recorded by vandor-decode, opened paused at a moment.
shoot_replay() {
    local program=$1 lang=$2 recording="$line_dir/replay_$1.vcap"; shift 2
    local port=$((40000 + RANDOM % 20000))
    "$build_dir/tools/vandor-sim" --device "$program" --listen "127.0.0.1:$port" "$@" 2>/dev/null &
    local sim=$!
    pids+=($sim)
    sleep 1
    timeout -s INT 30 "$build_dir/tools/vandor-decode" --device "$program" -p "tcp://127.0.0.1:$port" \
        --record "$recording" -o /dev/null 2>/dev/null || true
    kill "$sim" 2>/dev/null || true
    wait "$sim" 2>/dev/null || true
    xvfb-run -a -s "-screen 0 1280x1024x24" "$build_dir/tools/shoot_$program" \
        "$out/replay_bar_${program}_${lang}.png" 4 --lang "$lang" --indexed --replay "$recording" --replay-at 22.5
}
shoot_replay viewer_ext ru --rate 20 --objects 4 --bad-crc 0.01
shoot_replay viewer_ext en --rate 20 --objects 4 --bad-crc 0.01
