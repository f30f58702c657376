// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef HEIGHTCSV_H
#define HEIGHTCSV_H

#include "tools/decode/csvout.h"
#include "viewer/heightdecoder.h"

// One CSV row per height record the decoder passes on, numbered from 0 as the window's plot
// numbers its points.
class HeightCsv : public HeightDecoder::Sink
{
public:
    explicit HeightCsv(CsvOut &out);

    void recordDecoded(float metres) override;

private:
    CsvOut &out;
    qint64 next = 0;
};

#endif // HEIGHTCSV_H
