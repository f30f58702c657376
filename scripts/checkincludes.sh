#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a source file includes a header of a module above its own: the modules form layers,
# each of which may use only the layers below it (and itself). Folders of one layer are peers and
# may not include each other. Headers are found by name: the includer's own folder first, then the
# one module that has a header of that name.
#
#   scripts/checkincludes.sh        prints every upward include and exits 1 if there is one
set -euo pipefail
cd "$(dirname "$0")/.."

# Lowest first.
layers=(
    "serial files"
    "capture"
    "plot"
    "shell"
    "viewer viewer_ext"
    "tools/devsim tools/decode tools/hexterm tools/icongen tools/screenshot"
    "tests"
    "bench fuzz"
)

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

bad=0
checked=0
for module in "${!layer_of[@]}"; do
    [ -d "$module" ] || continue
    while IFS= read -r file; do
        [ "$(module_of "$file")" = "$module" ] || continue
        checked=$((checked + 1))
        while IFS= read -r name; do
            [ -n "$name" ] || continue
            [ -e "$(dirname "$file")/$name" ] && continue
            candidates=${owners[${name##*/}]:-}
            [ -n "$candidates" ] || continue # Qt, QCustomPlot, the system, generated files
            ok=0
            for owner in $candidates; do
                if [ "$owner" = "$module" ] || [ "${layer_of[$owner]}" -lt "${layer_of[$module]}" ]; then ok=1; fi
            done
            if [ $ok = 0 ]; then
                echo "$file includes \"$name\" from ${candidates% } (above or beside $module)"
                bad=1
            fi
        done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
    done < <(find "$module" \( -name '*.h' -o -name '*.cpp' \) -not -path '*/corpus/*')
done
[ $bad = 0 ] && echo "checkincludes.sh: $checked files, no include goes up"
exit $bad
