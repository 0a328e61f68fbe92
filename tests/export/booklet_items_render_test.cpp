// An item's parts as LibreOffice breaks them over pages and columns, each case in a section of
// its own after lines of filler, so that across the cases the page or column ends anywhere
// from before the part in question to well inside it: a passage box that fits in a column
// stands whole in one (a section's last box never leaves its last lines alone on the next
// page); a longer box flows with no line of it alone in a column; a box keeps with its stem and
// first choice; a composition's answer line keeps with the line before it. The pages are kept
// as PNG files in build/screens to be looked at.
#include "booklet_support.h"
#include "export/formatting_primitives.h"
#include "export/section_writer.h"
#include "pdf_pages.h"
#include "support/libreoffice.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace sorvik::test::booklet_support;
using sorvik::test::column_lines;
using sorvik::test::Line;
using sorvik::test::Page;

namespace {

// Where a line stands: its page and column, counted from 0.
using Place = std::pair<std::size_t, int>;

QString place_text(const Place& p) { return QStringLiteral("page %1 column %2").arg(p.first + 1).arg(p.second + 1); }

// A passage of `source_lines` lines of `words` words each, every word naming its box ("b3w017"),
// so that every line LibreOffice sets of it tells whose it is.
QString passage_of(int box, int source_lines, int words) {
    QStringList lines;
    for (int l = 0; l < source_lines; ++l) {
        QStringList line;
        for (int w = 0; w < words; ++w) line << QStringLiteral("b%1w%2").arg(box).arg(l * words + w, 3, 10, QLatin1Char('0'));
        lines << line.join(' ');
    }
    return lines.join('\n');
}

// The question below a passage: its stem and five choices, each naming its box.
QString question_of(int box) {
    QStringList lines = {QStringLiteral("윗글의 요지로 가장 적절한 것은? s%1").arg(box)};
    const QStringList circled = {"①", "②", "③", "④", "⑤"};
    for (int i = 0; i < 5; ++i) lines << QStringLiteral("%1 c%2 choice %3").arg(circled[i]).arg(box).arg(i + 1);
    return lines.join('\n');
}

class BookletItems : public ::testing::Test {
protected:
    void SetUp() override {
        SORVIK_NEED_LIBREOFFICE();
        h.settings.layout.size_text = 11;  // the passage size at which teachers met the faults
    }

    // A section for each case after the first, `filler` one-line paragraphs, the passage
    // number, then what `write` puts there.
    template <typename Write>
    void add_case(docx::Document& doc, int n, int filler, Write write) {
        if (n > 0) add_section_break(doc);
        doc.add_paragraph(QStringLiteral("%1. 빈칸추론_Normal").arg(n + 1), STYLE_HEADING_1).set_keep_with_next(true);
        for (int f = 0; f < filler; ++f) doc.add_paragraph(QStringLiteral("f%1n%2 filler").arg(n).arg(f), STYLE_NORMAL_MODIFIED);
        doc.add_paragraph(QString::number(n + 1), STYLE_HEADING_NUM).set_keep_with_next(true);
        write();
        doc.add_paragraph(QString(), STYLE_NORMAL_MODIFIED);
    }

    // A passage box and its question as the section writer lays out a 빈칸추론 row.
    void add_item(ExcelToWordConverter& conv, docx::Document& doc, int box, const QString& passage) {
        sorvik::ShapedQuestion q{QString::number(box), passage, QString(), question_of(box), QStringLiteral("②"), QString()};
        write_passage_layout(conv, doc, QStringLiteral("빈칸추론_편집"), QStringLiteral("빈칸추론_Normal"), SectionKind::TypeSheet, q);
    }

    std::vector<Page> render(docx::Document& doc, const QString& name) {
        return sorvik::test::render_booklet(doc, h.output_path(), h.path("pdf"), name);
    }

    // The places of the lines that match `pattern`, by its first capture, in order of reading.
    static std::map<int, std::vector<Place>> places(const std::vector<Page>& pages, int columns, const QRegularExpression& pattern) {
        std::map<int, std::vector<Place>> out;
        for (std::size_t p = 0; p < pages.size(); ++p)
            for (int c = 0; c < columns; ++c)
                for (const Line& l : column_lines(pages[p], columns, c)) {
                    const QRegularExpressionMatch m = pattern.match(l.text);
                    if (m.hasMatch()) out[m.captured(1).toInt()].push_back({p, c});
                }
        return out;
    }

