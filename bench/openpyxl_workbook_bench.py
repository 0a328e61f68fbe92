#!/usr/bin/python3
"""The reference figures: python3-openpyxl doing what the C++ benchmark does, on the same file.
Usage: openpyxl_workbook_bench.py MODE FILE BACKUP_DIR; prints "seconds peak_kib cpu_seconds"."""
import os
import resource
import shutil
import sys
import time

import openpyxl


def main(mode, path, backup_dir):
    start = time.perf_counter()
    cpu_start = time.process_time()
    if mode == "open-read-save":
        wb = openpyxl.load_workbook(path)
        chars = 0
        for ws in wb.worksheets:
            for row in ws.iter_rows():
                for c in row:
                    if c.value is not None:
                        chars += len(str(c.value))
        wb.save(path)
    elif mode == "change-all":
        wb = openpyxl.load_workbook(path)
        for ws in wb.worksheets:
            ws.cell(row=1, column=5, value="changed " + ws.title)
        wb.save(path)
    elif mode == "change-one":
        wb = openpyxl.load_workbook(path)
        ws = wb["빈칸추론_Normal"]
        ws.cell(row=1, column=5, value="changed by the grid")
        wb.save(path)
        stem, ext = os.path.splitext(os.path.basename(path))
        shutil.copy2(path, os.path.join(backup_dir, stem + "_backup" + ext))
    else:
        raise SystemExit("unknown mode " + mode)
    seconds = time.perf_counter() - start
    cpu = time.process_time() - cpu_start
    peak_kib = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    print("%.4f %d %.4f" % (seconds, peak_kib, cpu))


if __name__ == "__main__":
    main(*sys.argv[1:4])
