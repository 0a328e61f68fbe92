// Booklets as LibreOffice lays them out, page by page: a mock test set in two columns (a
// vocabulary item with two answers, compositions) with an irrelevant-sentence sheet whose
// justified question line ends in a line break, a mock test of many questions in two columns,
// a past-exam set of one exam in one column and in two with its charts, notices and long
// reading items, and a one-column answer section that runs over a page foot. What a reader
// would trip over is checked on the rendered pages: an answer line that wraps, a line spread
// letter by letter, a title or a part label left alone at the foot of a page or column, a
// question's choices cut by a column break, a footnote away from its line, a row of the key
// split over two pages. The pages are kept as PNG files in build/screens to be looked at.
#include "booklet_support.h"
#include "pdf_pages.h"
#include "support/libreoffice.h"

#include "devserver/dev_server.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <algorithm>
#include <gtest/gtest.h>

using namespace sorvik::test::booklet_support;
using sorvik::test::Line;
using sorvik::test::Page;
using sorvik::test::column_lines;
using sorvik::test::page_lines;

namespace {

const QString kMock = QStringLiteral("실전모의고사 1회");
const QString kPast = QStringLiteral("기출문제세트1");

const QStringList kSentences = {
    "Many people believe that great achievements come from a single moment of inspiration.",
    "In reality, most of them grow out of small habits that are repeated every day.",
    "A writer who finishes one page each morning completes a book within a year.",
    "A runner who adds one kilometre a week is ready for a marathon by the autumn.",
    "Researchers who study behaviour point out that motivation rises and falls with our mood.",
    "A habit, however, has to survive our worst days as well as our best ones.",
    "The key is to make the desired behaviour as easy as possible to start.",
    "Each small change removes a barrier between the intention and the action.",
};

// A passage of `count` sentences, starting at sentence `from`.
QString passage(int from, int count) {
    QStringList out;
    for (int i = 0; i < count; ++i) out << kSentences[(from + i) % kSentences.size()];
    return out.join(' ');
}

QString choices(const QString& stem = "option") {
    QStringList out;
    const QStringList circled = {"①", "②", "③", "④", "⑤"};
    for (int i = 0; i < 5; ++i) out << QStringLiteral("%1 the %2 number %3").arg(circled[i], stem).arg(i + 1);
    return out.join('\n');
}

// The rows of 2024 3월 고1 as the question bank gives them, items 18 to 45.
Rows past_exam_rows() {
    Rows rows;
    auto add = [&rows](const QString& number, const QString& type, const QString& question, const QString& answer = "②") {
        rows.push_back(row("24-03-고1-" + number + " // " + type + "_Normal", question, answer, "[해설] 해설\n[해석] 해석", ""));
    };
    const std::vector<std::pair<int, QString>> with_choices = {
        {18, "목적|다음 글의 목적으로 가장 적절한 것은?"},  {19, "심경|다음 글에 드러난 'I'의 심경 변화로 가장 적절한 것은?"},
        {20, "주장|다음 글에서 필자가 주장하는 바로 가장 적절한 것은?"}, {22, "요지|다음 글의 요지로 가장 적절한 것은?"},
        {23, "주제|다음 글의 주제로 가장 적절한 것은?"},    {24, "제목|다음 글의 제목으로 가장 적절한 것은?"},
    };
    for (const auto& [n, spec] : with_choices)
        add(QString::number(n), spec.section('|', 0, 0), spec.section('|', 1) + "\n" + passage(n, 4 + n % 4) + "\n" + choices());
    add("21", "함축의미", "밑줄 친 [a habit that survives]가 다음 글에서 의미하는 바로 가장 적절한 것은?\n" + passage(2, 6) +
                             " It is [a habit that survives].\n" + choices());
    add("25", "도표", "다음 도표의 내용과 일치하지 않는 것은?\nThe graph above shows how many hours students read each week.\n" +
                         choices("statement about the chart"));
    add("26", "일치", "Maria Lopez에 관한 다음 글의 내용과 일치하지 않는 것은?\n" + passage(3, 5) + "\n" + choices());
    add("27", "안내문", "Greenfield Summer Camp에 관한 다음 안내문의 내용과 일치하지 않는 것은?\n" + choices("line of the notice"));
    add("28", "안내문", "Riverside Book Fair에 관한 다음 안내문의 내용과 일치하는 것은?\n" + choices("line of the notice"));
    add("29", "어법", "다음 글의 밑줄 친 부분 중, 어법상 틀린 것은?\n" + passage(4, 6) + " ①[which] ②[is] ③[being] ④[to do] ⑤[them].");
    add("30", "어휘", "다음 글의 밑줄 친 부분 중, 문맥상 낱말의 쓰임이 적절하지 않은 것은?\n" + passage(5, 7) +
                         " ①[rises] ②[falls] ③[easy] ④[removes] ⑤[ready].");
    for (int n = 31; n <= 34; ++n)
        add(QString::number(n), "빈칸추론", "다음 빈칸에 들어갈 말로 가장 적절한 것은?\n" + passage(n, 4 + n % 3) + " So ________.\n" + choices());
    add("35", "무관한 문장", "다음 글에서 전체 흐름과 관계 없는 문장은?\n" + passage(6, 2) + " ① " + kSentences[0] + " ② " + kSentences[1] +
                              " ③ " + kSentences[2] + " ④ " + kSentences[3] + " ⑤ " + kSentences[4]);
    for (int n = 36; n <= 37; ++n)
        add(QString::number(n), "순서", "주어진 글 다음에 이어질 글의 순서로 가장 적절한 것을 고르시오.\n" + passage(n, 2) + "\n(A) " +
                                          passage(1, 2) + "\n(B) " + passage(3, 2) + "\n(C) " + passage(5, 2) +
                                          "\n① (A) - (C) - (B)\n② (B) - (A) - (C)\n③ (B) - (C) - (A)\n④ (C) - (A) - (B)\n⑤ (C) - (B) - (A)");
    for (int n = 38; n <= 39; ++n)
        add(QString::number(n), "삽입", "글의 흐름으로 보아, 주어진 문장이 들어가기에 가장 적절한 곳을 고르시오.\n[[" + kSentences[n % 8] +
                                          "]]\n" + kSentences[1] + " ( ① ) " + kSentences[2] + " ( ② ) " + kSentences[3] +
                                          " ( ③ ) " + kSentences[4] + " ( ④ ) " + kSentences[5] + " ( ⑤ )");
    rows.push_back(row("24-03-고1-40 // 요약_Normal",
                       "다음 글의 내용을 한 문장으로 요약하고자 한다. 빈칸 (A), (B)에 들어갈 말로 가장 적절한 것은?\n" + passage(0, 5) +
                           "\n↓\nGreat results are (A)__________ by small habits that are (B)__________ every day.\n"
                           "(A) - (B)\n① built - repeated\n② ruined - ignored\n③ built - forgotten\n④ hidden - repeated\n"
                           "⑤ replaced - avoided",
                       "①", "[해설] 해설", passage(0, 5)));
    rows.push_back(row("24-03-고1-41~42 // 장문독해1_Normal",
                       "다음 글을 읽고, 물음에 답하시오.\n" + passage(0, 10) + "\n문제1) 윗글의 제목으로 가장 적절한 것은?\n" + choices("title") +
                           "\n문제2) 밑줄 친 (a)~(e) 중에서 문맥상 낱말의 쓰임이 적절하지 않은 것은?\n① (a) ② (b) ③ (c) ④ (d) ⑤ (e)",
                       "②⑤", "[해설] 문제1) 제목 문제2) 낱말"));
    rows.push_back(row("24-03-고1-43~45 // 장문독해2_Normal",
                       "다음 글을 읽고, 물음에 답하시오.\n(A)\n" + passage(1, 4) + "\n(B)\n" + passage(3, 4) + "\n(C)\n" + passage(5, 4) +
                           "\n(D)\n" + passage(7, 4) +
                           "\n문제1) 주어진 글 (A)에 이어질 내용을 순서에 맞게 배열한 것으로 가장 적절한 것은?\n① (B)-(D)-(C)\n② (C)-(B)-(D)\n"
                           "문제2) 밑줄 친 (a)~(e) 중에서 가리키는 대상이 나머지 넷과 다른 것은?\n① (a) ② (b) ③ (c) ④ (d) ⑤ (e)\n"
                           "문제3) 윗글에 관한 내용으로 적절하지 않은 것은?\n" + choices("statement"),
                       "②③④", "[해설] 문제1) 순서 문제2) 대상 문제3) 내용"));
    return rows;
}

Rows mock_rows() {
    return {
        row("1 // 어휘3단계_Hard",
            "Streets ①<absorb> heat during the day and rarely ②<warm up> at night. Trees offer a simple way to ③<mitigate> "
            "the effect. Their leaves ④<shade> the ground, and streets lined with trees are up to four degrees ⑤<warmer> "
            "on summer afternoons.\n밑줄 친 부분 중 문맥상 적절하지 않은 것을 모두 고르시오.",
            "②⑤", "② warm up → cool down\n⑤ warmer → cooler"),
        row("2 // 영작1_Normal",
            "다음의 밑줄 친 우리말을 [보기]의 단어를 활용하여 영작하시오. (9단어)\n" + passage(0, 2) +
                " <위대한 성취는 한순간의 영감에서 나온다>.\n[보기] achievement, single, inspiration",
            "great achievements come from a single moment of inspiration"),
        row("3 // 영작2_Hard",
            "[보기]에 주어진 단어를 활용하여 밑줄 친 부분을 8단어로 영작하시오. (어형변화 가능)\n" + passage(2, 3) +
                " [[습관은 최악의 날에도 살아남아야 한다]].\n[보기] habit / survive / worst / day",
            "a habit has to survive even the worst days"),
        row("4 // 빈칸추론_Normal", passage(3, 5) + " So [small habits] matter.\nWhich of the following best fits the blank?\n" + choices()),
        row("5 // 무관한문장_Normal", passage(4, 2) + " ① " + kSentences[0] + " ② " + kSentences[1] + " ③ " + kSentences[2] +
                                         "\n윗글에서 전체 흐름과 관계 없는 문장은?\n① ② ③", "③"),
    };
}

// The irrelevant-sentence rows of a type sheet, as the server hands them out: the question
// line first, then the numbered passage, in one justified paragraph.
Rows irrelevant_rows() {
    return {row("1", "다음 글에서 전체 흐름과 관계 없는 문장은?\n" + passage(0, 2) + " ① " + kSentences[2] + " ② " + kSentences[3] +
                         " ③ " + kSentences[4] + " ④ " + kSentences[5] + " ⑤ " + kSentences[6], "④"),
            row("2", "다음 글에서 전체 흐름과 관계 없는 문장은?\n" + passage(3, 3) + " ① " + kSentences[1] + " ② " + kSentences[5] +
                         " ③ " + kSentences[7] + " ④ " + kSentences[0] + " ⑤ " + kSentences[2], "②")};
}

// An explanation as long as the question bank's: the reasoning, a translation, the words, the
// rates; `lines` sets how long its translation runs.
QString bank_explanation(int n, int lines) {
    QStringList translation;
    for (int i = 0; i < lines; ++i)
        translation << QStringLiteral("많은 사람들은 위대한 성취가 한순간의 영감에서 나온다고 믿지만, 실제로 그것들 대부분은 "
                                      "매일 반복되는 작은 습관에서 자라난다. (%1-%2)")
                           .arg(n)
                           .arg(i + 1);
    return QStringLiteral("[해설] 작은 습관이 반복되어 큰 성과를 만든다는 내용이므로 %1번 선택지가 알맞다.\n[해석] ").arg(n % 5 + 1) +
           translation.join(' ') + QStringLiteral("\n[어휘] achievement 성취 / inspiration 영감 / habit 습관\n[정답률] 0.8%1")
                                      .arg(n % 10);
}

// A long reading item of four parts, with footnotes under two of them.
QStringList long_reading_row(const QString& id, int from) {
    return row(id + " // 장문독해2_Normal",
               "다음 글을 읽고, 물음에 답하시오.\n(A)\n" + passage(from, 3) + "\n(B)\n" + passage(from + 1, 4) +
                   "\n* habit: 습관\n(C)\n" + passage(from + 2, 3) + "\n(D)\n" + passage(from + 3, 4) +
                   "\n* marathon: 마라톤\n"
                   "문제1) 주어진 글 (A)에 이어질 내용을 순서에 맞게 배열한 것으로 가장 적절한 것은?\n① (B)-(D)-(C)\n"
                   "② (C)-(B)-(D)\n③ (C)-(D)-(B)\n④ (D)-(B)-(C)\n⑤ (D)-(C)-(B)\n"
                   "문제2) 밑줄 친 (a)~(e) 중에서 가리키는 대상이 나머지 넷과 다른 것은?\n① (a) ② (b) ③ (c) ④ (d) ⑤ (e)\n"
                   "문제3) 윗글에 관한 내용으로 적절하지 않은 것은?\n" + choices("public event"),
               "②③④", "[해설] 문제1) 순서 문제2) 대상 문제3) 내용\n[해석] 해석", "");
}

// A mock test of `count` short questions in turn of 빈칸추론, 순서 and 주제.
Rows many_mock_rows(int count) {
    Rows rows;
    for (int n = 1; n <= count; ++n) {
        const QString id = QString::number(100 + n);
        switch (n % 3) {
        case 1:
            rows.push_back(row(id + " // 빈칸추론_Normal",
                               passage(n, 1 + n % 3) + " So [small habits] matter.\nWhich of the following best fits the blank?\n" +
                                   choices(),
                               "②", bank_explanation(n, 1)));
            break;
        case 2:
            rows.push_back(row(id + " // 순서_Normal",
                               passage(n, 1) + "\n(A) " + passage(n + 1, 1 + n % 2) + "\n(B) " + passage(n + 3, 1) + "\n(C) " +
                                   passage(n + 5, 1) +
                                   "\n① (A)-(C)-(B)\n② (B)-(A)-(C)\n③ (B)-(C)-(A)\n④ (C)-(A)-(B)\n⑤ (C)-(B)-(A)",
                               "⑤", bank_explanation(n, 1)));
            break;
        default:
            rows.push_back(row(id + " // 주제_Normal", "What is the most suitable topic of the passage?\n" + choices("topic"), "①",
                               bank_explanation(n, 1), passage(n, 2 + n % 3)));
        }
    }
    return rows;
}

// What a column break strands on the question pages: a question's title, a long item's label,
// a section title or a passage number as the last line of a column, its box in the next; a
// long passage's part label ("(C)") at a column's foot, its part in the next; a question's
// choices cut in two (a choice line at the head of a column that follows one at the foot of
// the column before); a footnote ("*") at the head of a column, away from the line it
// explains. (The answer chapter's tables are checked by rows_split_across_pages.)
QStringList stranded_lines(const std::vector<Page>& pages, int columns) {
    static const QRegularExpression title(QStringLiteral("^(\\d+\\. |\\[\\d+~\\d+\\] |\\d+$)"));
    static const QRegularExpression part_label(QStringLiteral("^\\([A-D]\\)$"));
    static const QRegularExpression choice(QStringLiteral("^[①-⑳] "));
    static const QRegularExpression later_choice(QStringLiteral("^[②-⑳] "));
    QStringList out;
    const Line* foot_before = nullptr;  // the last line of the column before
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const auto& lines = pages[i].lines;
        if (std::any_of(lines.begin(), lines.end(), [](const Line& l) { return l.text == "정답 및 해설"; })) break;
        for (int c = 0; c < columns; ++c) {
            const std::vector<Line> column = column_lines(pages[i], columns, c);
            if (column.empty()) continue;
            const QString where = QStringLiteral("page %1 column %2: ").arg(i + 1).arg(c + 1);
            const Line& head = column.front();
            const Line& foot = column.back();
            if (foot_before && later_choice.match(head.text).hasMatch() && choice.match(foot_before->text).hasMatch())
                out << where + "choices cut after \"" + foot_before->text + "\": " + head.text;
            if (foot_before && head.text.startsWith(QLatin1Char('*'))) out << where + "footnote at the head: " + head.text;
            const bool last_column = i + 1 == pages.size() && c + 1 == columns;
            if (!last_column && (title.match(foot.text).hasMatch() || part_label.match(foot.text).hasMatch()))
                out << where + "alone at the foot: " + foot.text;
            foot_before = &foot;
        }
    }
    return out;
}

