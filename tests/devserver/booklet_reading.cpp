/*
 * Reads a written .docx back through a python-docx script and checks that the result is a usable
 * booklet. The body becomes a flat list of blocks, which read_booklet cuts by paragraph style into
 * question sections and answer sections. The checks take that Booklet as const and return one line
 * of text per fault, so a single run shows all they find. Questions and answers meet through the
 * section title, which keys Booklet::answers, and then by position, so both sides must stay in
 * page order. The type names decide which choices a question must show.
 */
#include "booklet_reading.h"

#include "support/python_peer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace sorvik::test::booklet_reading {

namespace {

// The body in order: paragraphs with their style, text, bordered sides and pictures, and the
// tables with their cell texts. python-docx writes line breaks as "\n" and tabs as "\t".
const char* const kOutlineScript = R"(
import json, sys, docx
from docx.oxml.ns import qn
from docx.table import Table
from docx.text.paragraph import Paragraph
d = docx.Document(sys.argv[1])
out = []
for el in d.element.body.iterchildren():
    if el.tag == qn('w:p'):
        p = Paragraph(el, d)
        ppr = el.pPr
        bdr = ppr.find(qn('w:pBdr')) if ppr is not None else None
        sides = [c.tag.split('}')[1] for c in bdr] if bdr is not None else []
        out.append({"k": "p", "s": p.style.name, "t": p.text, "b": sides, "img": bool(el.xpath('.//w:drawing'))})
    elif el.tag == qn('w:tbl'):
        t = Table(el, d)
        out.append({"k": "t", "rows": [[c.text for c in r.cells] for r in t.rows]})
print(json.dumps(out))
)";

// The two chapter titles are compared with the whole trimmed heading, so another wording would be
// read as one more question section if it came before the answers.
const QString kAnswerChapter = QStringLiteral("정답 및 해설");
const QString kQuickChapter = QStringLiteral("빠른 정답 찾기");

// The result is kept as QuestionSection::set and switches the rules: how questions are cut, where
// their types come from and how answer rows are titled.
bool is_set_title(const QString& title) {
    return title.contains(QStringLiteral("실전모의고사")) || title.contains(QStringLiteral("기출문제세트"));
}

// "3. 빈칸추론_Hard" → "빈칸추론_Hard".
QString title_name(const QString& title) {
    static const QRegularExpression number(QStringLiteral("^\\s*\\d+\\.\\s*"));
    // remove() edits in place, so it works on a copy. A title without a leading number comes back
    // unchanged.
    return QString(title).remove(number);
}

// Each numeral is one UTF-16 unit, which is what lets circled_in test the text QChar by QChar.
const QString kCircled = QStringLiteral("①②③④⑤⑥⑦⑧⑨⑩⑪⑫⑬⑭⑮⑯⑰⑱⑲⑳");

// Keeps the order of the text and its repeats: "③, ⑤" gives ③ and ⑤, and a numeral named twice is
// listed twice.
QStringList circled_in(const QString& text) {
    QStringList out;
    for (const QChar c : text)
        if (kCircled.contains(c)) out << QString(c);
    return out;
}

// A line as it is compared with the other lines of its question: without its question number
// or long-item label, "윗글" read as "다음 글" (the same instruction in other words).
QString comparable_line(QString line) {
    // Matches one lead only, at the start of the line: "12. 윗글의 제목은?" and "[41~42] 다음 글의 제목은?"
    // both end up as "다음 글의 제목은?".
    static const QRegularExpression lead(QStringLiteral("^\\s*(\\d+\\.|\\[\\d+~\\d+\\])\\s*"));
    line.remove(lead);
    line.replace(QStringLiteral("윗글"), QStringLiteral("다음 글"));
    return line.simplified();
}

