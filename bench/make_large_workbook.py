#!/usr/bin/python3
"""Writes the large workbook of the workbook benchmark: "대기열" and 35 type sheets of 200 rows,
passages of about 1,500 characters of mixed Korean and English, questions of about 1,000.
Usage: make_large_workbook.py OUT [ROWS [LEVELS]]: ROWS rows a sheet (200), and LEVELS sheets a
type (1: "_Normal"; 2 adds "_Hard"; more add "_Normal2", "_Hard2", ...), so the same sheets come
first whatever the size."""
import random
import sys

import openpyxl

TYPES = ["어휘1단계", "어휘2단계", "어휘3단계", "내용일치(한)", "내용일치", "밑줄의미", "함축의미",
         "무관한문장", "빈칸추론", "추론", "추론불가", "순서", "삽입", "주제", "제목", "요지", "연결어",
         "요약", "어법1단계", "어법2단계", "빈칸암기", "어휘종합", "내용종합", "영작1", "영작2",
         "동형문제", "동반의어", "동반의어문제1", "동반의어문제2", "영영정의", "영영정의문제", "요약문",
         "커스텀", "실전모의고사", "기출문제세트"]
ROWS = 200
EN = ("the students read a passage about climate change and answered questions on its main idea "
      "while the teacher explained why each wrong choice misreads the author s argument").split()
KO = ("학생들은 기후 변화에 관한 지문을 읽고 글의 요지를 묻는 문제에 답했으며 선생님은 각 오답이 "
      "필자의 주장을 어떻게 잘못 읽었는지 설명했다").split()


def text(rng, length):
    words = []
    size = 0
    while size < length:
        w = rng.choice(KO) if rng.random() < 0.4 else rng.choice(EN)
        words.append(w)
        size += len(w) + 1
    return " ".join(words)[:length]


def level_names(levels):
    names = []
    for k in range(levels):
        base = "_Normal" if k % 2 == 0 else "_Hard"
        names.append(base + ("" if k < 2 else str(k // 2 + 1)))
    return names


def main(path, rows=ROWS, levels=1):
    rows = int(rows)
    rng = random.Random(20240601)
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "대기열"
    passages = [text(rng, 1500) for _ in range(rows)]
    for i, p in enumerate(passages, start=1):
        ws.cell(row=i, column=1, value=str(i))
        ws.cell(row=i, column=2, value=p)
    for name in [t + level for level in level_names(int(levels)) for t in TYPES]:
        ws = wb.create_sheet(name)
        for i, p in enumerate(passages, start=1):
            ws.cell(row=i, column=1, value=str(i))
            ws.cell(row=i, column=2, value=p)
            ws.cell(row=i, column=3, value=text(rng, 1000))
            ws.cell(row=i, column=4, value="③")
            ws.cell(row=i, column=5, value=text(rng, 300))
    wb.save(path)


if __name__ == "__main__":
    main(*sys.argv[1:])
