#!/usr/bin/python3
"""Writes the interoperability fixture with python3-openpyxl.

Usage: make_openpyxl_workbook.py OUT.xlsx

Three sheets with Korean text, numbers, booleans, empty cells, columns beyond E and column
widths. openpyxl stores formulas without a result, so the formula cell of the second sheet gets
its cached result afterwards by editing that one part of the package by hand.
"""
import sys
import zipfile

import openpyxl

out = sys.argv[1]
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "대기열"
ws.append(["1-1", "다음 글의 요지로 가장 적절한 것은? Reading is a habit.", None, None, "해설입니다"])
ws.append([12, 3.5, -7, 0.1, 2 ** 53])
ws.append([True, False, None, "  앞뒤 공백  ", "줄1\n줄2"])
ws.append([])
ws.append(["after a blank row", None, None, None, None, "F열", None, "H열"])
literal = ws.cell(row=6, column=1)
literal.value = "=SUM(A1)"
literal.data_type = "s"  # a text that merely looks like a formula
ws.column_dimensions["A"].width = 10
ws.column_dimensions["B"].width = 80
ws.column_dimensions["E"].width = 50

second = wb.create_sheet("유형 B")
second["A1"] = "공식"
second["B1"] = 21
second["B2"] = "=B1*2"

wb.create_sheet("Empty")
wb.save(out)

# Give the formula its stored result, as a spreadsheet program would have saved it.
with zipfile.ZipFile(out) as z:
    items = [(info, z.read(info.filename)) for info in z.infolist()]
with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
    for info, data in items:
        if info.filename == "xl/worksheets/sheet2.xml":
            text = data.decode("utf-8")
            before = "<f>B1*2</f><v></v>"
            if before not in text:
                sys.exit("formula cell not found in sheet2.xml")
            data = text.replace(before, "<f>B1*2</f><v>42</v>").encode("utf-8")
        z.writestr(info, data)