// The sentences of a text stripped of the marks a layout adds (numerals, brackets, pairs), in
// lower case: a passage printed twice shows up here even where its markers differ.
QStringList comparable_sentences(const QString& text) {
    // Markers stand inside sentences, so they go before the split. The double spaces they leave
    // behind are collapsed by simplified() below.
    static const QRegularExpression marks(QStringLiteral("[①-⑳ⓐ-ⓔ\\[\\]<>{}❮❯■□]|\\(\\s*\\)|\\([a-e]\\)|\\(\\d+\\)"));
    // The lookbehind keeps the end mark with its sentence, and the required white space keeps a
    // number such as "3.5" whole.
    static const QRegularExpression end(QStringLiteral("(?<=[.?!])\\s+"));
    // Line breaks become spaces first, so a sentence broken over two lines in one copy and printed
    // on one line in the other still compares equal.
    QString plain = comparable_line(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    plain.remove(marks);
    QStringList out;
    for (const QString& s : plain.split(end)) {
        const QString t = s.simplified().toLower();
        // Shorter sentences are left out, so a brief phrase may recur in a question without being
        // reported.
        if (t.size() >= 40) out << t;
    }
    return out;
}

// The Korean endings count only at the end of the line, while the English phrases count anywhere
// in it. question_faults uses the number of such lines as the number of instructions.
bool instruction_like(const QString& line) {
    // The endings of the exams' Korean instructions ("…것은?", "…문장은?", "…고르시오.") and the
    // English question lines of the generated types.
    static const QRegularExpression re(
        QStringLiteral("[은는]\\?\\s*$|시오\\.|Which of the following|What is the most"));
    return re.match(line).hasMatch();
}

// Types whose one question holds several items, each with a stem of its own.
bool several_items(const QString& type) {
    for (const char* t : {"어휘종합", "내용종합", "연결어", "동반의어문제", "영영정의문제", "커스텀", "요약문", "장문독해"})
        if (type.contains(QString::fromUtf8(t))) return true;
    return false;
}

// The types whose sections get no answer table.
bool unanswered(const QString& title) {
    // Two of the names include "_Normal", so the "_Hard" sheets of those types still need an
    // answer section, whereas the other two match with either suffix.
    for (const char* t : {"동반의어_Normal", "영영정의_Normal", "요약문", "커스텀"})
        if (title.contains(QString::fromUtf8(t))) return true;
    return false;
}

QString where(const QuestionSection& s, const Question& q) {
    return s.title + QStringLiteral(" / ") + q.numbers.join(QLatin1Char(','));
}

// The type of each question of a section: the sheet's own for a type sheet.
QStringList types_of(const QuestionSection& s, const std::map<QString, QStringList>& set_types) {
    // A type sheet repeats its own name once per question, so its count agrees by construction. A
    // set is looked up without its number: "1. 실전모의고사 1회" is found under "실전모의고사 1회". A set
    // missing from the map gives an empty list, which question_faults reports as a wrong count if
    // the set has questions.
    if (!s.set) return QStringList(static_cast<int>(s.questions.size()), title_name(s.title));
    const auto it = set_types.find(title_name(s.title));
    return it == set_types.end() ? QStringList() : it->second;
}

}  // namespace

std::vector<Block> read_body(const QString& docx_path) {
    const PeerResult r = run_python(QString::fromUtf8(kOutlineScript), {docx_path});
    // EXPECT_EQ records the failure but does not stop the function. Output that is no JSON array
    // then parses to an empty one, and the caller gets an empty body.
    EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
    std::vector<Block> out;
    for (const QJsonValue& v : QJsonDocument::fromJson(r.out).array()) {
        const QJsonObject o = v.toObject();
        Block b;
        // The script emits only "t" and "p" records. Other children of the body, such as the
        // section properties, are skipped there.
        if (o[QStringLiteral("k")].toString() == QStringLiteral("t")) {
            b.table = true;
            for (const QJsonValue& row : o[QStringLiteral("rows")].toArray()) b.rows.push_back(json_texts(row));
        } else {
            b.style = o[QStringLiteral("s")].toString();
            b.text = o[QStringLiteral("t")].toString();
            // The names are the child elements of the paragraph's border element, such as "top" or
            // "left". empty_boxes relies on "top" to see where a box begins.
            b.borders = json_texts(o[QStringLiteral("b")]);
            b.picture = o[QStringLiteral("img")].toBool();
        }
        out.push_back(std::move(b));
    }
    return out;
}

QStringList Question::lines() const {
    QStringList out;
    // One paragraph can give several lines, since its line breaks are split here. This lets
    // question_faults compare the lines of a box one by one.
    for (const Block& b : blocks)
        if (!b.table) out << b.text.split(QLatin1Char('\n'));
    return out;
}