// Answer-chapter pages whose first line lies inside a table row begun on the page before: its
// topmost lines hold nothing at the left edge, where a row's number and every heading stand.
QStringList rows_split_across_pages(const std::vector<Page>& pages) {
    QStringList out;
    bool answers = false;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const auto& lines = pages[i].lines;
        const auto has = [&lines](const QString& text) {
            return std::any_of(lines.begin(), lines.end(), [&text](const Line& l) { return l.text == text; });
        };
        if (has("빠른 정답 찾기")) break;
        if (!answers) {
            answers = has("정답 및 해설");
            continue;
        }
        if (lines.empty()) continue;
        double top = lines.front().y, left = lines.front().x;
        for (const Line& l : lines) {
            top = std::min(top, l.y);
            left = std::min(left, l.x);
        }
        bool row_starts = false;
        QStringList first;
        for (const Line& l : lines) {
            if (l.y > top + 2) continue;
            first << l.text;
            row_starts = row_starts || l.x < left + 30;
        }
        if (!row_starts) out << QStringLiteral("page %1 begins inside a row: %2").arg(i + 1).arg(first.join(" | "));
    }
    return out;
}

class BookletPages : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server_ = new sorvik::dev::DevServer;
        ASSERT_NE(server_->start(), 0);
    }
    static void TearDownTestSuite() {
        server_->stop();
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        SORVIK_NEED_LIBREOFFICE();
        h.settings.base_url = QString::fromStdString(server_->base_url());
    }

    // Exports, renders and keeps the pages as build/screens/<name>-<n>.png; returns the PDF.
    QString render(const QString& name) {
        const QString out_dir = h.path("pdf");
        QDir().mkpath(out_dir);
        const auto conversion = sorvik::test::convert_with_libreoffice(h.output_path(), out_dir);
        EXPECT_TRUE(conversion.ok) << conversion.error.toStdString();
        QString why;
        EXPECT_TRUE(sorvik::test::keep_pages_as_pictures(conversion.output_path, name, 60, &why)) << why.toStdString();
        return conversion.output_path;
    }

    // Exports the set alone in two columns; returns its rendered pages.
    std::vector<Page> set_in_two_columns(const QString& sheet, const Rows& rows, const QString& name) {
        make_workbook(h.workbook_path(), {{"대기열", {{"1", passage(0, 3)}}}, {sheet, rows}});
        h.settings.two_column = true;
        EXPECT_TRUE(h.run({{sheet, true}}, {sheet})) << h.all_messages().join("\n").toStdString();
        return page_lines(render(name));
    }

    static inline sorvik::dev::DevServer* server_ = nullptr;
    ConverterHarness h;
};