    ConverterHarness h;
};

// Sixteen sections in two columns, each ending in a box of about a dozen lines after more and
// more filler, so that the box's end sweeps over the foot of the page: every box stands whole
// in one column, and some of them had to move to the next page for it.
TEST_F(BookletItems, APassageBoxThatFitsAColumnStandsWholeInOne) {
    ExcelToWordConverter& conv = h.make();
    docx::Document doc = a4_booklet_document(h.settings.layout, true);
    const int cases = 16;
    for (int n = 0; n < cases; ++n)
        add_case(doc, n, 70 + 2 * n, [&] { add_item(conv, doc, n, passage_of(n, 4, 18)); });
    const std::vector<Page> pages = render(doc, "passage_boxes_whole");

    const auto boxes = places(pages, 2, QRegularExpression(QStringLiteral("\\bb(\\d+)w\\d+")));
    const auto fillers = places(pages, 2, QRegularExpression(QStringLiteral("^f(\\d+)n\\d+")));
    ASSERT_EQ(boxes.size(), static_cast<std::size_t>(cases));
    QStringList split;
    int moved = 0;  // boxes that start in another column than their filler ends in
    for (const auto& [box, at] : boxes) {
        const std::set<Place> columns(at.begin(), at.end());
        if (columns.size() > 1)
            split << QStringLiteral("box %1 from %2 to %3").arg(box).arg(place_text(at.front()), place_text(at.back()));
        if (fillers.count(box) && fillers.at(box).back() != at.front()) ++moved;
    }
    EXPECT_EQ(split, QStringList());
    EXPECT_GE(moved, 3) << "the fixture puts some boxes where a column ends";
}

// Boxes longer than a column, after one line more of filler each time, so that a column ends
// at every line of a box's paragraphs of six lines: each box flows over its columns, no
// paragraph of it leaves one line alone in a column, and its last line stands with the stem and
// the first choice under it.
TEST_F(BookletItems, ALongBoxFlowsAndKeepsWithItsStemAndFirstChoice) {
    ExcelToWordConverter& conv = h.make();
    docx::Document doc = a4_booklet_document(h.settings.layout, true);
    const int cases = 16;
    const int words = 21;  // a line of the passage: five full lines of a column and one word
    for (int n = 0; n < cases; ++n) add_case(doc, n, 10 + n, [&] { add_item(conv, doc, n, passage_of(n, 20, words)); });
    const std::vector<Page> pages = render(doc, "passage_boxes_long");

    const auto boxes = places(pages, 2, QRegularExpression(QStringLiteral("\\bb(\\d+)w\\d+")));
    const auto stems = places(pages, 2, QRegularExpression(QStringLiteral("요지로 가장 적절한 것은\\? s(\\d+)$")));
    const auto first_choices = places(pages, 2, QRegularExpression(QStringLiteral("^① c(\\d+) choice 1$")));
    ASSERT_EQ(boxes.size(), static_cast<std::size_t>(cases));
    // The places of every paragraph's lines, by box and paragraph.
    static const QRegularExpression word(QStringLiteral("\\bb(\\d+)w(\\d+)"));
    std::map<std::pair<int, int>, std::map<Place, int>> paragraphs;
    for (std::size_t p = 0; p < pages.size(); ++p)
        for (int c = 0; c < 2; ++c)
            for (const Line& l : column_lines(pages[p], 2, c)) {
                const QRegularExpressionMatch m = word.match(l.text);
                if (m.hasMatch()) ++paragraphs[{m.captured(1).toInt(), m.captured(2).toInt() / words}][{p, c}];
            }
    QStringList faults;
    for (const auto& [paragraph, lines] : paragraphs)
        for (const auto& [place, count] : lines)
            if (lines.size() > 1 && count < 2)
                faults << QStringLiteral("box %1 paragraph %2: one line alone on %3").arg(paragraph.first).arg(paragraph.second + 1).arg(place_text(place));
    int flowing = 0;
    for (const auto& [box, at] : boxes) {
        if (std::set<Place>(at.begin(), at.end()).size() > 1) ++flowing;
        if (!stems.count(box) || !first_choices.count(box)) {
            faults << QStringLiteral("box %1: its stem or first choice is missing").arg(box);
            continue;
        }
        const Place end = at.back(), stem = stems.at(box).front(), choice = first_choices.at(box).front();
        if (stem != end || choice != end)
            faults << QStringLiteral("box %1 ends on %2, its stem on %3, its first choice on %4")
                          .arg(box)
                          .arg(place_text(end), place_text(stem), place_text(choice));
    }
    EXPECT_EQ(faults, QStringList());
    EXPECT_EQ(flowing, cases) << "every box is longer than a column";
}

// Compositions in one column at the size their answer line is made for, each the last item of
// its section, after more and more filler: the answer line ("→ ____") never opens a page alone,
// it stands with the example line above it.
TEST_F(BookletItems, AnAnswerLineStaysWithTheLineBeforeIt) {
    docx::Document doc = a4_booklet_document(StyleLayout{}, false);
    const int cases = 16;
    for (int n = 0; n < cases; ++n)
        add_case(doc, n, 56 + n, [&] {
            CompositionParts parts{QString(), passage_of(n, 1, 30), QStringLiteral("[보기] e%1 habit, survive, worst").arg(n)};
            write_composition_body(doc, parts, composition_answer_line(false));
        });
    const std::vector<Page> pages = render(doc, "composition_answer_lines");

    static const QRegularExpression example(QStringLiteral("^\\[보기\\] e(\\d+) "));
    const auto fillers = places(pages, 1, QRegularExpression(QStringLiteral("^f(\\d+)n\\d+")));
    QStringList stranded;
    int moved = 0;  // items that went on to the page after their filler's
    int seen = 0;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const std::vector<Line> lines = column_lines(pages[p], 1, 0);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (!lines[i].text.startsWith(QStringLiteral("→ ___"))) continue;
            ++seen;
            const QRegularExpressionMatch before = i ? example.match(lines[i - 1].text) : QRegularExpressionMatch();
            if (!before.hasMatch()) {
                stranded << QStringLiteral("page %1: the answer line after \"%2\"").arg(p + 1).arg(i ? lines[i - 1].text : "the page's head");
                continue;
            }
            const int n = before.captured(1).toInt();
            if (fillers.count(n) && fillers.at(n).back().first != p) ++moved;
        }
    }
    EXPECT_EQ(seen, cases);
    EXPECT_EQ(stranded, QStringList());
    EXPECT_GE(moved, 1) << "the fixture puts some answer lines where a page ends";
}

}  // namespace
