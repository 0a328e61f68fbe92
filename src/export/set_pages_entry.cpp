#include "export/set_pages_entry.h"

#include "export/document_styles.h"
#include "export/exam_picture.h"
#include "export/formatting_primitives.h"
#include "export/section_writer.h"
#include "export/shaping_text.h"
#include "shared/logging.h"

#include <QRegularExpression>
#include <algorithm>
#include <memory>

namespace sorvik::booklet {

namespace {

QString cell_text(const xlsx::Row& row, int column) { return row.text(column + 1); }

bool is_footnote(const QString& line) { return line.startsWith(QLatin1Char('*')); }

// A footnote line ("*") to the right, kept with the line it explains: the paragraph before it
// keeps with it.
docx::Paragraph footnote_line(docx::Document& doc, const QString& line) {
    if (docx::Paragraph before = doc.last_paragraph()) before.set_keep_with_next(true);
    return doc.add_paragraph(line, STYLE_NORMAL_RIGHT);
}

// Every line a paragraph with brace italics; the choices among them flush left and together.
void italic_lines(docx::Document& doc, const QString& text) {
    const QStringList lines = shaping::split_line_ends(text);
    std::vector<docx::Paragraph> paragraphs;
    for (const QString& line : lines) paragraphs.push_back(add_paragraph_with_formatting(doc, line, STYLE_NORMAL_MODIFIED));
    lay_out_choices(paragraphs, lines);
}

// Every line a plain paragraph, footnote lines ("*") to the right with the line before them;
// the choices among them flush left and together.
void plain_lines(docx::Document& doc, const QString& text) {
    const QStringList lines = shaping::split_line_ends(text);
    std::vector<docx::Paragraph> paragraphs;
    for (const QString& line : lines)
        paragraphs.push_back(is_footnote(line) ? footnote_line(doc, line) : doc.add_paragraph(line, STYLE_NORMAL_MODIFIED));
    lay_out_choices(paragraphs, lines);
}

const QStringList& title_words() {
    static const QStringList words = {QStringLiteral("없는"), QStringLiteral("않는"), QStringLiteral("않은"),
                                      QStringLiteral("틀린"), QStringLiteral("2개"),  QStringLiteral("3개")};
    return words;
}

const QStringList& sub_question_words() {
    static const QStringList words = {QStringLiteral("없는"), QStringLiteral("않는"), QStringLiteral("않은"),
                                      QStringLiteral("다른"), QStringLiteral("틀린"), QStringLiteral("2개"),
                                      QStringLiteral("3개")};
    return words;
}

const QRegularExpression& sub_question_marker() {
    static const QRegularExpression marker(QStringLiteral("문제\\d+\\)"));
    return marker;
}

const QString kTooFewSentences = QStringLiteral("문제 미출제 (문장 수 부족)");

// A long item's explanation with every part given to a sub-question: a `label` right after a
// sub-question's marker ("문제1) [해설] …") is that question's own; the text before the first
// marker and every other `label` get the marker of the last question (`count`), so what no
// marker claims explains the last one and nothing is lost.
QString marked_explanation(const QString& explanation, int count, const QString& label) {
    static const QRegularExpression marker_before(QStringLiteral("문제\\d+\\)\\s*$"));
    const QString last_marker = QStringLiteral("문제%1) ").arg(count);
    QString out = last_marker;
    qsizetype from = 0;
    for (qsizetype at = explanation.indexOf(label); at >= 0; at = explanation.indexOf(label, at + label.size())) {
        out += explanation.mid(from, at - from);
        from = at;
        if (!marker_before.match(out).hasMatch()) out += last_marker;
    }
    return out + explanation.mid(from);
}

// A row of the set as the pages read it.
struct SetRow {
    QString key;  // column A, trimmed
    ShapingInput cells;
};

// Every row with a column A, by column A trimmed; a later row with the same column A replaces
// the earlier one's data at the earlier one's place.
std::vector<SetRow> gather_rows(const xlsx::SheetContent& sheet) {
    std::vector<SetRow> rows;
    std::map<QString, std::size_t> place;
    for (const auto& [number, row] : sheet.rows) {
        const QString a = cell_text(row, 0);
        if (a.isEmpty()) continue;
        SetRow r{a.trimmed(), ShapingInput{QString(), cell_text(row, 1), cell_text(row, 2), cell_text(row, 3),
                                           cell_text(row, 4)}};
        const auto [it, fresh] = place.emplace(r.key, rows.size());
        if (fresh)
            rows.push_back(std::move(r));
        else
            rows[it->second] = std::move(r);
    }
    return rows;
}

// One set being written.
class SetPages {
public:
    SetPages(ExcelToWordConverter& conv, docx::Document& doc, SetKind kind, QString sheet, QString title,
             SectionsDict& dict)
        : conv_(conv), doc_(doc), kind_(kind), sheet_(std::move(sheet)), title_(std::move(title)), dict_(dict) {}

