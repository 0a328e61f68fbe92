// A workbook with one mock-test set and one past-exam set, as the mock-test run and the
// question bank write them, for the booklet tests of the export and of the export window.
#pragma once

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace sorvik::test::set_workbook {

// The sheet names are also the keys under which sheets() files the rows, so a test that looks up a
// set should use these constants instead of repeating the text. As inline variables they are one
// object across all test sources that include this header.
inline const QString kMockSheet = QStringLiteral("실전모의고사 1회");
inline const QString kPastSheet = QStringLiteral("기출문제세트1");
// Equals the part before " // " in the first cell of the 도표 row in past_rows(). If either changes
// alone, a test that finds the chart by this id no longer meets its row.
inline const QString kChartId = QStringLiteral("24-03-고1-25");

// Column B of every mock-test row and of the rows in "대기열". The T / F statements and the writing
// answer below are worded after this text, so a change here can make them untrue.
inline const char* const kPassage =
    "Many people think that great achievements come from a single moment of inspiration. In reality, most of "
    "them grow out of small habits repeated every day. A writer who writes one page each morning finishes a "
    "book within a year, and a runner who adds one kilometre a week is ready for a marathon by autumn.";

// Five cells per row: "number // type", passage, question, answer, explanation. The type after the
// slashes is what the shaping key is made from, so "요약_Normal" leads to 요약_편집_실모.
inline std::vector<QStringList> mock_rows() {
    // The three rows cover an answer in words, a single numeral and a list of T and F. In the last
    // one (2) and (3) are true and three are false, so by the rule for these rows it asks for two
    // matching statements with the answer ②③.
    return {
        {"12 // 영작1_Normal", kPassage,
         "다음의 밑줄 친 우리말을 [보기]의 단어를 활용하여 영작하시오. (9단어)\n"
         "Many people think that <위대한 성취는 한순간의 영감에서 나온다>.\n"
         "[보기] achievement, single, inspiration",
         "great achievements come from a single moment of inspiration",
         "{come from}은 '~에서 나오다'라는 뜻이다."},
        {"13 // 요약_Normal", kPassage,
         "윗글의 내용을 한 문장으로 요약하고자 한다. 빈칸 (A), (B)에 들어갈 말로 가장 적절한 것은?\n"
         "Great results are usually (A)______ by small habits that are (B)______ every day.\n"
         "(A) - (B)\n① built - repeated\n② ruined - ignored\n③ built - forgotten\n④ hidden - repeated\n"
         "⑤ replaced - avoided",
         "①", "작은 습관이 반복되어 큰 성과를 만든다는 내용이므로 ①이 정답이다."},
        {"14 // 내용일치_Normal", kPassage,
         "(1) Most achievements come from one moment of inspiration. ❮ T / F ❯\n"
         "(2) Small habits repeated daily lead to great results. ❮ T / F ❯\n"
         "(3) A writer who writes a page a day finishes a book in a year. ❮ T / F ❯\n"
         "(4) The runner trains for a marathon in spring. ❮ T / F ❯\n"
         "(5) The writer writes at night. ❮ T / F ❯",
         "(1) F\n(2) T\n(3) T\n(4) F\n(5) F",
         "(1) 영감의 순간이 아니라 습관에서 나온다. (2) 본문과 일치. (3) 본문과 일치. (4) 가을에 준비된다. (5) 아침에 쓴다."},
    };
}

// Same five cells, but column B is empty except in the summary row, because past-exam rows carry
// the passage inside column C below the instruction line.
inline std::vector<QStringList> past_rows() {
    // The first row covers two questions, so its id is the range 41~42 and its answer "①⑤" holds
    // one numeral for each. The summary row repeats only the first sentence of its passage in
    // column C, followed by a footnote and the arrow that separates it from the summary sentence.
    // "무관한 문장" is stored with a space, which the key drops. The last row has no [해석] part, so an
    // explanation without one is covered too.
    return {
        {"24-03-고1-41~42 // 장문독해1_Normal", "",
         "다음 글을 읽고, 물음에 답하시오.\n"
         "Children learn to speak long before they learn to read. They (a) listen to the voices around them and "
         "slowly (b) copy the sounds. Parents who talk to their babies often (c) help them learn faster. Reading, "
         "however, must be (d) taught, and it takes years of practice to (e) forget.\n"
         "문제1) 윗글의 제목으로 가장 적절한 것은?\n① How Children Learn Language\n② Why Babies Cry\n"
         "③ The History of Reading\n④ Parents and Their Jobs\n⑤ Learning to Write\n"
         "문제2) 밑줄 친 (a)~(e) 중에서 문맥상 낱말의 쓰임이 적절하지 않은 것은?\n① (a) ② (b) ③ (c) ④ (d) ⑤ (e)",
         "①⑤", "[해설] 문제1) 아이들이 언어를 배우는 방식에 관한 글이다. 문제2) forget이 아니라 master가 알맞다.\n"
                "[해석] 아이들은 읽기를 배우기 훨씬 전에 말하기를 배운다."},
        {"24-03-고1-25 // 도표_Normal", "",
         "다음 도표의 내용과 일치하지 않는 것은?\n"
         "The graph above shows how many hours students in four grades read each week in 2023.\n"
         "① Students in the first grade read more than those in the second grade.\n"
         "② The second grade read the most hours of all four grades.\n"
         "③ The third grade read fewer hours than the first grade.\n"
         "④ The fourth grade read more hours than the third grade.\n"
         "⑤ The difference between the first and fourth grades was the largest.",
         "⑤", "[해설] 첫째 학년과 넷째 학년의 차이가 가장 크지 않다.\n[해석] 위 도표는 학생들의 주간 독서 시간을 보여 준다."},
        {"24-03-고1-40 // 요약_Normal",
         "When people are given a choice, they feel more responsible for the result. In one study, workers who chose "
         "their own tasks worked longer and complained less than workers who were given tasks.",
         "다음 글의 내용을 한 문장으로 요약하고자 한다. 빈칸 (A), (B)에 들어갈 말로 가장 적절한 것은?\n"
         "When people are given a choice, they feel more responsible for the result.\n* complain: 불평하다\n↓\n"
         "Having a (A)__________ makes people more (B)__________ about their work.\n"
         "(A) - (B)\n① choice - committed\n② reward - careless\n③ choice - careless\n④ rule - committed\n"
         "⑤ rule - anxious",
         "①", "[해설] 선택권이 주어지면 책임감이 커진다는 내용이다.\n[해석] 사람들은 선택권이 주어지면 결과에 더 책임을 느낀다."},
        {"24-03-고1-35 // 무관한 문장_Normal", "",
         "다음 글에서 전체 흐름과 관계 없는 문장은?\n"
         "Sleep is important for memory. ① During sleep, the brain replays what it learned. ② This helps "
         "memories become stronger. ③ Some animals sleep standing up. ④ Students who sleep well remember more. "
         "⑤ So a good night's sleep is part of good study.\n* replay: 다시 재생하다",
         "③", "[해설] 동물의 수면 자세는 기억과 관계가 없다."},
    };
}

// The whole workbook: "대기열" and the two sets.
inline std::vector<std::pair<QString, std::vector<QStringList>>> sheets() {
    // A vector of pairs keeps the sheets in this order, which a map would not. The rows of "대기열"
    // have only a number and a passage, and their numbers 12 to 14 are those of the mock-test
    // rows. Each call builds new lists, so a test can change its copy freely.
    return {{QStringLiteral("대기열"), {{"12", kPassage}, {"13", kPassage}, {"14", kPassage}}},
            {kMockSheet, mock_rows()},
            {kPastSheet, past_rows()}};
}

}  // namespace sorvik::test::set_workbook
