// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/decode/heightcsv.h"

// Writes the CSV header at construction, then one numbered row per decoded height, its fields in
// header order.
HeightCsv::HeightCsv(CsvOut &out)
    : out(out)
{
    out.header("kind,time_iso,t_s,record,height_m");
}

void HeightCsv::recordDecoded(float metres)
{
    out.text("height");
    out.time();
    out.integer(next++);
    out.number(metres);
    out.endRow();
}