    void write(const std::vector<SetRow>& rows) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (write_row(rows[i])) continue;
            // An empty answer ends the set: this row and the later ones are not in the booklet.
            conv_.leave_out(sheet_, rows[i].key, LeftOutReason::EmptyAnswer);
            for (std::size_t k = i + 1; k < rows.size(); ++k) conv_.leave_out(sheet_, rows[k].key, LeftOutReason::SetEnded);
            return;
        }
    }

private:
    bool mock() const { return kind_ == SetKind::MockTest; }

    // False when the row's empty answer ends the set.
    bool write_row(const SetRow& row) {
        const QString& passageid = row.key;
        const QStringList pieces = passageid.split(QStringLiteral(" // "));
        if (pieces.size() < 2) {
            conv_.logger().error(QStringLiteral("Invalid passage_id format: %1").arg(passageid));
            conv_.leave_out(sheet_, passageid, LeftOutReason::InvalidId);
            return true;
        }
        const QString id = pieces[0].trimmed();
        const QString type = pieces[1].trimmed();
        const QString& c = row.cells.result;
        if (c.isEmpty() || c == kTooFewSentences) {
            pass_over(passageid, LeftOutReason::NoQuestion, c);
            return true;
        }
        if (c.startsWith(QStringLiteral("Error"))) {
            pass_over(passageid, LeftOutReason::QuestionError);
            return true;
        }
        ShapingInput input = row.cells;
        input.title = QStringLiteral("%1.").arg(q_);
        const ShapingOutcome outcome = conv_.process_question_part(&doc_, set_shaping_key(type, kind_), input);
        if (outcome.status == ShapingOutcome::Status::NotFound || outcome.status == ShapingOutcome::Status::Skipped) {
            conv_.leave_out(sheet_, passageid, outcome.status == ShapingOutcome::Status::NotFound ? LeftOutReason::NoLayout
                                                                                                 : LeftOutReason::NotShaped);  // logged by the shaping call
            return true;
        }
        ShapedQuestion q = outcome.question;
        if (mock()) return write_mock(row, id, type, q);
        return write_past(row, id, type, q);
    }

    // ---- common pieces

    // A row that does not meet the conditions of a question: logged and left out.
    void pass_over(const QString& passageid, LeftOutReason reason, const QString& detail = {}) {
        conv_.logger().info(QStringLiteral("%1: 문제 조건에 맞지 않아 추출하지 않습니다.").arg(passageid));
        conv_.leave_out(sheet_, passageid, reason, detail);
    }

    QString title_line_text(const ShapedQuestion& q) const {
        return QStringLiteral("%1. %2").arg(q_).arg(q.question_line).trimmed();
    }

    // The question's first line; it stays with the first lines of what follows it (the
    // passage box, the chart), never alone at the foot of a page or column.
    void title_line(const QString& type, const ShapedQuestion& q) {
        const QString text = title_line_text(q);
        docx::Paragraph p = doc_.add_paragraph(QString(), STYLE_NORMAL_LEFT);
        p.set_keep_with_next(true);
        if (type.contains(QStringLiteral("함축의미")))
            테이블없는본문_괄호에볼드밑줄더하기(p, text);
        else if (mock() && type.contains(QStringLiteral("영작2")))
            테이블없는본문_영작단어수에볼드밑줄더하기(p, text);
        else
            add_formatted_text(p, text, title_words());
    }