QString Question::text() const {
    QStringList out = lines();
    // Table rows follow after all the paragraph lines, wherever the table stood, so the result
    // serves for searching and not for the order on the page. Paragraph blocks have no rows and
    // add nothing here.
    for (const Block& b : blocks)
        for (const QStringList& row : b.rows) out << row.join(QLatin1Char('\t'));
    return out.join(QLatin1Char('\n'));
}

Booklet read_booklet(const QString& docx_path) {
    Booklet b;
    b.body = read_body(docx_path);
    static const QRegularExpression long_label(QStringLiteral("^\\[(\\d+)~(\\d+)\\]"));
    static const QRegularExpression numbered(QStringLiteral("^(\\d+)\\.\\s?(.*)$"));
    // Only "Heading 1" paragraphs change the part. Blocks of the cover and of the quick answers
    // are kept in Booklet::body alone.
    enum class Part { Cover, Questions, Answers, Quick } part = Part::Cover;
    // Points into Booklet::answers. Inserting into a std::map does not move its entries, so the
    // pointer stays valid as sections are added; another container might break that.
    AnswerSection* answer = nullptr;
    for (const Block& block : b.body) {
        if (!block.table && block.style == QStringLiteral("Heading 1")) {
            const QString text = block.text.trimmed();
            if (text == kAnswerChapter) {
                part = Part::Answers;
                b.has_answer_chapter = true;
            } else if (text == kQuickChapter) {
                part = Part::Quick;
                b.has_quick_answers = true;
            } else if (part != Part::Answers && part != Part::Quick) {
                // Once the answers or quick answers have begun, any other "Heading 1" leaves the
                // part as it is and opens no question section.
                part = Part::Questions;
                b.sections.push_back(QuestionSection{text, is_set_title(text), {}, {}});
            }
            continue;
        }
        if (part == Part::Questions) {
            // The Questions part is entered only together with a push to b.sections, so back() has
            // an element here.
            QuestionSection& s = b.sections.back();
            s.blocks.push_back(block);
            std::vector<Question>& qs = s.questions;
            // On a type sheet the heading itself is the question's number. It is not stored among
            // the blocks, so text() does not contain it, whereas a set's first line is stored with
            // its number.
            if (!s.set && block.style == QStringLiteral("Heading_num")) {
                qs.push_back(Question{{block.text.trimmed()}, QString(), {}});
                continue;
            }
            if (s.set && !block.table) {
                if (const auto m = long_label.match(block.text); m.hasMatch()) {
                    Question q;
                    // Both ends are included: "[41~43]" gives 41, 42 and 43, and answer_key_faults
                    // later expects a row for each of them.
                    for (int n = m.captured(1).toInt(); n <= m.captured(2).toInt(); ++n) q.numbers << QString::number(n);
                    q.title_line = block.text.trimmed();
                    q.blocks.push_back(block);
                    qs.push_back(std::move(q));
                    continue;
                }
                // The style is part of the test, so a numbered line in another style stays in the
                // current question instead of opening a new one.
                if (const auto m = numbered.match(block.text); m.hasMatch() && block.style == QStringLiteral("Normal_left")) {
                    // A numbered line inside a long item belongs to it when its number is in the
                    // item's range: after "[41~42]", the lines "41." and "42." are sub-questions,
                    // while "43." starts a question of its own.
                    const bool sub = !qs.empty() && qs.back().numbers.size() > 1 && qs.back().numbers.contains(m.captured(1));
                    if (!sub) {
                        qs.push_back(Question{{m.captured(1)}, m.captured(2).trimmed(), {}});
                    }
                }
            }
            // Reached by the line that has just opened a numbered question as well as by the lines
            // after it. Blocks before the first question stay only in the section's own list.
            if (!qs.empty()) qs.back().blocks.push_back(block);
            continue;
        }
        if (part == Part::Answers) {
            if (!block.table && block.style == QStringLiteral("Heading_ans")) {
                QString title = block.text.trimmed();
                // Cuts the last three characters, so "3. 빈칸추론_Hard_정답" gives the key "3.
                // 빈칸추론_Hard". The heading must end this way for the key to equal the question
                // section's title.
                title.chop(QStringLiteral("_정답").size());
                answer = &b.answers[title];
                answer->title = title;
                continue;
            }
            if (!answer) continue;
            // Only the first table of a section is read: after it columns is set, and later tables
            // are passed over.
            if (block.table && answer->columns == 0 && answer->rows.empty()) {
                // Four columns are taken as two number and answer pairs side by side, which is
                // recorded as a table of two columns.
                const bool grid = !block.rows.empty() && block.rows.front().size() == 4;
                answer->columns = grid ? 2 : block.rows.empty() ? 0 : static_cast<int>(block.rows.front().size());
                if (grid) {
                    // Both halves, the left one first: the records in their order.
                    for (int half = 0; half < 2; ++half)
                        for (std::size_t r = 1; r < block.rows.size(); ++r) {
                            const QStringList& row = block.rows[r];
                            // The right half may be shorter and end in blank cells. Five records
                            // in three rows, (1, 4), (2, 5) and (3, blank), are read as 1, 2, 3,
                            // 4, 5.
                            if (!row.value(half * 2).isEmpty()) answer->rows.push_back({row.value(half * 2), row.value(half * 2 + 1)});
                        }
                } else {
                    answer->rows.assign(block.rows.begin() + 1, block.rows.end());
                }
            } else if (!block.table && block.style == QStringLiteral("Heading_num") && answer->columns == 0) {
                answer->rows.push_back({block.text.trimmed()});  // a memorisation answer: its passage number
            }
        }
    }
    return b;
}