TEST_F(BookletPages, MockTestInTwoColumns) {
    make_workbook(h.workbook_path(), {{"대기열", {{"1", passage(0, 3)}, {"2", passage(3, 3)}}},
                                      {"무관한문장_Normal", irrelevant_rows()},
                                      {kMock, mock_rows()}});
    h.box = "1\n2";
    h.settings.two_column = true;
    ASSERT_TRUE(h.run({{"무관한문장_Normal", true}, {kMock, true}}, {"무관한문장", kMock})) << h.all_messages().join("\n").toStdString();
    const QString pdf = render("booklet_mock_two_columns");
    QString error;
    const QString text = sorvik::test::pdf_text(pdf, &error);
    ASSERT_FALSE(text.isEmpty()) << error.toStdString();

    // The title asks for every wrong word (it wraps in the column); the stored sentence is gone.
    const QString flat = QString(text).replace('\n', ' ');
    EXPECT_TRUE(flat.contains("1. 다음 글의 밑줄 친 부분 중, 문맥상 낱말의 쓰임이 적절하지 않은 것을 모두 고르시오."));
    EXPECT_FALSE(flat.contains("밑줄 친 부분 중 문맥상 적절하지 않은 것을 모두 고르시오."));
    // Each answer line on one line of its column.
    EXPECT_EQ(text.count(QRegularExpression(QStringLiteral("→ _{48}\\n"))), 2) << text.toStdString();
    // The question line keeps its word spacing: poppler reads it as written, not letter by letter.
    EXPECT_EQ(text.count("다음 글에서 전체 흐름과 관계 없는 문장은?"), 2 + 1) << text.toStdString();
    EXPECT_EQ(stranded_lines(page_lines(pdf), 2), QStringList());
}