    // The blank line after a question, the empty-answer test and the answer record.
    bool close_question(const QString& id, const QString& type, const ShapedQuestion& q) {
        doc_.add_paragraph(QString(), STYLE_NORMAL_MODIFIED);
        const bool exempt = mock() && type.contains(QStringLiteral("영작"));
        if (q.answer_part.isEmpty() && !exempt) {
            conv_.show_error_and_log(QStringLiteral("오류: '%1' 유형의 '%2' 지문에서 문제 오류가 발견되었습니다.\n"
                                                    "(오류내용: '정답'칸이 비어 있음)\n해당 문제를 삭제하거나 재출제하세요.")
                                         .arg(sheet_, title_line_text(q)));
            return false;
        }
        const QString record_title = mock() ? QStringLiteral("%1. %2").arg(q_).arg(id) : QString::number(q_);
        dict_.add(title_, AnswerRecord{record_title, q.answer_part, key_explanation(type, q.answer_part, q.explanation_part)});
        ++q_;
        return true;
    }

    // ---- mock-test layouts

    bool write_mock(const SetRow&, const QString& id, const QString& type, ShapedQuestion& q) {
        title_line(type, q);
        if (type.contains(QStringLiteral("영작1"))) {
            composition(q, shaping::composition1_instruction());
        } else if (type.contains(QStringLiteral("영작2"))) {
            composition(q, shaping::composition2_instruction());
        } else if (type.contains(QStringLiteral("요약"))) {
            write_summary_boxes(doc_, q.passage, q.question_part);
        } else {
            QString passage = q.passage;
            if (type.contains(QStringLiteral("무관한문장_Hard"))) passage.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
            add_passage_box(doc_, passage);
            if (!q.question_part.trimmed().isEmpty()) italic_lines(doc_, q.question_part);
        }
        return close_question(id, type, q);
    }

    void composition(const ShapedQuestion& q, const QRegularExpression& instruction) {
        // The title line already says the instruction.
        // The answer line is as wide as the set's column holds.
        write_composition_body(doc_, split_composition(q.question_part, instruction),
                               QStringLiteral(" ") + composition_answer_line(conv_.row_needs_two_column));
    }

    // ---- past-exam layouts

    bool write_past(const SetRow& row, const QString& id, const QString& type, ShapedQuestion& q) {
        q.explanation_part += QStringLiteral("\n[출처] ") + exam_source_text(id);
        const bool long_reading = type.contains(QStringLiteral("장문독해1")) || type.contains(QStringLiteral("장문독해2"));
        if (long_reading && split_multi_questions(row.cells.result).empty()) {
            // Without its sub-questions the item has nothing to ask and nothing to answer: it
            // is left out whole, passage and label included, and uses no number, so the
            // booklet and the completion line agree.
            pass_over(row.key, LeftOutReason::NoQuestion, QStringLiteral("소문항(문제1) 등)이 없음"));
            return true;
        }
        // What follows the label belongs to the last question: in 장문독해1 an explanation
        // without markers, in 장문독해2 the translation.
        if (type.contains(QStringLiteral("장문독해1"))) {
            long_item(row, q, 2, QStringLiteral("[해설]"));
            return true;
        }
        if (type.contains(QStringLiteral("장문독해2"))) {
            long_item(row, q, 3, QStringLiteral("[해석]"));
            return true;
        }
        title_line(type, q);
        if (type.contains(QStringLiteral("요약"))) {
            write_summary_boxes(doc_, q.passage, q.question_part);
        } else if (type.contains(QStringLiteral("무관한문장")) || type.contains(QStringLiteral("무관한 문장"))) {
            plain_lines(doc_, q.question_part);
        } else if (type.contains(QStringLiteral("도표")) || type.contains(QStringLiteral("안내문"))) {
            docx::Paragraph picture = doc_.add_paragraph();
            picture.set_alignment(docx::Alignment::Left);
            pictures().place(picture, id);
            plain_lines(doc_, q.question_part);
        } else {
            add_passage_box(doc_, q.passage);
            plain_lines(doc_, q.question_part);
        }
        return close_question(id, type, q);
    }

