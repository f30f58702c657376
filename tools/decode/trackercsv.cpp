// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/decode/trackercsv.h"

// Turns the tracker decoder's callbacks into CSV rows, the column names being written on
// construction. Both callbacks fill the ten columns in order and leave blanks where a value does
// not apply.
TrackerCsv::TrackerCsv(CsvOut &out, bool withFailures)
    : out(out)
    , withFailures(withFailures)
{
    out.header("kind,time_iso,t_s,message_id,object_id,r_cm,v_m_s,snr,announced,bytes");
}

void TrackerCsv::frameDecoded(const uchar *frame)
{
    ++frameCount;
    const quint16 id = TrackerFrameDecoder::messageId(frame);
    const bool record = id == TrackerFrameDecoder::idObject || id == TrackerFrameDecoder::idResult;
    out.text(id == TrackerFrameDecoder::idHeader           ? "header"
                     : id == TrackerFrameDecoder::idObject ? "object"
                     : id == TrackerFrameDecoder::idResult ? "result"
                                                           : "unknown");
    out.time();
    out.integer(id);
    if (record) {
        const TrackerFrameDecoder::Record r = TrackerFrameDecoder::record(frame);
        out.integer(r.id);
        out.number(r.r);
        out.number(r.v);
        out.number(r.snr);
    } else {
        // Blanks for object_id, r_cm, v_m_s and snr keep announced and bytes in their columns.
        for (int i = 0; i < 4; ++i)
            out.empty();
    }
    // Byte 4 is the first after the sync bytes and the identifier; a header announces its object
    // count there.
    if (id == TrackerFrameDecoder::idHeader)
        out.integer(frame[4]);
    else
        out.empty();
    out.hex(frame, TrackerFrameDecoder::frameSize);
    out.endRow();
}

void TrackerCsv::candidateFailed(TrackerFrameDecoder::Failure failure, const uchar *candidate)
{
    const bool end = failure == TrackerFrameDecoder::Failure::EndSequence;
    // Counted before the early return, so the totals include failures that get no row.
    ++(end ? endErrorCount : crcErrorCount);
    if (!withFailures)
        return;
    out.text(end ? "end_error" : "crc_error");
    out.time();
    // The time takes two cells, so six blanks reach from message_id to announced.
    for (int i = 0; i < 6; ++i)
        out.empty();
    out.hex(candidate, TrackerFrameDecoder::frameSize);
    out.endRow();
}
