#!/usr/bin/python3
"""Writes the booklet's shipped cover templates into assets/bookcovers.

default_bookcover01.docx: an A4 cover page with a coloured title band and the three
paragraphs styled "School", "Examtype" and "Week" that hold the placeholder texts the export
replaces ("2025 학교이름 ㅇ학년 ㅇ학기", "ㅇㅇ고사 내신대비", "ㅇ주차 숙제").

The cover is a section of its own: its last paragraph holds the page break and closes the
cover section, and the section after it starts continuously on the new page. So the booklet's
first question section can change the column setting without setting the cover in two
columns, and no blank page stands between the cover and the questions.

"no cover.docx": the library entry that makes the export leave the cover out (any letter case
of that name does); its page only names it, for the thumbnail. Its name is in lower case so
that the strip, sorted by code point, shows default_bookcover01 first: the cover that a first
opening and "서식 초기화" select.

The templates define "Heading 1", "Heading 2" and "Normal" and none of the styles the export
adds. Run with the system Python (python3-docx) from anywhere:
    /usr/bin/python3 tests/export/data/make_cover.py [output folder]
"""
import sys
from pathlib import Path

from docx import Document
from docx.enum.section import WD_SECTION
from docx.enum.style import WD_STYLE_TYPE
from docx.enum.table import WD_TABLE_ALIGNMENT
from docx.enum.text import WD_ALIGN_PARAGRAPH, WD_BREAK
from docx.oxml import OxmlElement
from docx.oxml.ns import qn
from docx.shared import Cm, Pt, RGBColor

FONT = "나눔고딕"
NAVY = RGBColor(0x33, 0x55, 0x81)
BLUE = RGBColor(0x4B, 0x76, 0xB0)


def set_fonts(rpr_owner, family):
    """Latin and East Asian font of a style or run, without theme fonts."""
    rpr = rpr_owner.get_or_add_rPr()
    fonts = rpr.find(qn("w:rFonts"))
    if fonts is None:
        fonts = OxmlElement("w:rFonts")
        rpr.insert(0, fonts)
    for attr in ("w:asciiTheme", "w:hAnsiTheme", "w:eastAsiaTheme", "w:cstheme"):
        fonts.attrib.pop(qn(attr), None)
    for attr in ("w:ascii", "w:hAnsi", "w:eastAsia"):
        fonts.set(qn(attr), family)


def a4(section):
    section.page_width = Cm(21)
    section.page_height = Cm(29.7)
    section.top_margin = Cm(1.5)
    section.bottom_margin = Cm(1.6)
    section.left_margin = Cm(1.9)
    section.right_margin = Cm(1.9)


def cover_style(doc, name, size, color, bold, space_before):
    style = doc.styles.add_style(name, WD_STYLE_TYPE.PARAGRAPH)
    style.base_style = doc.styles["Normal"]
    style.font.size = Pt(size)
    style.font.bold = bold
    style.font.color.rgb = color
    set_fonts(style.element, FONT)
    fmt = style.paragraph_format
    fmt.alignment = WD_ALIGN_PARAGRAPH.CENTER
    fmt.space_before = Pt(space_before)
    fmt.space_after = Pt(0)
    return style


def shade(cell, fill):
    tcpr = cell._tc.get_or_add_tcPr()
    shd = OxmlElement("w:shd")
    shd.set(qn("w:val"), "clear")
    shd.set(qn("w:color"), "auto")
    shd.set(qn("w:fill"), fill)
    tcpr.append(shd)


def plain_run(paragraph, text, size, color, bold=False):
    run = paragraph.add_run(text)
    run.font.size = Pt(size)
    run.font.bold = bold
    run.font.color.rgb = color
    set_fonts(run._r, FONT)
    return run


def rule(paragraph, color="335581", size=12):
    ppr = paragraph._p.get_or_add_pPr()
    borders = OxmlElement("w:pBdr")
    bottom = OxmlElement("w:bottom")
    bottom.set(qn("w:val"), "single")
    bottom.set(qn("w:sz"), str(size))
    bottom.set(qn("w:space"), "1")
    bottom.set(qn("w:color"), color)
    borders.append(bottom)
    ppr.append(borders)


def spacer(doc, points):
    """A paragraph placed by its own spacing, so the export's change of "Normal" does not
    move the cover's texts."""
    p = doc.add_paragraph()
    p.paragraph_format.space_before = Pt(points)
    p.paragraph_format.space_after = Pt(0)
    return p


def end_cover(doc):
    """The page break and the end of the cover section in one small paragraph."""
    doc.add_section(WD_SECTION.CONTINUOUS)
    closing = doc.paragraphs[-1]
    closing.paragraph_format.space_before = Pt(0)
    closing.paragraph_format.space_after = Pt(0)
    closing.paragraph_format.line_spacing = Pt(1)
    closing.add_run().add_break(WD_BREAK.PAGE)
    a4(doc.sections[-1])


def default_cover(path):
    doc = Document()
    a4(doc.sections[0])
    school = cover_style(doc, "School", 18, NAVY, False, 0)
    examtype = cover_style(doc, "Examtype", 34, NAVY, True, 14)
    week = cover_style(doc, "Week", 20, BLUE, False, 18)

    spacer(doc, 56)
    band = doc.add_table(rows=1, cols=1)
    band.alignment = WD_TABLE_ALIGNMENT.CENTER
    cell = band.cell(0, 0)
    cell.width = Cm(17.2)
    shade(cell, "335581")
    top = cell.paragraphs[0]
    top.alignment = WD_ALIGN_PARAGRAPH.CENTER
    top.paragraph_format.space_before = Pt(28)
    plain_run(top, "ENGLISH READING", 30, RGBColor(0xFF, 0xFF, 0xFF), bold=True)
    sub = cell.add_paragraph()
    sub.alignment = WD_ALIGN_PARAGRAPH.CENTER
    sub.paragraph_format.space_after = Pt(28)
    plain_run(sub, "변형문제 · 정답 및 해설", 16, RGBColor(0xE8, 0xEE, 0xF6))

    doc.add_paragraph("2025 학교이름 ㅇ학년 ㅇ학기", school.name).paragraph_format.space_before = Pt(160)
    doc.add_paragraph("ㅇㅇ고사 내신대비", examtype.name)
    line = doc.add_paragraph()
    line.paragraph_format.space_before = Pt(6)
    rule(line)
    doc.add_paragraph("ㅇ주차 숙제", week.name)

    foot = spacer(doc, 200)
    foot.alignment = WD_ALIGN_PARAGRAPH.CENTER
    plain_run(foot, "이름: ____________________      점수: ________", 12, NAVY)
    end_cover(doc)
    doc.save(path)


def no_cover(path):
    doc = Document()
    a4(doc.sections[0])
    p = spacer(doc, 300)
    p.alignment = WD_ALIGN_PARAGRAPH.CENTER
    plain_run(p, "No Cover", 40, NAVY, bold=True)
    p = doc.add_paragraph()
    p.alignment = WD_ALIGN_PARAGRAPH.CENTER
    plain_run(p, "표지 없이 문제부터 시작합니다", 16, BLUE)
    doc.save(path)


def main():
    root = Path(__file__).resolve().parents[3]
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else root / "assets" / "bookcovers"
    out.mkdir(parents=True, exist_ok=True)
    default_cover(out / "default_bookcover01.docx")
    no_cover(out / "no cover.docx")


if __name__ == "__main__":
    main()
