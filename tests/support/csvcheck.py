#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads a CSV file the way a user's script would and prints what it found as JSON.

Python's csv module must read every line into the header's number of fields; the time_iso
column, where it is filled, must parse as ISO 8601 with an offset (given as epoch milliseconds).
pandas.read_csv gives its shape (rows, columns) as an analyst would see it; without pandas the
check fails, it is never left out in silence.
"""
import csv
import json
import sys
from datetime import datetime


def main(path):
    with open(path, newline="", encoding="utf-8") as f:
        reader = csv.reader(f)
        header = next(reader)
        rows = [row for row in reader]
    bad = [i for i, row in enumerate(rows) if len(row) != len(header)]
    epoch_ms = []
    if "time_iso" in header:
        column = header.index("time_iso")
        for row in rows:
            text = row[column] if len(row) > column else ""
            if not text:
                epoch_ms.append(None)
                continue
            when = datetime.fromisoformat(text)
            if when.tzinfo is None:
                raise SystemExit("time without an offset: " + text)
            epoch_ms.append(round(when.timestamp() * 1000))
    try:
        import pandas
    except ImportError:
        raise SystemExit("pandas is missing: install python3-pandas (scripts/setup.sh does)")
    frame = pandas.read_csv(path)
    pandas_shape = list(frame.shape)
    json.dump({"header": header, "rows": rows, "bad_rows": bad, "epoch_ms": epoch_ms,
               "pandas_shape": pandas_shape}, sys.stdout)


if __name__ == "__main__":
    main(sys.argv[1])
