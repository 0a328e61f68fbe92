#!/usr/bin/python3
"""Writes the seed workbooks of the .xlsx fuzz target with python3-openpyxl (the system Python's).
The seeds are kept in tests/fuzz/seeds/xlsx; run this again only to remake them:
    /usr/bin/python3 tests/fuzz/make_seeds.py tests/fuzz/seeds/xlsx
"""
import datetime
import os
import sys

import openpyxl
from openpyxl.styles import Alignment, Font

out = sys.argv[1]
os.makedirs(out, exist_ok=True)

# Passages and questions as the program keeps them: text, numbers, a wrapped column.
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "대기열"
ws.append(["1", "The first passage. It has two sentences.", "", "", ""])
ws.append([2, "두 번째 지문 and English", "Q?", "②", "해설"])
ws["B2"].alignment = Alignment(wrap_text=True)
ws.column_dimensions["B"].width = 80
wb.create_sheet("빈칸추론_Normal").append(["1", "passage", "question ① ② ③", "③", "explanation"])
wb.save(os.path.join(out, "queue_and_type_sheet.xlsx"))

# Every kind of value: booleans, floats, dates, formulas with results, an error, rich fonts.
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "values"
ws["A1"] = True
ws["B1"] = 0.1
ws["C1"] = -3
ws["D1"] = 1e300
ws["A2"] = datetime.datetime(2024, 3, 1, 12, 30)
ws["B2"] = "=SUM(B1:D1)"
ws["C2"] = "=A1"
ws["D2"] = "#DIV/0!"
ws["A3"] = "  spaced  "
ws["A3"].font = Font(bold=True)
ws["E5"] = "line\nbreak"
ws.merge_cells("A6:C6")
ws["A6"] = "merged"
wb.save(os.path.join(out, "value_kinds.xlsx"))

# Several sheets, one hidden, a far cell, an empty sheet.
wb = openpyxl.Workbook()
wb.active.title = "first"
hidden = wb.create_sheet("hidden")
hidden.sheet_state = "hidden"
hidden["A1"] = "secret"
far = wb.create_sheet("far")
far["Z100"] = "far"
far["AB3"] = 7
wb.create_sheet("empty")
wb.save(os.path.join(out, "sheets_hidden_far_empty.xlsx"))

# Written by hand, as other programs write: a namespace prefix, inline strings, rich shared
# strings, styles with wrapping, stored (not deflated) entries.
import zipfile

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
parts = {
    "[Content_Types].xml":
        '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
        '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
        '<Default Extension="xml" ContentType="application/xml"/>'
        '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
        '</Types>',
    "_rels/.rels":
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        f'<Relationship Id="rId1" Type="{REL}/officeDocument" Target="xl/workbook.xml"/></Relationships>',
    "xl/workbook.xml":
        f'<x:workbook xmlns:x="{MAIN}" xmlns:r="{REL}"><x:sheets>'
        '<x:sheet name="대기열" sheetId="1" r:id="rId1"/></x:sheets></x:workbook>',
    "xl/_rels/workbook.xml.rels":
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        f'<Relationship Id="rId1" Type="{REL}/worksheet" Target="worksheets/sheet1.xml"/>'
        f'<Relationship Id="rId2" Type="{REL}/sharedStrings" Target="sharedStrings.xml"/>'
        f'<Relationship Id="rId3" Type="{REL}/styles" Target="styles.xml"/></Relationships>',
    "xl/worksheets/sheet1.xml":
        f'<x:worksheet xmlns:x="{MAIN}"><x:cols><x:col min="1" max="3" width="20" customWidth="1"/></x:cols><x:sheetData>'
        '<x:row r="1"><x:c r="A1" t="s"><x:v>0</x:v></x:c><x:c r="B1" t="inlineStr" s="1"><x:is><x:t xml:space="preserve"> inline </x:t></x:is></x:c></x:row>'
        '<x:row r="3"><x:c r="C3" t="s"><x:v>1</x:v></x:c><x:c r="D3" t="str"><x:f>A1&amp;B1</x:f><x:v>rich inline</x:v></x:c></x:row>'
        '</x:sheetData><x:mergeCells count="1"><x:mergeCell ref="A3:B3"/></x:mergeCells></x:worksheet>',
    "xl/sharedStrings.xml":
        f'<sst xmlns="{MAIN}" count="2" uniqueCount="2"><si><r><rPr><b/></rPr><t>rich</t></r><r><t xml:space="preserve"> text</t></r></si>'
        '<si><t>_x000D_ escaped</t><rPh><t>ruby</t></rPh></si></sst>',
    "xl/styles.xml":
        f'<styleSheet xmlns="{MAIN}"><fonts count="1"><font/></fonts><fills count="1"><fill/></fills><borders count="1"><border/></borders>'
        '<cellStyleXfs count="1"><xf/></cellStyleXfs><cellXfs count="2"><xf/><xf applyAlignment="1"><alignment wrapText="1"/></xf></cellXfs></styleSheet>',
}
with zipfile.ZipFile(os.path.join(out, "prefixed_inline_rich.xlsx"), "w", zipfile.ZIP_STORED) as z:
    for name, data in parts.items():
        z.writestr(name, data)

# Parts nested 100,000 levels deep, as a damaged or hostile file holds them, in a workbook by
# openpyxl ("대기열", and "요지_Normal" with a note): an extension list after the cells of the first
# sheet, the comments part of the second, an extension list inside the first cell format. Each is
# a few kilobytes deflated; the target's row moves and wrapping reach the walks over them.
import re
import shutil
from openpyxl.comments import Comment

DEEP = 100000


def deep_base(path):
    wb = openpyxl.Workbook()
    queue = wb.active
    queue.title = "대기열"
    for n, text in enumerate(["The first passage is short.", "두 번째 지문 and English.", "A third one."], 1):
        queue.append([str(n), text])
    gist = wb.create_sheet("요지_Normal")
    for n in range(1, 4):
        gist.append([str(n), "Passage %d." % n, "What is the gist?", "②", "해설 %d" % n])
    gist["B2"].comment = Comment("이 지문을 확인하세요.", "teacher")
    wb.save(path)


def rewrite_part(path, name, change):
    with zipfile.ZipFile(path) as z, zipfile.ZipFile(path + ".tmp", "w") as out:
        for item in z.infolist():
            body = z.read(item.filename)
            if item.filename == name:
                body = change(body.decode()).encode()
            out.writestr(item, body)
    shutil.move(path + ".tmp", path)


nested = "<a>" * DEEP + "</a>" * DEEP
seed = os.path.join(out, "deep_sheet_extension.xlsx")
deep_base(seed)
rewrite_part(seed, "xl/worksheets/sheet1.xml",
             lambda xml: xml.replace("</worksheet>", '<extLst><ext uri="{x}">' + nested + "</ext></extLst></worksheet>"))

seed = os.path.join(out, "deep_comments.xlsx")
deep_base(seed)
rewrite_part(seed, "xl/comments/comment1.xml", lambda xml: xml.replace("</commentList>", "</commentList>" + nested))


def deep_format(xml):
    m = re.search(r"<cellXfs[^>]*>\s*<xf\b[^>]*?(/?)>", xml)
    insert = '<extLst><ext uri="{x}">' + nested + "</ext></extLst>"
    if m.group(1):
        return xml[:m.end() - 2] + ">" + insert + "</xf>" + xml[m.end():]
    return xml[:m.end()] + insert + xml[m.end():]


seed = os.path.join(out, "deep_cell_format.xlsx")
deep_base(seed)
rewrite_part(seed, "xl/styles.xml", deep_format)