TEST_F(BookletPages, PastExamSetInOneColumn) {
    make_workbook(h.workbook_path(), {{"대기열", {{"1", passage(0, 3)}}}, {kPast, past_exam_rows()}});
    ASSERT_TRUE(h.run({{kPast, true}}, {kPast})) << h.all_messages().join("\n").toStdString();
    const QString pdf = render("booklet_past_exam");
    QString error;
    const QString text = sorvik::test::pdf_text(pdf, &error);
    ASSERT_FALSE(text.isEmpty()) << error.toStdString();

    EXPECT_TRUE(text.contains("[24~25] 다음 글을 읽고, 물음에 답하시오.")) << text.toStdString();
    EXPECT_TRUE(text.contains("[26~28] 다음 글을 읽고, 물음에 답하시오."));
    EXPECT_TRUE(h.all_messages().last().startsWith("추출하지 않은 지문: 없음")) << h.all_messages().last().toStdString();
    const std::vector<Page> pages = page_lines(pdf);
    EXPECT_GE(pages.size(), 6u) << "enough pages for titles to fall anywhere";
    EXPECT_EQ(stranded_lines(pages, 1), QStringList());
    EXPECT_EQ(rows_split_across_pages(pages), QStringList());
}

// The past-exam set of one exam in two columns, with long explanations in its key and more long
// reading items: no title, part label, cut choice list or footnote stranded by a column break,
// and no row of the key split by a page break.
TEST_F(BookletPages, PastExamSetInTwoColumns) {
    Rows rows = past_exam_rows();
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i][4] = bank_explanation(static_cast<int>(i), 2 + static_cast<int>(i) % 4);
    for (int k = 0; k < 4; ++k) rows.push_back(long_reading_row(QStringLiteral("24-%1-고1-43~45").arg(6 + k, 2, 10, QLatin1Char('0')), k));
    const std::vector<Page> pages = set_in_two_columns(kPast, rows, "booklet_past_exam_two_columns");
    EXPECT_GE(pages.size(), 8u);
    EXPECT_EQ(stranded_lines(pages, 2), QStringList());
    EXPECT_EQ(rows_split_across_pages(pages), QStringList());
}

