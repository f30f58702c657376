#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing on Debian 12, then configures and builds into build/ (Qt 5), or with
# VIEWERS_QT=6 into build-qt6/ (Qt 6). Packages already present are skipped; sudo is used only when
# not running as root.
#   scripts/setup.sh                    the chosen Qt's build and the test suite's tools; builds everything
#   scripts/setup.sh --target T...      the same, building only the targets named (scripts/run.sh)
#   scripts/setup.sh --full             all that scripts/test.sh --full uses, for both Qt generations; builds
#   scripts/setup.sh --install-only G...  installs the groups named below (and the chosen Qt's build), no build
# Groups: build (the chosen Qt's compiler, CMake, Qt, QCustomPlot, ccache), suite (socat, Xvfb, ser2net,
# ip, python3 with pandas, locales, man, Qt's own Russian texts: the tests' tools), demo (socat, Xvfb, Qt's own Russian texts), sanitize, fuzz (clang and
# its libFuzzer runtime), package (dpkg-dev, lintian, the desktop and AppStream validators), profile (perf).
# BUILD_TYPE (default RelWithDebInfo) and CMAKE_EXTRA_ARGS are passed to CMake.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/qtchoice.sh

group_packages() { # group -> its packages
    case "$1" in
        build5) echo g++ cmake make pkg-config ccache \
            qtbase5-dev libqt5serialport5-dev libqt5svg5-dev libqcustomplot-dev qttools5-dev qttools5-dev-tools ;;
        build6) echo g++ cmake make pkg-config ccache \
            qt6-base-dev qt6-serialport-dev qt6-svg-dev libqcustomplot2.1-qt6 libgl-dev \
            qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools ;;
        build) group_packages "build$VIEWERS_QT" ;;
        # The language tests look for Qt's own Russian texts too.
        suite) echo socat xvfb xauth ser2net iproute2 python3 python3-pandas locales man-db; group_packages "l10n$VIEWERS_QT" ;;
        # Qt's own texts (file dialogs) in Russian; the programs run without them.
        l10n5) echo qttranslations5-l10n ;;
        l10n6) echo qt6-translations-l10n ;;
        demo) echo socat xvfb xauth; group_packages "l10n$VIEWERS_QT" ;;
        # GCC's sanitizer runtimes come with g++; the suite runs under them.
        sanitize) group_packages suite ;;
        fuzz) echo clang libclang-rt-14-dev ;;
        package) echo dpkg-dev file lintian man-db desktop-file-utils appstream ;;
        profile) echo linux-perf ;;
        *) echo "setup.sh: no package group '$1'" >&2; return 2 ;;
    esac
}

missing_packages() { # groups... -> the packages of theirs not installed
    local wanted=() missing=() group p
    for group in "$@"; do
        # shellcheck disable=SC2207
        wanted+=($(group_packages "$group")) || exit 2
    done
    for p in "${wanted[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            [[ " ${missing[*]} " == *" $p "* ]] || missing+=("$p")
        fi
    done
    echo "${missing[*]}"
}

install_groups() { # groups...
    local missing=()
    # shellcheck disable=SC2207
    missing=($(missing_packages "$@")) || exit 2
    [ ${#missing[@]} -gt 0 ] || return 0
    echo "Installing: ${missing[*]}"
    local sudo_cmd=()
    if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 update -q
    "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"
}

targets=()
case "${1:-}" in
    --install-only)
        shift
        install_groups build "$@"
        exit 0 ;;
    --full)
        shift
        install_groups build5 build6 suite demo l10n5 l10n6 fuzz package ;;
    --target)
        shift
        targets=("$@")
        [ ${#targets[@]} -gt 0 ] || { echo "setup.sh: --target needs a target" >&2; exit 2; }
        install_groups build ;;
    "") install_groups build suite ;;
    *) echo "usage: scripts/setup.sh [--full | --target T... | --install-only GROUP...]" >&2; exit 2 ;;
esac

build_type=${BUILD_TYPE:-RelWithDebInfo}
# A compiler cache, when the machine has one, makes rebuilds of other checkouts cheap.
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
# Building named targets (the demo) does not need the suite's tools; the tests are left out of the
# configuration where they are missing, and come back with the next set-up that installs them.
tests=ON
if [ ${#targets[@]} -gt 0 ] && [ -n "$(missing_packages suite)" ]; then tests=OFF; fi
cmake -S . -B "$build_dir" -DVIEWERS_QT="$VIEWERS_QT" -DCMAKE_BUILD_TYPE="$build_type" "${launcher[@]}" \
    -DVIEWERS_BUILD_TESTS="$tests" ${CMAKE_EXTRA_ARGS:-}
if [ ${#targets[@]} -gt 0 ]; then
    cmake --build "$build_dir" -j"$(nproc)" --target "${targets[@]}"
else
    cmake --build "$build_dir" -j"$(nproc)"
fi