// The names are matched by substring and the first match wins, so the order of the tests matters.
// "동반의어문제" must be tested before "동반의어", which it contains: the first asks for four choices, the
// second for none. A type that matches nothing, such as "빈칸추론_Hard", needs five.
Choices choices_of(const QString& sheet_type, bool in_set) {
    const auto has = [&sheet_type](const char* t) { return sheet_type.contains(QString::fromUtf8(t)); };
    const bool hard = sheet_type.endsWith(QStringLiteral("_Hard"));
    if (has("어휘1단계") || has("어휘2단계") || has("어법1단계")) return Choices::Pairs;
    // "어휘3단계_Hard" must show ① to ⑩, and "어휘3단계_Normal" only ① to ⑤.
    if (has("어휘3단계") || has("어법2단계")) return hard ? Choices::Many : Choices::Five;
    if (has("내용일치")) return in_set ? Choices::Five : Choices::Statements;
    if (has("순서")) return hard ? Choices::None : Choices::Five;
    if (has("어휘종합") || has("내용종합") || has("연결어") || has("동반의어문제")) return Choices::Four;
    for (const char* none : {"빈칸암기", "영작", "요약문", "커스텀", "동반의어", "영영정의"})
        if (has(none)) return Choices::None;
    return Choices::Five;
}

std::vector<QString> empty_boxes(const Booklet& b) {
    std::vector<QString> faults;
    QString place;
    bool in_box = false;
    QString box_text;
    // Does nothing when no box is open, so it can be called at any block that might end one. White
    // space alone counts as empty.
    auto close_box = [&] {
        if (in_box && box_text.trimmed().isEmpty()) faults.push_back(place + QStringLiteral(": an empty box"));
        in_box = false;
        box_text.clear();
    };
    for (const Block& block : b.body) {
        // Two boxes may follow each other with no plain paragraph between them; the top border is
        // what tells them apart.
        const bool starts_new = block.bordered() && block.borders.contains(QStringLiteral("top"));
        // The box is closed before place changes, so a fault carries the place where the box stood
        // and not the heading that ended it. A table has no borders and ends a box too.
        if (!block.bordered() || starts_new) close_box();
        if (!block.table && (block.style == QStringLiteral("Heading 1") || block.style == QStringLiteral("Heading_ans")))
            place = block.text.trimmed();
        else if (!block.table && (block.style == QStringLiteral("Heading_num") || block.style == QStringLiteral("Normal_left")))
            place = place.section(QStringLiteral(" / "), 0, 0) + QStringLiteral(" / ") + block.text.left(20);
        if (block.bordered()) {
            in_box = true;
            box_text += block.text;
        }
    }
    // A box at the very end of the body has no later block to close it.
    close_box();
    return faults;
}

