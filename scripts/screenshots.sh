#!/usr/bin/env bash
# Screenshots of both programs' real windows under Xvfb with simulated live data: docs/*.png, in
# Russian and in English (docs/*_en.png)
# (the Qt 5 build; VIEWERS_QT=6 takes build-qt6/ and writes build-qt6/shots/*.png for comparison).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/qtchoice.sh
out=docs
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
    local program=$1 suffix=$2 lang=$3; shift 3
    # The program's end is named like a stable by-id link, as a real adapter's would be.
    local dir="$line_dir/$program$suffix"
    mkdir -p "$dir"
    local device="$dir/device" port="$dir/usb-FTDI_FT232R_USB_UART_A10K3XYZ-if00-port0"
    socat "pty,raw,echo=0,link=$device" "pty,raw,echo=0,link=$port" &
    pids+=($!)
    for _ in $(seq 100); do [ -e "$device" ] && [ -e "$port" ] && break; sleep 0.05; done
    "$build_dir/tools/vandor-sim" --device "$program" --port "$device" "$@" 2>/dev/null &
    pids+=($!)
    VIEWER_EXTRA_PORTS="$port" xvfb-run -a -s "-screen 0 1280x1024x24" \
        "$build_dir/tools/shoot_$program" "$out/$program$suffix.png" 12 --lang "$lang"
}

mkdir -p "$out"
shoot viewer_ext "" ru --rate 20 --objects 4 --bad-crc 0.003
shoot viewer "" ru --rate 80
shoot viewer_ext _en en --rate 20 --objects 4 --bad-crc 0.003
shoot viewer _en en --rate 80
