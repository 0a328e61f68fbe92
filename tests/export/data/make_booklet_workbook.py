#!/usr/bin/python3
"""Writes booklet_workbook.xlsx: a QuestionWorkbook for the booklet tests.

Passages 1 to 3 in "대기열" and type sheets in both levels, with question cells in the form
the result parsers store them: 빈칸추론, 순서, 어휘1단계, 빈칸암기 and 내용일치(한) (Normal
and Hard), 동반의어 (a word list), 영작1, 요약, 함축의미, 연결어, 무관한문장 (Hard) and a
"동형문제" set. Passage 3 of 빈칸추론_Normal failed ("Error ..."), so the export leaves it out.
Run with the system Python: /usr/bin/python3 make_booklet_workbook.py
"""
from pathlib import Path

from openpyxl import Workbook

P1 = ("Cities grew [rapidly] in the last century, and the way people lived "
      "changed with them. Streets, markets and schools had to be built for millions.")
P2 = ("Good habits are not born in a day. They are the result of small choices "
      "made again and again, until the choice no longer feels like one.")
P3 = "Music connects people across languages and borders."

CHOICES = "① slowly\n② rapidly\n③ quietly\n④ rarely\n⑤ barely"


def blank(passage, question):
    return passage + "\nWhich of the following is the most appropriate for the blank?\n" + question


