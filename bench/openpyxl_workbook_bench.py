#!/usr/bin/python3
"""The reference figures: python3-openpyxl doing what the C++ benchmark does, on the same file.
Usage: openpyxl_workbook_bench.py MODE FILE BACKUP_DIR, or merge OUT FILE...;
prints "seconds peak_kib cpu_seconds"."""
import os
import resource
import shutil
import sys
import time

import openpyxl


def sheet_order_key(name):
    """The standard order of sheets, as the merger sorts them (the list of the large workbook)."""
    import make_large_workbook as large
    order = ["대기열"] + large.TYPES
    base = name.replace("_Normal", "").replace("_Hard", "")
    position = order.index(base) if base in order else len(order)
    level = 0 if "_Normal" in name else 1 if "_Hard" in name else 2
    return (position, level, name)


def merge(out, inputs):
    from openpyxl.styles import Alignment
    books = [openpyxl.load_workbook(p) for p in inputs]
    names = []
    for wb in books:
        for n in wb.sheetnames:
            if n not in names:
                names.append(n)
    result = openpyxl.Workbook()
    result.remove(result.active)
    wrap = Alignment(wrap_text=True)
    for name in sorted(names, key=sheet_order_key):
        ws = result.create_sheet(name)
        for wb in books:
            if name not in wb.sheetnames:
                continue
            rows = list(wb[name].iter_rows(values_only=True))
            while rows and all(v is None for v in rows[-1]):
                rows.pop()
            for r in rows:
                ws.append(r)
        for letter, width in zip("ABCDE", (10, 80, 80, 20, 60)):
            ws.column_dimensions[letter].width = width
        for row in ws.iter_rows(min_col=1, max_col=5, max_row=ws.max_row):
            for c in row:
                c.alignment = wrap
    result.save(out)


def main(mode, path, backup_dir, *more):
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
    elif mode == "replace-all":
        wb = openpyxl.load_workbook(path)
        count = 0
        for ws in wb.worksheets:
            for row in ws.iter_rows(min_col=1, max_col=5, max_row=ws.max_row):
                for c in row:
                    if isinstance(c.value, str) and "students" in c.value:
                        c.value = c.value.replace("students", "pupils")
                        count += 1
        wb.save(path)
    elif mode == "number-edit":
        wb = openpyxl.load_workbook(path)
        for ws in wb.worksheets:
            for (c,) in ws.iter_rows(min_col=1, max_col=1, max_row=ws.max_row):
                if c.value is not None and str(c.value) != "":
                    c.value = str(c.value) + "-A"
        wb.save(path)
    elif mode == "merge":
        merge(path, [backup_dir] + list(more))
    else:
        raise SystemExit("unknown mode " + mode)
    seconds = time.perf_counter() - start
    cpu = time.process_time() - cpu_start
    peak_kib = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    print("%.4f %d %.4f" % (seconds, peak_kib, cpu))


if __name__ == "__main__":
    main(*sys.argv[1:])