// A mock test of many questions in two columns, 순서 among them: the five choices of a question
// stand in one column, never its last choice alone at the head of the next.
TEST_F(BookletPages, MockTestOfManyQuestionsInTwoColumns) {
    const std::vector<Page> pages = set_in_two_columns(kMock, many_mock_rows(30), "booklet_mock_many_two_columns");
    EXPECT_GE(pages.size(), 6u);
    EXPECT_EQ(stranded_lines(pages, 2), QStringList());
}

// A one-column 빈칸추론 section of eight passages with long explanations: its answer section runs
// over a page foot, and no row spills its last lines onto the next page.
TEST_F(BookletPages, AnswerSectionEndingNearAPageFoot) {
    Rows rows;
    QStringList waiting, numbers;
    for (int n = 1; n <= 8; ++n) {
        const QString id = QStringLiteral("24-03-고1-%1").arg(30 + n);
        waiting << id;
        rows.push_back(row(id, passage(n, 4) + " So [small habits] matter.\nWhich of the following best fits the blank?\n" + choices(),
                           "②", bank_explanation(n, 6 + n % 5), passage(n, 4)));
    }
    Rows queue;
    for (const QString& id : waiting) queue.push_back({id, passage(0, 2)});
    make_workbook(h.workbook_path(), {{"대기열", queue}, {"빈칸추론_Normal", rows}});
    h.box = waiting.join('\n');
    ASSERT_TRUE(h.run({{"빈칸추론_Normal", true}}, {"빈칸추론"})) << h.all_messages().join("\n").toStdString();
    const QString pdf = render("booklet_answers_one_column");
    const std::vector<Page> pages = page_lines(pdf);
    int answer_pages = 0;
    bool in_answers = false;
    for (const Page& p : pages) {
        for (const Line& l : p.lines) {
            if (l.text == "정답 및 해설") in_answers = true;
            if (l.text == "빠른 정답 찾기") in_answers = false;
        }
        answer_pages += in_answers ? 1 : 0;
    }
    EXPECT_GE(answer_pages, 3) << "the title page and a key over more than one page";
    EXPECT_EQ(rows_split_across_pages(pages), QStringList());
}

}  // namespace
