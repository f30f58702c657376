#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Long runs of the line-fault tests through both real windows (offscreen):
#   scripts/faults.sh [cycles] [overload seconds]     default: 500 losses, 600 s at ten times the line rate
# Each program prints its figures (log lines per loss, CPU after the loss, memory, frames) as QINFO lines.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/qtchoice.sh
cycles=${1:-500}
seconds=${2:-600}
[ -x "$build_dir/tests/tst_faults_viewer" ] || scripts/setup.sh
status=0
for program in viewer_ext viewer; do
    echo "== $program: $cycles losses, $seconds s at ten times the line rate"
    QTEST_FUNCTION_TIMEOUT=7200000 QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 \
        FAULT_CYCLES=$cycles FAULT_OVERLOAD_S=$seconds \
        nice "$build_dir/tests/tst_faults_$program" || status=1
done
exit $status
