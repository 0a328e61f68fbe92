#!/usr/bin/python3
"""Writes the seed covers of the cover fuzz target with python3-docx (the system Python's).
The seeds are kept in tests/fuzz/seeds/cover; run this again only to remake them:
    /usr/bin/python3 tests/fuzz/make_cover_seeds.py tests/fuzz/seeds/cover
Two seeds are copies of test files made by other programs: a one-line cover that LibreOffice
saved as .docx, and a template made in Word (with a header and a trailing page break).
"""
import os
import shutil
import struct
import sys
import zipfile
import zlib
from io import BytesIO
from pathlib import Path

from docx import Document
from docx.enum.section import WD_SECTION
from docx.enum.style import WD_STYLE_TYPE
from docx.enum.text import WD_BREAK
from docx.oxml import OxmlElement
from docx.oxml.ns import qn
from docx.shared import Inches, Pt

out = Path(sys.argv[1])
out.mkdir(parents=True, exist_ok=True)
data = Path(__file__).resolve().parents[1] / "export" / "data"


def png(width, height, rgb):
    """A PNG of one colour, without an image library."""
    row = b"\x00" + bytes(rgb) * width
    raw = zlib.compress(row * height)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", raw) + chunk(b"IEND", b""))


def cover_texts(doc):
    for name, text in (("School", "2025 학교이름 ㅇ학년 ㅇ학기"), ("Examtype", "ㅇㅇ고사 내신대비"), ("Week", "ㅇ주차 숙제")):
        doc.styles.add_style(name, WD_STYLE_TYPE.PARAGRAPH)
        doc.add_paragraph(text, name)


def page_break(doc):
    doc.add_paragraph().add_run().add_break(WD_BREAK.PAGE)


def columns(section, count):
    cols = section._sectPr.find(qn("w:cols"))
    if cols is None:
        cols = OxmlElement("w:cols")
        section._sectPr.append(cols)
    cols.set(qn("w:num"), str(count))


# One section: the cover texts, a picture 6 x 3 in, a page break.
doc = Document()
cover_texts(doc)
doc.add_paragraph().add_run().add_picture(BytesIO(png(12, 6, (200, 30, 30))), width=Inches(6))
page_break(doc)
doc.save(out / "picture_cover.docx")

# A cover that closes a section of its own, the booklet's section starting continuously.
doc = Document()
cover_texts(doc)
doc.add_paragraph("이름: ______")
doc.add_section(WD_SECTION.CONTINUOUS)
closing = doc.paragraphs[-1]
closing.add_run().add_break(WD_BREAK.PAGE)
doc.save(out / "own_section_cover.docx")

# A cover that already holds the booklet's style names, ends in a table and is set in two
# columns itself.
doc = Document()
for name, base in (("Normal_modified", "Normal"), ("Heading_num", "Heading 2"), ("Normal_exp", "Heading 1")):
    style = doc.styles.add_style(name, WD_STYLE_TYPE.PARAGRAPH)
    style.base_style = doc.styles[base]
    style.font.italic = True
    style.font.size = Pt(30)
doc.add_paragraph("an earlier booklet", "Normal_modified")
doc.add_paragraph("1", "Heading_num")
table = doc.add_table(rows=2, cols=2)
table.cell(0, 0).text = "정답"
columns(doc.sections[0], 2)
doc.save(out / "booklet_styles_cover.docx")

# A name the booklet needs, taken by a character style: the import refuses it.
doc = Document()
doc.styles.add_style("Normal_exp", WD_STYLE_TYPE.CHARACTER)
doc.add_paragraph("cover").add_run(" styled", "Normal_exp")
doc.save(out / "character_style_cover.docx")

shutil.copy(data / "office_cover.docx", out / "office_cover.docx")
shutil.copy(data / "word_template.docx", out / "word_template.docx")

# Covers whose body ends in one block nested 100,000 levels deep (hyperlinks, content controls,
# tables in tables): a few kilobytes that the import must refuse without walking them.
deep = {
    "hyperlinks": ("<w:p>", '<w:hyperlink w:anchor="a">', "<w:r><w:t>deep</w:t></w:r>", "</w:hyperlink>", "</w:p>"),
    "content_controls": ("<w:p>", "<w:sdt><w:sdtContent>", "<w:r><w:t>deep</w:t></w:r>", "</w:sdtContent></w:sdt>",
                         "</w:p>"),
    "tables": ("", "<w:tbl><w:tr><w:tc>", "<w:p><w:r><w:t>deep</w:t></w:r></w:p>", "<w:p/></w:tc></w:tr></w:tbl>", ""),
}
for kind, (before, opening, inner, closing, after) in deep.items():
    block = before + opening * 100000 + inner + closing * 100000 + after
    with zipfile.ZipFile(data / "office_cover.docx") as source, \
            zipfile.ZipFile(out / f"deep_{kind}_cover.docx", "w", zipfile.ZIP_DEFLATED) as target:
        for item in source.infolist():
            content = source.read(item)
            if item.filename == "word/document.xml":
                text = content.decode("utf-8")
                at = text.rfind("<w:sectPr")
                text = text[:at] + block + text[at:]
                content = text.encode("utf-8")
            target.writestr(item.filename, content, zipfile.ZIP_DEFLATED, 9)
for f in sorted(os.listdir(out)):
    print(f, os.path.getsize(out / f))
