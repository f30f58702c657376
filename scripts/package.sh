#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package vandor-viewers_<version>_<arch>.deb in build-deb/: the programs alone
# (no tests), against Qt 5, with Debian's build flags (dpkg-buildflags, all hardening on: fortified
# functions, stack protector, read-only relocations bound at start, position-independent executables).
#   scripts/package.sh           build the package and print its path
#   scripts/package.sh --check   also check the desktop entries and AppStream files, run lintian on
#                                the package (any error or warning fails), install it with apt-get,
#                                run each installed program, purge it and check nothing is left;
#                                needs root or sudo, and replaces an installed vandor-viewers
set -euo pipefail
cd "$(dirname "$0")/.."

check=false
case "${1:-}" in
    --check) check=true ;;
    "") ;;
    *) echo "usage: scripts/package.sh [--check]" >&2; exit 2 ;;
esac

export VIEWERS_QT=5
scripts/setup.sh --install-only package
source scripts/qtchoice.sh
build_dir=build-deb

# Run from the checkout, so that the flags map its path away from the binaries' debug strings.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
# Build type None: the optimisation and debug flags are Debian's alone.
cmake -S . -B "$build_dir" -DVIEWERS_QT=5 -DVIEWERS_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=None \
    -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" \
    "${launcher[@]}" ${CMAKE_EXTRA_ARGS:-} >/dev/null
cmake --build "$build_dir" -j"$(nproc)"

# The package's changelog must speak of the version it is packed as.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")
changelog_version=$(sed -n '1s/^[^ ]* (\([^)]*\)).*/\1/p' cmake/debian/changelog)
if [ "$version" != "$changelog_version" ]; then
    echo "cmake/debian/changelog begins with version '$changelog_version', the project is '$version':" \
        "add an entry for $version" >&2
    exit 1
fi

rm -f "$build_dir"/vandor-viewers_*.deb
(cd "$build_dir" && cpack -G DEB)
deb=$(ls "$PWD/$build_dir"/vandor-viewers_"$version"_*.deb)
echo "Package: $deb"
$check || exit 0

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

echo "== desktop entries and AppStream metadata"
# Both validators print nothing but their verdict for a clean file.
for entry in viewer_ext/viewer_ext.desktop viewer/viewer.desktop; do
    out=$(desktop-file-validate "$entry" 2>&1) && [ -z "$out" ] || fail "desktop-file-validate $entry: $out"
done
for metainfo in viewer_ext/*.metainfo.xml viewer/*.metainfo.xml; do
    out=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) \
        && [ "$(printf '%s\n' "$out" | grep -cv '^$')" = 1 ] || fail "appstreamcli validate $metainfo: $out"
done

echo "== lintian"
# Every tag, down to the pedantic ones, is shown; an error or a warning fails the check.
lintian --fail-on error,warning --display-info --pedantic "$deb" || fail "lintian"

echo "== install"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -q "$deb"
mapfile -t files < <(dpkg -L vandor-viewers | while read -r f; do [ -d "$f" ] || echo "$f"; done)
printf '  %s\n' "${files[@]}"

echo "== installed programs"
stderr_file=$(mktemp)
trap 'rm -f "$stderr_file"' EXIT
# A program with a menu entry is started by its entry's command (the window needs no display
# for --version under the offscreen platform); the others answer --help.
for f in "${files[@]}"; do
    case "$f" in /usr/bin/*) ;; *) continue ;; esac
    name=$(basename "$f")
    man -w "$name" >/dev/null 2>&1 || fail "no manual page for $name"
    entry=$(grep -l -x "Exec=$name\( .*\)\?" /usr/share/applications/*.desktop 2>/dev/null || true)
    if [ -n "$entry" ]; then
        command=$(sed -n 's/^Exec=//p' "$entry")
        if out=$(QT_QPA_PLATFORM=offscreen $command --version 2>"$stderr_file") \
                && [[ "$out" == *"$version"* ]]; then
            echo "  $command --version: $out"
        else
            fail "$command --version (from $entry): $out $(cat "$stderr_file")"
        fi
    else
        if out=$("$name" --help 2>&1) && [ -n "$out" ]; then
            echo "  $name --help: $(printf '%s\n' "$out" | head -1)"
        else
            fail "$name --help: $out"
        fi
    fi
done
for program in viewer_ext viewer vandor-sim; do
    [ -x "/usr/bin/$program" ] || fail "the package holds no /usr/bin/$program"
done

echo "== purge"
"${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 purge -y -q vandor-viewers
if dpkg-query -W -f='${Status}\n' vandor-viewers 2>/dev/null | grep -q installed; then
    fail "vandor-viewers is still installed"
fi
for f in "${files[@]}" /usr/share/doc/vandor-viewers; do
    if [ -e "$f" ]; then fail "left after purge: $f"; fi
done

if [ "$failed" = 0 ]; then
    echo "Package $deb: validated, linted, installed, started, purged."
fi
exit "$failed"