std::vector<QString> question_faults(const Booklet& b, const std::map<QString, QStringList>& set_types) {
    std::vector<QString> faults;
    for (const QuestionSection& s : b.sections) {
        const QStringList types = types_of(s, set_types);
        // The types are paired with the questions by index below, so a section with a different
        // count is reported once and skipped.
        if (types.size() != static_cast<int>(s.questions.size())) {
            faults.push_back(QStringLiteral("%1: %2 questions for %3 types")
                                 .arg(s.title).arg(s.questions.size()).arg(types.size()));
            continue;
        }
        for (std::size_t i = 0; i < s.questions.size(); ++i) {
            const Question& q = s.questions[i];
            const QString type = types[static_cast<int>(i)];
            const QString at = where(s, q) + QStringLiteral(" (") + type + QStringLiteral(")");
            const QStringList lines = q.lines();

            // No line twice: an instruction or a line of the passage printed again.
            QMap<QString, int> seen;
            int instructions = 0;
            for (const QString& line : lines) {
                const QString c = comparable_line(line);
                // Counts only lines of 12 characters or more, so short labels may recur. Testing
                // for exactly 2 reports a line once, even if it stands there three times.
                if (c.size() >= 12 && ++seen[c] == 2) faults.push_back(at + QStringLiteral(": printed twice: ") + c.left(70));
                if (instruction_like(line)) ++instructions;
            }
            // No sentence twice: the passage once in its box, never again among the question lines.
            QMap<QString, int> sentences;
            // Works on text(), which includes tables and ignores line ends, so it finds a repeated
            // passage that the line check misses because its lines break elsewhere.
            for (const QString& sentence : comparable_sentences(q.text()))
                if (++sentences[sentence] == 2)
                    faults.push_back(at + QStringLiteral(": sentence printed twice: ") + sentence.left(70));

            // The instruction: once for a question of its own; a set's question says it first.
            if (!several_items(type) && (instructions > 1 || (s.set && instructions == 0)))
                faults.push_back(at + QStringLiteral(": %1 instructions").arg(instructions));
            // Concerns a bare "12." with nothing after it. Long items have their label as
            // title_line and several numbers, so they do not come under this test.
            if (s.set && q.numbers.size() == 1 && q.title_line.isEmpty() && !type.contains(QStringLiteral("동형문제")))
                faults.push_back(at + QStringLiteral(": the question line after the number is empty"));

            // The choices of the type.
            const QString text = q.text();
            QStringList need;
            switch (choices_of(type, s.set)) {
                case Choices::None: break;
                // Splitting at an empty separator gives the single characters with an empty string
                // at either end. SkipEmptyParts drops those two, which would otherwise become
                // choices to look for.
                case Choices::Five: need = QStringLiteral("①②③④⑤").split(QString(), Qt::SkipEmptyParts); break;
                case Choices::Four: need = QStringLiteral("①②③④").split(QString(), Qt::SkipEmptyParts); break;
                case Choices::Many: need = QStringLiteral("①②③④⑤⑥⑦⑧⑨⑩").split(QString(), Qt::SkipEmptyParts); break;
                case Choices::Pairs: need = {QStringLiteral("ⓐ"), QStringLiteral("ⓑ")}; break;
                case Choices::Statements:
                    for (int n = 1; n <= 5; ++n) need << QStringLiteral("(%1)").arg(n);
                    break;
            }
            // A mark may stand anywhere in the question, tables included. Each missing one gives
            // its own fault.
            for (const QString& mark : need)
                if (!text.contains(mark)) faults.push_back(at + QStringLiteral(": no choice ") + mark);
            if (text.simplified().size() < 20) faults.push_back(at + QStringLiteral(": almost nothing printed"));
        }
    }
    return faults;
}

