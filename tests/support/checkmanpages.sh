#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the manual pages: each formats without a warning from man or groff, and each program
# given has a page that names every long option of its --help.
#   checkmanpages.sh <folder of *.1> [program...]
set -u
dir=$1
shift
failed=0

for page in "$dir"/*.1; do
    # The C locale is the strictest: a character it cannot show is a warning there.
    warnings=$(LC_ALL=C MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    if [ -n "$warnings" ]; then
        echo "FAIL: $page: man reports:"
        echo "$warnings"
        failed=1
    fi
done

for program in "$@"; do
    name=$(basename "$program")
    page="$dir/$name.1"
    if [ ! -f "$page" ]; then
        echo "FAIL: $name has no page $page"
        failed=1
        continue
    fi
    if ! help=$("$program" --help 2>&1); then
        echo "FAIL: $name --help failed:"
        echo "$help"
        failed=1
        continue
    fi
    # In the page's source an option is written with escaped hyphens: \-\-port.
    text=$(sed 's/\\-/-/g' "$page")
    for option in $(printf '%s\n' "$help" | grep -o -e '--[a-z][a-z-]*' | sort -u); do
        if ! printf '%s\n' "$text" | grep -q -e "$option\\([^a-z-]\\|\$\\)"; then
            echo "FAIL: $page does not describe $option"
            failed=1
        fi
    done
done

[ "$failed" = 0 ] && echo "manual pages: all clean"
exit "$failed"
