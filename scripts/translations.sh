#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Refreshes the Qt Linguist files in translations/ from the sources (lupdate): new texts appear
# there unfinished, to be translated in Qt Linguist or by hand; the build compiles them to .qm.
set -euo pipefail
cd "$(dirname "$0")/.."
lupdate=$(command -v lupdate || true)
[ -x /usr/lib/qt5/bin/lupdate ] && lupdate=/usr/lib/qt5/bin/lupdate
[ -n "$lupdate" ] || { echo "translations.sh: lupdate is missing (apt-get install qttools5-dev-tools)" >&2; exit 1; }
# Each program's own texts, and one catalogue for the modules both programs share.
for part in viewer_ext viewer "shared:files capture pacing plot log linkview window serial/linkmessages.cpp serial/logline.cpp"; do
    name=${part%%:*}
    folders=${part#*:}
    # shellcheck disable=SC2086
    "$lupdate" -silent -no-obsolete -I "$PWD" -locations none -source-language ru_RU -target-language en_US \
        $folders -ts "translations/${name}_en.ts"
done