    // A long reading passage with `count` questions. Its sub-questions come from column C as
    // stored (it holds at least one); the numbers its label shows are used up even when
    // column C holds fewer, so no number repeats. Each question's explanation is the part of
    // the explanation its marker heads; what no marker heads goes to the last question
    // (marked_explanation).
    void long_item(const SetRow& row, const ShapedQuestion& q, int count, const QString& last_label) {
        docx::Paragraph label = doc_.add_paragraph(QString(), STYLE_NORMAL_MODIFIED);
        label.set_keep_with_next(true);
        docx::RunFormat bold;
        bold.bold = true;
        label.add_run(QStringLiteral("[%1~%2] %3").arg(q_).arg(q_ + count - 1).arg(q.question_line), bold);

        if (count == 2) {
            add_passage_box(doc_, q.passage);
        } else {
            static const QRegularExpression part_label(QStringLiteral("\\([ABCD]\\)"));
            for (const QString& line : shaping::split_line_ends(q.passage)) {
                if (line.contains(part_label)) {
                    // A part's label stands with the part, never alone at a column's foot.
                    docx::Paragraph p = add_paragraph_with_formatting(doc_, line, STYLE_NORMAL_MODIFIED);
                    p.set_alignment(docx::Alignment::Center);
                    p.set_keep_with_next(true);
                } else if (is_footnote(line)) {
                    footnote_line(doc_, line);
                } else {
                    // A part keeps with its own label, not with the next part's: the parts of a
                    // page-long reading flow on from column to column.
                    add_passage_box(doc_, line, false);
                }
            }
            // The passage's end keeps with the first question under it.
            if (docx::Paragraph end = doc_.last_paragraph()) end.set_keep_with_next(true);
        }

        const auto pairs = split_multi_questions(row.cells.result);
        const QStringList answers = split_answers(q.answer_part);
        const auto explanations = split_explanations(marked_explanation(q.explanation_part, count, last_label));
        for (std::size_t k = 0; k < pairs.size(); ++k) {
            const auto& [marker, text] = pairs[k];
            const int s = q_ + static_cast<int>(k);
            const qsizetype feed = text.indexOf(QLatin1Char('\n'));
            const QString first = (feed < 0 ? text : text.left(feed)).trimmed();
            docx::Paragraph title = doc_.add_paragraph(QString(), STYLE_NORMAL_LEFT);
            title.set_keep_with_next(true);
            add_formatted_text(title, QStringLiteral("%1. %2").arg(s).arg(first), sub_question_words());
            if (feed >= 0) {
                const QStringList lines = shaping::split_line_ends(text.mid(feed + 1));
                std::vector<docx::Paragraph> paragraphs;
                for (QString line : lines) {
                    line.replace(QStringLiteral("① (a) ② (b) ③ (c) ④ (d) ⑤ (e)"),
                                 QStringLiteral("① (a)\t② (b)\t③ (c)\t④ (d)\t⑤ (e)"));
                    paragraphs.push_back(doc_.add_paragraph(line, STYLE_NORMAL_MODIFIED));
                }
                lay_out_choices(paragraphs, lines);
            }
            if (k + 1 < pairs.size()) doc_.add_paragraph();

            const auto found = explanations.find(marker);
            const QString explanation = found == explanations.end() ? QString() : QString(found->second).remove(marker).trimmed();
            dict_.add(title_, AnswerRecord{QString::number(s),
                                           k < static_cast<std::size_t>(answers.size()) ? answers[static_cast<qsizetype>(k)]
                                                                                        : QStringLiteral("N/A"),
                                           explanation});
        }
        q_ += std::max(count, static_cast<int>(pairs.size()));
        doc_.add_paragraph(QString(), STYLE_NORMAL_MODIFIED);
    }

