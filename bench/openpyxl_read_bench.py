#!/usr/bin/python3
"""openpyxl's figures for bench_sparse read: open FILE and read the value of every cell it holds.
Prints "seconds peak_above_start_kib start_kib values"."""
import os
import resource
import sys
import time

import openpyxl


def resident_kib():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * os.sysconf("SC_PAGESIZE") // 1024


def main(path):
    start = resident_kib()
    t0 = time.perf_counter()
    wb = openpyxl.load_workbook(path)
    values = 0
    for ws in wb.worksheets:
        # The cells the sheet holds: iter_rows would walk every position up to XFD1048576.
        for cell in ws._cells.values():
            if cell.value is not None:
                values += 1
    seconds = time.perf_counter() - t0
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    print("%.4f %d %d %d" % (seconds, peak - start, start, values))


if __name__ == "__main__":
    main(sys.argv[1])
