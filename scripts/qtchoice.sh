# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the other scripts. VIEWERS_QT picks the Qt generation: 5 (the default) builds into
# build/, 6 into build-qt6/, so both builds can stand side by side.
VIEWERS_QT=${VIEWERS_QT:-5}
case "$VIEWERS_QT" in
    5) build_dir=build ;;
    6) build_dir=build-qt6 ;;
    *) echo "VIEWERS_QT must be 5 or 6, not '$VIEWERS_QT'" >&2; exit 2 ;;
esac
export VIEWERS_QT

# The compiler cache keys its entries by paths relative to the checkout, so that a fresh clone
# of the same sources (CI's, a second work tree) builds from the cache.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
# Precompiled headers (cmake/Precompile.cmake) can come from the cache only when it is told not to
# mind their definitions and time stamps.
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