    ExamPictureFetcher& pictures() {
        if (!pictures_) pictures_ = std::make_unique<ExamPictureFetcher>(conv_.settings().base_url, conv_.logger());
        return *pictures_;
    }

    ExcelToWordConverter& conv_;
    docx::Document& doc_;
    SetKind kind_;
    QString sheet_;
    QString title_;
    SectionsDict& dict_;
    int q_ = 1;
    std::unique_ptr<ExamPictureFetcher> pictures_;
};

void write_set(ExcelToWordConverter& conv, SetKind kind, const ExportWorkbook& wb, const QString& row_key,
               docx::Document& doc, int section_number, SectionsDict& sections_dict) {
    const xlsx::SheetContent* sheet = wb.has_sheet(row_key) ? wb.sheet(row_key) : nullptr;
    if (!sheet) {
        conv.logger().error(QStringLiteral("Sheet %1 does not exist in the workbook.").arg(row_key));
        return;
    }
    const QString title = QStringLiteral("%1. %2").arg(section_number).arg(row_key);
    doc.add_paragraph(title, STYLE_HEADING_1).set_keep_with_next(true);
    SetPages(conv, doc, kind, row_key, title, sections_dict).write(gather_rows(*sheet));
}

void write_set_answers(ExcelToWordConverter& conv, docx::Document& doc, const QString& title,
                       const std::vector<AnswerRecord>& records, const ColumnConfiguration& layout) {
    doc.add_paragraph(title + QStringLiteral("_정답"), STYLE_HEADING_ANS);
    docx::Table table = doc.add_table(static_cast<int>(records.size()) + 1, layout.columns);
    for (int c = 0; c < layout.columns; ++c) {
        docx::Cell cell = table.cell(0, c);
        cell.set_text(layout.headers.value(c));
        format_answer_header_cell(conv, cell);
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
        const int r = static_cast<int>(i) + 1;
        const AnswerRecord& record = records[i];
        table.cell(r, 0).set_text(record.title);
        // The answer column is a few characters wide: an answer sentence (영작) would stand
        // there one or two letters a line, so it heads the explanation cell instead.
        static const QRegularExpression space(QStringLiteral("\\s"));
        const bool fits = record.answer.size() <= 3 && !record.answer.contains(space);
        QString explanation = record.explanation;
        if (fits) {
            table.cell(r, 1).set_text(record.answer);
        } else {
            explanation = QStringLiteral("[정답] ") + record.answer +
                          (explanation.isEmpty() ? QString() : QStringLiteral("\n") + explanation);
        }
        if (!explanation.isEmpty()) add_formatted_text_to_cell(table.cell(r, 2), explanation);
        for (int c = 0; c < layout.columns; ++c) format_answer_body_cell(table.cell(r, c));
    }
    set_answer_table_widths(conv, table, layout);
    keep_answer_table_on_pages(table);
}

}  // namespace

// ---- the pieces

QString set_shaping_key(const QString& type, SetKind kind) {
    QString key = type + (kind == SetKind::MockTest ? QStringLiteral("_실모") : QStringLiteral("_기출"));
    key.replace(QStringLiteral("_Normal"), QStringLiteral("_편집"));
    key.replace(QStringLiteral("_Hard"), QStringLiteral("_편집"));
    key.replace(QStringLiteral("내용일치(한)"), QStringLiteral("내용일치한"));
    if (kind == SetKind::PastExam) key.replace(QStringLiteral("무관한 문장"), QStringLiteral("무관한문장"));
    return key;
}

