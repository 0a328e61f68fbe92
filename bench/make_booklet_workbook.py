#!/usr/bin/python3
"""Writes the workbook of the booklet benchmark: "대기열" and "빈칸추론_Normal" with N questions as the
question run leaves them (passage number; passage; the question: the passage with its blank, the
question line and five choices; the answer; the explanation), each passage a little different.
Usage: make_booklet_workbook.py OUT [N]   (N = 1000)"""
import sys

import openpyxl

PASSAGE = ("Cities are often several degrees warmer than the countryside around them, a phenomenon "
           "known as the urban heat island. Trees offer a simple way to mitigate the effect. However, "
           "planting trees is not enough on its own. Young trees need years of care before their "
           "canopies grow wide, and many die because no one waters them during their first dry "
           "summers. Cities that want cooler streets therefore need to plan not just for planting but "
           "for __________.")
QUESTION = ("Which of the following is the most appropriate for the blank?\n"
            "① wider roads\n② maintenance\n③ taller buildings\n④ faster growth\n⑤ public events")
EXPLANATION = ("Original expression: <maintenance>\n\n1. Option Analysis:\n"
               "① wider roads: 오답. 도로 확장은 언급되지 않았다.\n"
               "② maintenance: 정답. 어린 나무가 물을 받지 못해 죽는다는 내용과 연결된다.\n"
               "③ taller buildings: 오답. 건물은 글의 초점이 아니다.\n"
               "④ faster growth: 오답. 성장 속도 자체가 아니라 돌봄이 필요하다는 내용이다.\n"
               "⑤ public events: 오답. 행사와 무관하다.\n"
               "[해석] 시원한 거리를 원하는 도시는 나무를 심는 것뿐 아니라 관리까지 계획해야 한다.\n"
               "[어휘] canopy (나무의) 수관 / maintenance 유지 관리")


def main(path, count=1000):
    count = int(count)
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "대기열"
    blanks = wb.create_sheet("빈칸추론_Normal")
    for i in range(1, count + 1):
        passage = "(%d) %s" % (i, PASSAGE)
        ws.cell(row=i, column=1, value=str(i))
        ws.cell(row=i, column=2, value=passage)
        blanks.cell(row=i, column=1, value=str(i))
        blanks.cell(row=i, column=2, value=passage)
        blanks.cell(row=i, column=3, value=passage + "\n" + QUESTION)
        blanks.cell(row=i, column=4, value="②")
        blanks.cell(row=i, column=5, value=EXPLANATION)
    wb.save(path)


if __name__ == "__main__":
    main(*sys.argv[1:])
