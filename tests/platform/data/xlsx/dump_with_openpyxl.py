#!/usr/bin/python3
"""Prints what python3-openpyxl reads from a workbook, as JSON on standard output.

Usage: dump_with_openpyxl.py IN.xlsx

{"sheets": [{"name", "rows": [[cell...]], "widths": {"A": 10.0}, "wrap": ["A1", ...]}]}, each cell
null or {"s": text} / {"n": number} / {"b": bool} / {"f": formula}.
"""
import json
import sys

import openpyxl


def cell(c):
    value = c.value
    if value is None:
        return None
    if isinstance(value, bool):
        return {"b": value}
    if isinstance(value, (int, float)):
        return {"n": value}
    if c.data_type == "f":
        return {"f": value}
    return {"s": str(value)}


wb = openpyxl.load_workbook(sys.argv[1])
out = {"sheets": []}
for ws in wb.worksheets:
    rows, wrap = [], []
    for row in ws.iter_rows(min_row=1, min_col=1):
        rows.append([cell(c) for c in row])
        wrap.extend(c.coordinate for c in row if c.alignment is not None and c.alignment.wrap_text)
    widths = {k: d.width for k, d in ws.column_dimensions.items() if d.customWidth}
    out["sheets"].append({"name": ws.title, "rows": rows, "widths": widths, "wrap": wrap})
json.dump(out, sys.stdout, ensure_ascii=False)