QString exam_source_text(const QString& exam_item_id) {
    const QStringList pieces = exam_item_id.split(QLatin1Char('-'));
    if (pieces.size() < 4) return exam_item_id;  // not an exam item id: named as it stands
    const QString item = pieces.mid(3).join(QLatin1Char('-'));
    QString text = QStringLiteral("%1 %2년 %3월 %4번").arg(pieces[2], pieces[0], pieces[1], item);
    if (text.contains(QStringLiteral("고3")) && text.contains(QStringLiteral("11월"))) {
        // The November exam of the third grade is the national exam of the following year.
        text.remove(QStringLiteral("고3"));
        text.replace(QStringLiteral("11월"), QStringLiteral("수능"));
        static const QRegularExpression year(QStringLiteral("(\\d+)년"));
        const QRegularExpressionMatch m = year.match(text);
        if (m.hasMatch())
            text.replace(m.capturedStart(), m.capturedLength(), QString::number(m.captured(1).toInt() + 1));
        text = text.trimmed();
    }
    return text;
}

std::vector<std::pair<QString, QString>> split_multi_questions(const QString& text) {
    std::vector<std::pair<QString, QString>> pairs;
    QRegularExpressionMatchIterator it = sub_question_marker().globalMatch(text);
    std::vector<QRegularExpressionMatch> marks;
    while (it.hasNext()) marks.push_back(it.next());
    for (std::size_t i = 0; i < marks.size(); ++i) {
        const qsizetype from = marks[i].capturedEnd();
        const qsizetype to = i + 1 < marks.size() ? marks[i + 1].capturedStart() : text.size();
        pairs.emplace_back(marks[i].captured(0).trimmed(), text.mid(from, to - from).trimmed());
    }
    return pairs;
}

QStringList split_answers(const QString& answer) {
    QStringList out;
    for (qsizetype i = 0; i < answer.size(); ++i) {
        const qsizetype n = answer.at(i).isHighSurrogate() && i + 1 < answer.size() ? 2 : 1;
        out << answer.mid(i, n);
        i += n - 1;
    }
    return out;
}

std::map<QString, QString> split_explanations(const QString& explanation) {
    // A label alone ("[해설]" left between two markers) explains nothing.
    static const QRegularExpression bare_label(QStringLiteral("^\\[[^\\[\\]]*\\]$"));
    std::map<QString, QString> out;
    for (auto& [marker, text] : split_multi_questions(explanation)) {
        if (text.isEmpty() || bare_label.match(text).hasMatch()) continue;
        QString& kept = out[marker];
        kept += (kept.isEmpty() ? QString() : QStringLiteral("\n")) + text;
    }
    return out;
}

// ---- the entries

bool set_pages_would_write(ExcelToWordConverter&, SetKind, const ExportWorkbook& wb, const QString& row_key) {
    return wb.has_sheet(row_key) && wb.sheet(row_key) != nullptr;
}

void handle_mock_test_문제지(ExcelToWordConverter& conv, const ExportWorkbook& wb, const QString& row_key,
                            docx::Document& doc, int section_number, SectionsDict& sections_dict) {
    write_set(conv, SetKind::MockTest, wb, row_key, doc, section_number, sections_dict);
}

void handle_past_test_문제지(ExcelToWordConverter& conv, const ExportWorkbook& wb, const QString& row_key,
                            docx::Document& doc, int section_number, SectionsDict& sections_dict) {
    write_set(conv, SetKind::PastExam, wb, row_key, doc, section_number, sections_dict);
}

void handle_mock_test_section_해설지(ExcelToWordConverter& conv, docx::Document& doc, const QString& title,
                                    const std::vector<AnswerRecord>& title_answer_explanations,
                                    const ColumnConfigurations& column_configurations) {
    write_set_answers(conv, doc, title, title_answer_explanations,
                      column_configurations.at(QStringLiteral("실전모의고사")));
}

void handle_past_test_section_해설지(ExcelToWordConverter& conv, docx::Document& doc, const QString& title,
                                    const std::vector<AnswerRecord>& title_answer_explanations,
                                    const ColumnConfigurations& column_configurations) {
    write_set_answers(conv, doc, title, title_answer_explanations,
                      column_configurations.at(QStringLiteral("기출문제세트")));
}

}  // namespace sorvik::booklet