SHEETS = {
    "대기열": [("1", P1), ("2", P2), ("3", P3)],
    "빈칸추론_Normal": [
        ("1", P1, blank("Cities grew ________ in the last century.", CHOICES), "②",
         "도시는 지난 세기에 {빠르게} 성장했다."),
        ("2", P2, blank("Good habits are the result of ________.", "① luck\n② small choices\n③ talent\n④ money\n⑤ age"),
         "②", "습관은 작은 선택의 결과이다."),
        ("3", P3, "Error - openAI 정책위반", "", ""),
    ],
    "빈칸추론_Hard": [
        ("1", P1, blank("The change of city life was ________.", "① inevitable\n② rare\n③ invisible\n④ small\n⑤ false"),
         "①", "도시 생활의 변화는 {불가피}했다."),
        ("2", P2, blank("A habit is a choice that ________.", "① is forgotten\n② no longer feels like one\n③ is hard\n④ is rare\n⑤ is made once"),
         "②", "습관은 더 이상 선택처럼 느껴지지 않는 선택이다."),
    ],
    "순서_Normal": [
        ("1", P1, "Cities grew in the last century.\n(A) Schools followed.\n(B) Then markets came.\n(C) Streets were built first.\n"
         "① (A)-(C)-(B)\n② (B)-(A)-(C)\n③ (C)-(B)-(A)\n④ (C)-(A)-(B)\n⑤ (B)-(C)-(A)", "③", ""),
        ("2", P2, "Habits take time.\n(A) They repeat it.\n(B) People make a choice.\n(C) The choice becomes a habit.\n"
         "① (A)-(B)-(C)\n② (B)-(A)-(C)\n③ (C)-(A)-(B)\n④ (A)-(C)-(B)\n⑤ (C)-(B)-(A)", "②", ""),
    ],
    "어휘1단계_Normal": [
        ("1", P1, "Cities grew ❮ ■ rapidly / □ slowly ❯ and life ❮ ■ changed / □ stayed ❯ with them.", "", ""),
        ("2", P2, "Habits are ❮ ■ formed / □ born ❯ by ❮ ■ small / □ huge ❯ choices.", "", ""),
    ],
    "어휘1단계_Hard": [
        ("1", P1, "Millions ❮ ■ needed / □ refused ❯ new schools and ❮ ■ markets / □ mountains ❯.", "", ""),
    ],
    "동반의어_Normal": [
        ("1", P1, "| 영어 | 뜻 | 동의어 | 반의어 |\n|---|---|---|---|\n| rapidly | 빠르게 | quickly | slowly |\n"
         "| century | 세기 | era | - |\n| build | 짓다 | construct | destroy |", "", ""),
    ],
    "빈칸암기_Normal": [
        ("1", P1, "Cities grew [rapidly] in the last [century].\nStreets and [markets] had to be built.", "", ""),
        ("2", P2, "Good [habits] are the result of small [choices].", "", "{habit} 습관"),
    ],
    "빈칸암기_Hard": [
        ("1", P1, "The way [people] lived [changed] with the cities.", "", ""),
    ],
    "내용일치(한)_Normal": [
        ("1", P1, "윗글의 내용과 일치하지 않는 것은?\n① 도시가 성장했다.\n② 시장이 생겼다.\n③ 학교가 사라졌다.\n④ 거리가 건설되었다.\n⑤ 수백만 명이 살았다.",
         "③", "학교는 {새로} 지어졌다."),
    ],
    "내용일치(한)_Hard": [
        ("1", P1, "윗글의 내용과 일치하는 것은?\n① 도시가 줄었다.\n② 시장이 없었다.\n③ 삶이 변했다.\n④ 학교가 없었다.\n⑤ 거리가 좁았다.",
         "③", "삶의 방식이 변했다."),
    ],
    "영작1_Normal": [
        ("1", P1, "다음의 밑줄 친 부분을 영작하고자 한다. [보기]에 주어진 단어를 올바르게 배열하시오. (어형변화 불가, 단어추가 불가)\n"
         "Cities grew rapidly, and [[the way people lived changed]].\n[보기] changed / the way / lived / people",
         "해설참조", "the way people lived changed"),
    ],
    "요약_Normal": [
        ("1", P1, "윗글의 내용을 한 문장으로 요약하고자 한다. 빈칸 (A), (B)에 들어갈 말로 가장 적절한 것은?\n"
         "Cities grew <(A)>, which [(B)] the way people lived.\n(A) - (B)\n① rapidly - changed\n② slowly - kept\n③ rarely - ended",
         "①", "도시는 빠르게 성장했고 삶을 바꾸었다."),
    ],
    "함축의미_Normal": [
        ("1", P2, "Good habits are not born in a day; they are [[small choices made again]].\n"
         "Which of the following is the most appropriate meaning of the bracketed expression?\n"
         "① repeated decisions\n② sudden luck\n③ big plans\n④ lost time\n⑤ hard work", "①", "반복된 {결정}을 뜻한다."),
    ],
    "연결어_Normal": [
        ("1", P2, "Habits are not born in a day. [However], they grow. [Therefore], choose well.\n"
         "(1) 첫 번째 빈칸에 알맞은 연결어는?\n① However\n② Thus\n③ Also\n④ Instead\n"
         "(2) 두 번째 빈칸에 알맞은 연결어는?\n① Therefore\n② But\n③ Besides\n④ Still", "(1) ① However\n(2) ① Therefore",
         "대조와 결과의 연결어"),
    ],
    "무관한문장_Hard": [
        ("1", P1, "Cities grew. ① [Streets were built.] ② [Markets opened.] ③ [Bananas are yellow.] ④ [Schools followed.]\n"
         "윗글에서 전체 흐름과 관계 없는 문장은?", "③", "바나나는 {도시}와 무관하다."),
    ],
    "동형문제": [
        ("1", P1, "[Passage]\nCities grew rapidly and changed lives.\n[Question]\n윗글의 주제로 가장 적절한 것은?\n① city growth\n② farming\n③ music",
         "①", "도시의 성장"),
    ],
}


def main():
    wb = Workbook()
    first = True
    for name, rows in SHEETS.items():
        ws = wb.active if first else wb.create_sheet()
        ws.title = name
        first = False
        for r, row in enumerate(rows, start=1):
            for c, value in enumerate(row, start=1):
                if value != "":
                    ws.cell(row=r, column=c, value=value)
    wb.save(Path(__file__).with_name("booklet_workbook.xlsx"))


if __name__ == "__main__":
    main()
