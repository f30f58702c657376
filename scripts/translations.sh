#!/usr/bin/env bash
# Refreshes the Qt Linguist files in translations/ from the sources (lupdate): new texts appear
# there unfinished, to be translated in Qt Linguist or by hand; the build compiles them to .qm.
set -euo pipefail
cd "$(dirname "$0")/.."
lupdate=$(command -v lupdate || true)
[ -x /usr/lib/qt5/bin/lupdate ] && lupdate=/usr/lib/qt5/bin/lupdate
[ -n "$lupdate" ] || { echo "translations.sh: lupdate is missing (apt-get install qttools5-dev-tools)" >&2; exit 1; }
for part in viewer_ext viewer uikit; do
    "$lupdate" -silent -no-obsolete -locations none -source-language ru_RU -target-language en_US \
        "$part" -ts "translations/${part}_en.ts"
done
