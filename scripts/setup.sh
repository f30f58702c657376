#!/usr/bin/env bash
# Installs what the build, the tests and the package need (Debian 12) for both Qt generations, then configures
# and builds into build/ (Qt 5), or with VIEWERS_QT=6 into build-qt6/ (Qt 6).
# Packages already present are skipped; sudo is used only when not running as root.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/qtchoice.sh

packages=(
    g++ cmake make pkg-config
    qtbase5-dev libqt5serialport5-dev libqt5svg5-dev libqcustomplot-dev
    qt6-base-dev qt6-serialport-dev qt6-svg-dev libqcustomplot2.1-qt6 libgl-dev
    qttools5-dev qttools5-dev-tools qttranslations5-l10n
    qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-translations-l10n
    socat xvfb xauth ser2net iproute2
    clang libclang-rt-14-dev
    ccache
    dpkg-dev file lintian man-db
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -q
    "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

build_type=${BUILD_TYPE:-RelWithDebInfo}
# A compiler cache, when the machine has one, makes rebuilds of other checkouts cheap.
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S . -B "$build_dir" -DVIEWERS_QT="$VIEWERS_QT" -DCMAKE_BUILD_TYPE="$build_type" "${launcher[@]}" \
    ${CMAKE_EXTRA_ARGS:-}
cmake --build "$build_dir" -j"$(nproc)"
