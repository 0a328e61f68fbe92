#!/usr/bin/python3
"""The booklet benchmark's reference: python-docx (with openpyxl to read the workbook) writing the
booklet that our export writes for the passages 1..N of "빈칸추론_Normal" with the default settings:
the question section (the passage number, the passage in a box, the question lines, a blank
line), the answer chapter (its title page, the three-column answer table with boxed cells) and the
quick answers (tables of ten numbers and answers). Written as plainly as python-docx allows: its own
calls where it has them, an OxmlElement where it has none (borders, cell margins, shading), and the
answer table's cells taken once a column, so that no loop of ours walks the table again for each of
its rows. What still grows faster than the questions is python-docx's own: every paragraph it adds
to the body looks for the body's last element (sectPr) from the first one.
Usage: python_docx_booklet.py WORKBOOK OUT.docx [N]; prints "seconds peak_kib cpu_seconds"."""
import resource
import sys
import time

import openpyxl
from docx import Document
from docx.enum.section import WD_SECTION
from docx.enum.style import WD_STYLE_TYPE
from docx.enum.table import WD_CELL_VERTICAL_ALIGNMENT
from docx.enum.text import WD_ALIGN_PARAGRAPH, WD_BREAK
from docx.oxml import OxmlElement
from docx.oxml.ns import qn
from docx.shared import Cm, Inches, Pt, RGBColor

FONT = "나눔고딕"


def set_margins(section):
    section.top_margin, section.bottom_margin = Cm(1.5), Cm(1.6)
    section.left_margin, section.right_margin = Cm(1.9), Cm(1.9)


def define_style(doc, name, base, size, bold=False, color=None, alignment=None, line=1.2):
    style = doc.styles.add_style(name, WD_STYLE_TYPE.PARAGRAPH)
    style.base_style = doc.styles[base]
    style.font.name = FONT
    style.element.rPr.rFonts.set(qn("w:eastAsia"), FONT)
    style.font.size = Pt(size)
    style.font.bold = bold
    if color:
        style.font.color.rgb = RGBColor.from_string(color)
    fmt = style.paragraph_format
    fmt.line_spacing = line
    fmt.space_before = fmt.space_after = Pt(0)
    if alignment is not None:
        fmt.alignment = alignment
    return style


def box_border(element, tag, size, space, color):
    borders = OxmlElement(tag)
    for edge in ("top", "left", "bottom", "right"):
        e = OxmlElement("w:" + edge)
        e.set(qn("w:val"), "single")
        e.set(qn("w:sz"), str(size))
        e.set(qn("w:space"), str(space))
        e.set(qn("w:color"), color)
        borders.append(e)
    element.append(borders)


def cell_margins(tcPr, twips):
    mar = OxmlElement("w:tcMar")
    for edge in ("top", "left", "bottom", "right"):
        e = OxmlElement("w:" + edge)
        e.set(qn("w:w"), str(twips))
        e.set(qn("w:type"), "dxa")
        mar.append(e)
    tcPr.append(mar)


def format_cell(cell, margins, style=None):
    tcPr = cell._tc.get_or_add_tcPr()
    box_border(tcPr, "w:tcBorders", 8, 0, "auto")
    cell_margins(tcPr, margins)
    if style is not None:
        for p in cell.paragraphs:
            p.style = style


def cell_text(cell, text):
    """Lines of the text as line breaks in one run, as the export writes a cell."""
    run = cell.paragraphs[0].add_run()
    for i, line in enumerate(text.split("\n")):
        if i:
            run.add_break()
        run.add_text(line)


def read_rows(path):
    wb = openpyxl.load_workbook(path)
    rows = {}
    for a, b, c, d, e in wb["빈칸추론_Normal"].iter_rows(min_col=1, max_col=5, values_only=True):
        if a is not None:
            rows[str(a).strip()] = (b or "", c or "", d or "", e or "")
    return rows


