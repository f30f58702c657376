#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when one of the project's own sources, scripts or CMake files does not name its licence in
# an SPDX line near its top.
#
#   scripts/checklicence.sh        prints each file without one and exits 1 if there is one
set -euo pipefail
cd "$(dirname "$0")/.."

missing=0
checked=0
while IFS= read -r file; do
    case "$file" in
        */corpus/*) continue ;;
        *.cpp | *.h | *.cmake | *.sh | */CMakeLists.txt | CMakeLists.txt | .ci/run) ;;
        *) continue ;;
    esac
    checked=$((checked + 1))
    if ! head -n 5 "$file" | grep -q 'SPDX-License-Identifier: GPL-3.0-or-later'; then
        echo "$file: no SPDX-License-Identifier line"
        missing=1
    fi
done < <(git ls-files)
[ $missing = 0 ] && echo "checklicence.sh: $checked files, each names its licence"
exit $missing
