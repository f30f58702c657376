#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a source file includes a header of a module above its own: the modules form layers,
# each of which may use only the layers below it (and itself). Folders of one layer are peers and
# may not include each other. Includes name their module from the project's root
# ("serial/serialworker.h"); a bare name of one of our headers fails too, except in the sources
# built once per program, which take the window's headers (mainwindow.h) from the program's folder.
#
#   scripts/checkincludes.sh        prints every include that goes up or sideways, or names no
#                                   module, and exits 1 if there is one
set -euo pipefail
cd "$(dirname "$0")/.."

# Lowest first.
layers=(
    "serial files"
    "capture pacing"
    "plot log"
    "linkview"
    "window"
    "viewer viewer_ext"
    "tools/devsim tools/decode tools/hexterm tools/icongen tools/screenshot"
    "tests"
    "bench fuzz"
)
per_program="tests/windows/ tools/screenshot/"

declare -A layer_of
for i in "${!layers[@]}"; do
    for module in ${layers[$i]}; do layer_of[$module]=$i; done
done

# Header name -> the modules that have one of that name.
declare -A owners
for module in "${!layer_of[@]}"; do
    [ -d "$module" ] || continue
    while IFS= read -r header; do
        name=${header##*/}
        owners[$name]+="$module "
    done < <(find "$module" -name '*.h' -not -path '*/corpus/*')
done

module_of() { # file -> its module (the longest listed folder that holds it)
    local file=$1 best=""
    for module in "${!layer_of[@]}"; do
        case "$file" in "$module"/*) [ ${#module} -gt ${#best} ] && best=$module ;; esac
    done
    echo "$best"
}

built_per_program() { # file
    local dir
    for dir in $per_program; do
        case "$1" in "$dir"*) return 0 ;; esac
    done
    return 1
}

bad=0
checked=0
for module in "${!layer_of[@]}"; do
    [ -d "$module" ] || continue
    while IFS= read -r file; do
        [ "$(module_of "$file")" = "$module" ] || continue
        checked=$((checked + 1))
        while IFS= read -r name; do
            [ -n "$name" ] || continue
            if [[ $name != */* ]]; then
                candidates=${owners[$name]:-}
                [ -n "$candidates" ] || continue # Qt, QCustomPlot, the system, generated files
                if built_per_program "$file" && [ "$(wc -w <<<"$candidates")" -gt 1 ]; then continue; fi
                echo "$file includes \"$name\" without its module (${candidates% }/$name)"
                bad=1
                continue
            fi
            if [ ! -e "$name" ]; then
                echo "$file includes \"$name\", which is not a path from the project's root"
                bad=1
                continue
            fi
            owner=$(module_of "$name")
            [ -n "$owner" ] || continue
            if [ "$owner" != "$module" ] && [ "${layer_of[$owner]}" -ge "${layer_of[$module]}" ]; then
                echo "$file includes \"$name\" from $owner (above or beside $module)"
                bad=1
            fi
        done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
    done < <(find "$module" \( -name '*.h' -o -name '*.cpp' \) -not -path '*/corpus/*')
done
[ $bad = 0 ] && echo "checkincludes.sh: $checked files, every include names its module and none goes up"
exit $bad