def main(workbook, out, count=1000):
    start = time.perf_counter()
    cpu_start = time.process_time()
    rows = read_rows(workbook)
    numbers = [str(i) for i in range(1, int(count) + 1)]

    doc = Document()
    section = doc.sections[0]
    section.page_width, section.page_height = Cm(21), Cm(29.7)
    set_margins(section)
    heading = doc.styles["Heading 1"]
    heading.font.size, heading.font.bold = Pt(16), True
    answers_heading = define_style(doc, "Heading_ans", "Heading 2", 16, True, "000000", WD_ALIGN_PARAGRAPH.JUSTIFY)
    number_style = define_style(doc, "Heading_num", "Heading 2", 12, True, "000000")
    text_style = define_style(doc, "Normal_modified", "Normal", 10, color="000000", alignment=WD_ALIGN_PARAGRAPH.JUSTIFY)
    box_style = define_style(doc, "Normal_modified_box", "Normal", 10, color="000000", alignment=WD_ALIGN_PARAGRAPH.JUSTIFY)
    exp_style = define_style(doc, "Normal_exp", "Normal", 8, color="000000", alignment=WD_ALIGN_PARAGRAPH.LEFT)

    # The questions.
    title = "1. 빈칸추론_Normal"
    doc.add_paragraph(title, heading)
    records = []
    for n in numbers:
        passage, question, answer, explanation = rows[n]
        cut = question.find("Which of the")
        boxed, lines = (question[:cut].strip(), question[cut:].strip()) if cut >= 0 else (question.strip(), "")
        doc.add_paragraph(n, number_style)
        p = doc.add_paragraph(boxed, box_style)
        box_border(p._p.get_or_add_pPr(), "w:pBdr", 10, 6, "000000")
        p.paragraph_format.space_before = p.paragraph_format.space_after = Pt(0)
        p.paragraph_format.left_indent = p.paragraph_format.right_indent = Pt(5)
        for line in lines.split("\n"):
            doc.add_paragraph(line, text_style)
        doc.add_paragraph("", text_style)
        records.append((n, answer, explanation))

    # The answer chapter, on an odd page.
    set_margins(doc.add_section(WD_SECTION.ODD_PAGE))
    doc.add_paragraph().add_run().add_text("\n\n\n\n\n")
    chapter = doc.add_paragraph(style=heading)
    chapter.alignment = WD_ALIGN_PARAGRAPH.CENTER
    chapter.add_run("정답 및 해설").font.size = Pt(20)
    doc.add_paragraph().add_run().add_break(WD_BREAK.PAGE)
    doc.add_paragraph(title + "_정답", answers_heading)
    widths = (Inches(1), Inches(0.3), Inches(5.7))
    # The table made whole and its cells taken a column at a time: python-docx finds the cells of a
    # row (row.cells, table.cell) by walking the whole table, which would make this loop quadratic.
    table = doc.add_table(rows=len(records) + 1, cols=3)
    columns = [column.cells for column in table.columns]
    for c, (text, width) in enumerate(zip(("번호", "정답", "해설"), widths)):
        cell = columns[c][0]
        cell.width = width
        run = cell.paragraphs[0].add_run(text)
        run.bold, run.font.size, run.font.name = True, Pt(8), FONT
        cell.paragraphs[0].alignment = WD_ALIGN_PARAGRAPH.CENTER
        format_cell(cell, 20)
    for r, record in enumerate(records, start=1):
        for c, (text, width) in enumerate(zip(record, widths)):
            cell = columns[c][r]
            cell.width = width
            cell_text(cell, text)
            format_cell(cell, 100, exp_style)
    doc.add_paragraph().add_run().add_break(WD_BREAK.PAGE)

    # The quick answers, on an odd page: ten numbers and their answers a table.
    set_margins(doc.add_section(WD_SECTION.ODD_PAGE))
    quick = doc.add_paragraph(style=heading)
    quick.alignment = WD_ALIGN_PARAGRAPH.CENTER
    quick.add_run("빠른 정답 찾기").font.size = Pt(20)
    doc.add_paragraph(title + "_정답", answers_heading)
    for at in range(0, len(records), 10):
        table = doc.add_table(rows=2, cols=10)
        heads, answers = table.rows[0].cells, table.rows[1].cells
        for k, (n, answer, _) in enumerate(records[at:at + 10]):
            heads[k].text, answers[k].text = n, answer
        for head, cell in zip(heads, answers):
            for c in (head, cell):
                c.width = Inches(0.7)
                format_cell(c, 100, exp_style)
                c.vertical_alignment = WD_CELL_VERTICAL_ALIGNMENT.TOP
                c.paragraphs[0].alignment = WD_ALIGN_PARAGRAPH.CENTER
            shading = OxmlElement("w:shd")
            shading.set(qn("w:val"), "clear")
            shading.set(qn("w:color"), "auto")
            shading.set(qn("w:fill"), "D9D9D9")
            head._tc.get_or_add_tcPr().append(shading)
            for run in head.paragraphs[0].runs:
                run.bold = True
    doc.save(out)

    seconds = time.perf_counter() - start
    cpu = time.process_time() - cpu_start
    print("%.4f %d %.4f" % (seconds, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss, cpu))


if __name__ == "__main__":
    main(*sys.argv[1:])