std::vector<QString> answer_key_faults(const Booklet& b, const std::map<QString, QStringList>& set_types) {
    std::vector<QString> faults;
    if (!b.has_answer_chapter) faults.push_back(QStringLiteral("no answer chapter"));
    if (!b.has_quick_answers) faults.push_back(QStringLiteral("no quick answers"));
    // Matches one capital letter or a number in parentheses, so "(B)-(C)-(A)" names three labels.
    static const QRegularExpression labels(QStringLiteral("\\(([A-Z]|\\d+)\\)"));
    // "3. ⓑ word", for 어휘2단계 followed by " (=original)".
    static const QRegularExpression pair_line(QStringLiteral("^(\\d+)\\. [ⓐⓑ] (.+?)( \\(=.*\\))?$"));
    for (const QuestionSection& s : b.sections) {
        if (unanswered(s.title) || s.questions.empty()) continue;
        const auto found = b.answers.find(s.title);
        if (found == b.answers.end()) {
            faults.push_back(s.title + QStringLiteral(": no answer section"));
            continue;
        }
        const AnswerSection& a = found->second;
        const QStringList types = types_of(s, set_types);
        const bool mock = s.title.contains(QStringLiteral("실전모의고사"));
        // One record per question number, in the order of the pages.
        std::vector<std::pair<const Question*, QString>> expected;
        // A long item appears once for each of its numbers with the same Question pointer, so the
        // rows for 41 and 42 are both checked against the whole item. The pointers stay valid
        // because the booklet is const here.
        for (const Question& q : s.questions)
            for (const QString& n : q.numbers) expected.emplace_back(&q, n);
        // Rows and questions are paired by position, so one missing row would shift all the later
        // ones. The section gets this one fault instead.
        if (a.rows.size() != expected.size()) {
            faults.push_back(QStringLiteral("%1: %2 answer rows for %3 questions").arg(s.title).arg(a.rows.size()).arg(expected.size()));
            continue;
        }
        for (std::size_t j = 0; j < expected.size(); ++j) {
            const auto& [q, n] = expected[j];
            const QStringList& row = a.rows[j];
            const QString at = s.title + QStringLiteral(" / ") + n;
            // In a set titled "실전모의고사" the first cell carries more than the number, so "12. " at
            // its start is enough. Elsewhere the cell must equal "12".
            const bool title_ok = !s.set ? row.value(0) == n : mock ? row.value(0).startsWith(n + QStringLiteral(". ")) : row.value(0) == n;
            if (!title_ok) faults.push_back(at + QStringLiteral(": the answer row is titled ") + row.value(0));
            if (a.columns == 0) continue;  // memorisation: the answer is the passage itself
            // A set's answer too long for its narrow column heads the explanation instead.
            const QString explanation = row.value(2).trimmed();
            // The five characters of "[정답] " are cut from the first line of the explanation and
            // the rest of that line is the answer. With an empty second cell and no such label the
            // answer stays empty and is reported next.
            const QString answer = s.set && row.value(1).trimmed().isEmpty() && explanation.startsWith(QStringLiteral("[정답] "))
                                       ? explanation.section(QLatin1Char('\n'), 0, 0).mid(5).trimmed()
                                       : row.value(1).trimmed();
            if (answer.isEmpty()) faults.push_back(at + QStringLiteral(": empty answer"));
            // A grid counts as two columns and has no explanation to check.
            if (a.columns >= 3 && row.value(2).trimmed().isEmpty()) faults.push_back(at + QStringLiteral(": empty explanation"));
            // A label such as "[해석]" with nothing after it.
            static const QRegularExpression bare_label(QStringLiteral("\\[[^\\]]+\\]\\s*$"));
            // The first cell is passed over because it holds the question's number or title.
            for (const QString& cell : row.mid(1))
                if (bare_label.match(cell).hasMatch())
                    faults.push_back(at + QStringLiteral(": a label without its text: ") + cell.right(30));
            const QString text = q->text();
            // The answer names what the question shows: its numerals, its labels, its pairs.
            for (const QString& numeral : circled_in(answer))
                if (!text.contains(numeral)) faults.push_back(at + QStringLiteral(": the answer ") + numeral + QStringLiteral(" is no choice"));
            // The label is looked up with its parentheses, so "(A)" is not satisfied by a plain
            // capital A in the passage.
            for (auto it = labels.globalMatch(answer); it.hasNext();) {
                const QString label = it.next().captured(0);
                if (!text.contains(label)) faults.push_back(at + QStringLiteral(": the answer names ") + label + QStringLiteral(", not in the question"));
            }
            // On a type sheet all questions share one type, so the first entry stands for the
            // section. value(0) gives an empty name when the list is empty.
            if (choices_of(types.value(0), s.set) == Choices::Pairs)
                for (const QString& line : answer.split(QLatin1Char('\n'))) {
                    const auto m = pair_line.match(line.trimmed());
                    // Each line of the answer must lead back to a printed pair: "3. ⓑ word" needs
                    // "(3)❮" and "word" in the question. An empty line between the answers matches
                    // no pair and is reported too.
                    if (!m.hasMatch() || !text.contains(QStringLiteral("(%1)❮").arg(m.captured(1))) || !text.contains(m.captured(2)))
                        faults.push_back(at + QStringLiteral(": the answer line '") + line + QStringLiteral("' names no pair"));
                }
        }
    }
    return faults;
}

}  // namespace sorvik::test::booklet_reading
