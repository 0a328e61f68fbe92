#include "export/section_writer.h"

#include "export/answer_tables.h"
#include "export/formatting_primitives.h"
#include "export/shaping_text.h"
#include "shared/logging.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace sorvik::booklet {

namespace {

// A cut at the first marker: the part before it and the part from it on, both trimmed.
struct Split {
    bool found = false;
    QString before;
    QString from;
};

Split split_at(const QString& text, const QString& marker) {
    const qsizetype at = text.indexOf(marker);
    if (at < 0) return {false, text.trimmed(), QString()};
    return {true, text.left(at).trimmed(), text.mid(at).trimmed()};
}

// Every line a paragraph with brace italics; the choices among them flush left and together.
std::vector<docx::Paragraph> question_lines(docx::Document& doc, const QString& text) {
    const QStringList lines = shaping::split_line_ends(text);
    std::vector<docx::Paragraph> paragraphs;
    paragraphs.reserve(static_cast<std::size_t>(lines.size()));
    for (const QString& line : lines) paragraphs.push_back(add_paragraph_with_formatting(doc, line, STYLE_NORMAL_MODIFIED));
    lay_out_choices(paragraphs, lines);
    return paragraphs;
}

docx::Paragraph plain_paragraph(docx::Document& doc, const QString& text = QString()) {
    return doc.add_paragraph(text, STYLE_NORMAL_MODIFIED);
}

QString cell_text(const xlsx::Row& row, int column) { return row.text(column + 1); }

const QString kNoConnective = QStringLiteral("연결어 없음");
const QString kTooFewSentences = QStringLiteral("문제 미출제 (문장 수 부족)");

// ---- the two layouts with several parts

void summary_layout(docx::Document& doc, const ShapedQuestion& q) {
    docx::Paragraph instruction = plain_paragraph(
        doc, QStringLiteral("다음 글의 내용을 한 문장으로 요약하고자 한다. 빈칸 (A), (B)에 들어갈 말로 가장 적절한 것은?"));
    instruction.set_alignment(docx::Alignment::Left);
    instruction.set_keep_with_next(true);
    write_summary_boxes(doc, q.passage, q.question_part);
}

void composition_layout(ExcelToWordConverter& conv, docx::Document& doc, const ShapedQuestion& q,
                        const QRegularExpression& instruction_pattern) {
    const CompositionParts parts = split_composition(q.question_part, instruction_pattern);
    docx::Paragraph p = plain_paragraph(doc);
    p.set_keep_with_next(true);
    테이블없는본문_영작단어수에볼드밑줄더하기(p, parts.instruction);
    write_composition_body(doc, parts, composition_answer_line(conv.row_needs_two_column));
}

}  // namespace

void write_summary_boxes(docx::Document& doc, const QString& passage, QString question_part) {
    question_part.remove(QStringLiteral("윗글의 내용을 한 문장으로 요약하고자 한다. 빈칸 (A), (B)에 들어갈 말로 가장 적절한 것은?\n"));
    add_passage_box(doc, passage);
    // The passage, the arrow and the summary sentence read as one: the arrow keeps with the
    // sentence's box as the passage's box keeps with the arrow.
    docx::Paragraph arrow = plain_paragraph(doc, QStringLiteral("⇩"));
    arrow.set_alignment(docx::Alignment::Center);
    arrow.set_keep_with_next(true);

    const Split split = split_at(question_part, QStringLiteral("(A) -"));
    const QStringList sentence = shaping::split_line_ends(split.before);
    keep_box_on_page(doc, apply_remove_brackets_to_paragraph(create_bordered_paragraph(doc), sentence), sentence);
    if (!split.found) return;
    QString choices = split.from;
    choices.replace(QStringLiteral("(A) - (B)"), QStringLiteral("          (A)\t\t       (B)"));
    choices.replace(QStringLiteral(" -"), QStringLiteral("\t...\t"));
    // The choice table - its (A) (B) head and the choices - stands in one column.
    const QStringList lines = shaping::split_line_ends(choices);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        docx::Paragraph p = plain_paragraph(doc, lines[i]);
        p.add_tab_stop(docx::Length::inches(1.1));
        if (i + 1 < lines.size()) p.set_keep_with_next(true);
    }
}

CompositionParts split_composition(const QString& question_part, const QRegularExpression& instruction_pattern) {
    const QRegularExpressionMatch m = instruction_pattern.match(question_part);
    CompositionParts parts;
    parts.instruction = m.hasMatch() ? m.captured(0) : QString();
    QString rest = question_part;
    if (!parts.instruction.isEmpty()) rest.remove(parts.instruction);
    rest = rest.trimmed();

    const QString example_mark = QStringLiteral("[보기]");
    parts.passage_part = rest;
    const qsizetype at = rest.indexOf(example_mark);
    if (at >= 0) {
        parts.passage_part = rest.left(at).trimmed();
        parts.example_part = QStringLiteral("[보기] ") + rest.mid(at + example_mark.size()).trimmed();
    }
    return parts;
}

QString composition_answer_line(bool two_column) {
    return QStringLiteral("→ ") + QString(two_column ? 48 : 92, QLatin1Char('_'));
}

void write_composition_body(docx::Document& doc, const CompositionParts& parts, const QString& answer_line) {
    add_passage_box(doc, parts.passage_part);
    const std::vector<docx::Paragraph> lines = question_lines(doc, parts.example_part + QStringLiteral("\n\n") + answer_line);
    // The answer line never opens a page alone: the blank line before it and the last line
    // with text (the example, else the box, which keeps with what follows) keep with it.
    for (auto it = lines.rbegin() + 1; it < lines.rend(); ++it) {
        docx::Paragraph p = *it;
        p.set_keep_with_next(true);
        if (!p.is_blank()) break;
    }
}

QStringList passage_number_list(ExcelToWordConverter& conv, const QString& box_text) {
    QStringList ids;
    QSet<QString> seen;
    for (const QString& line : box_text.split(QLatin1Char('\n'))) {
        const QString id = line.trimmed();
        if (id.isEmpty()) continue;
        if (seen.contains(id)) {
            conv.logger().info(
                QStringLiteral("●[오류] 지문번호 중복: %1\n첫 번째 지문만 추출됩니다.").arg(id));
            continue;
        }
        seen.insert(id);
        ids << id;
    }
    return ids;
}

QString section_title(const ExcelToWordConverter& conv, const QString& sheet_name, int section_number,
                      SectionKind kind) {
    QString name = sheet_name;
    if (kind == SectionKind::TypeSheet && conv.settings().tagremoval_flag)
        name = sheet_name.section(QLatin1Char('_'), 0, 0).trimmed();
    return QStringLiteral("%1. %2").arg(section_number).arg(name);
}

QString section_shaping_key(const QString& sheet_name, SectionKind kind) {
    if (kind == SectionKind::SameFormSet) return QStringLiteral("동형문제_편집");
    return shaping_key_for_sheet(sheet_name);
}

namespace {

// The passage numbers of the box that the sheet has no row for, in one line: a whole course's
// numbers against a sheet made for a few of them would otherwise fill the log line by line.
// One number reads as ever: "[에러★] '빈칸추론_Normal' 유형에 '3' 지문이 없음. (…)"; several are
// listed in the box's order with their count, the first ten by name and "외 n개" for the rest
// (the first ones show a mistyped number; a sheet lacking most of a course fills no screens).
void log_missing_passages(ExcelToWordConverter& conv, const QString& sheet_name, const QStringList& ids) {
    if (ids.isEmpty()) return;
    constexpr qsizetype kListed = 10;
    QStringList quoted;
    for (const QString& id : ids.first(std::min(ids.size(), kListed))) quoted << QStringLiteral("'%1'").arg(id);
    QString listed = quoted.join(QStringLiteral(", "));
    if (ids.size() > kListed) listed += QStringLiteral(" 외 %1개").arg(ids.size() - kListed);
    const QString count = ids.size() > 1 ? QStringLiteral(" (%1개)").arg(ids.size()) : QString();
    conv.logger().error(QStringLiteral("[에러★] '%1' 유형에 %2 지문이 없음%3. (추출할 유형과 지문번호를 다시 확인해보세요)")
                            .arg(sheet_name, listed, count));
}

}  // namespace

SectionPlan plan_sheet_section(ExcelToWordConverter& conv, const xlsx::SheetContent& sheet,
                               const QString& sheet_name, SectionKind kind, bool two_column) {
    SectionPlan plan;
    plan.sheet_name = sheet_name;
    plan.kind = kind;
    plan.two_column = two_column;

    const QStringList ids = passage_number_list(conv, conv.passage_number_text());

    // Every row with a passage number, by that number trimmed; the last row of a number wins.
    // The rows are found here and their texts taken only for the numbers asked for.
    QHash<QString, const xlsx::Row*> rows;
    rows.reserve(static_cast<qsizetype>(sheet.rows.count()));
    for (const auto& [number, row] : sheet.rows) {
        const QString a = cell_text(row, 0);
        if (!a.isEmpty()) rows.insert(a.trimmed(), &row);
    }

    const QString key = section_shaping_key(sheet_name, kind);
    QStringList missing;
    for (const QString& id : ids) {
        const auto found = rows.constFind(id);
        if (found == rows.cend()) {
            missing << id;
            conv.leave_out(sheet_name, id, LeftOutReason::NotInSheet);
            continue;
        }
        const xlsx::Row& cells = **found;
        ShapingInput row{id, cell_text(cells, 1), cell_text(cells, 2), cell_text(cells, 3), cell_text(cells, 4)};
        if (row.result.isEmpty() || row.result == kNoConnective || row.result == kTooFewSentences) {
            conv.logger().info(QStringLiteral("%1 - %2: 문제가 없거나 조건에 맞지 않아 추출하지 않습니다.")
                                   .arg(sheet_name, id));
            conv.leave_out(sheet_name, id, LeftOutReason::NoQuestion, row.result);
            continue;
        }
        if (row.result.startsWith(QStringLiteral("Error"))) {
            conv.logger().info(
                QStringLiteral("%1 - %2: 문제 에러로 추출하지 않습니다. 재출제하세요.").arg(sheet_name, id));
            conv.leave_out(sheet_name, id, LeftOutReason::QuestionError);
            continue;
        }
        // Two-column synonym quizzes start the choices from ③ on a line of their own.
        if (kind == SectionKind::TypeSheet && sheet_name.contains(QStringLiteral("동반의어문제")) && two_column)
            row.result.replace(QStringLiteral("③"), QStringLiteral("\n③"));

        const ShapingEntry* entry = FUNCTION_MAP.find(key);
        if (!entry) {
            conv.logger().error(QStringLiteral("Function %1 not found in FUNCTION_MAP.").arg(key));
            conv.leave_out(sheet_name, id, LeftOutReason::NoLayout);
            continue;
        }
        PlannedPassage planned{row, key, entry->writes_document, std::nullopt};
        if (!entry->writes_document) {
            ShapingOutcome shaped = conv.process_question_part(nullptr, key, row, two_column);
            if (shaped.status == ShapingOutcome::Status::Skipped ||
                shaped.status == ShapingOutcome::Status::NotFound) {
                conv.leave_out(sheet_name, id, LeftOutReason::NotShaped);  // the shaping function logged why
                continue;
            }
            planned.shaped = std::move(shaped);
        }
        plan.passages.push_back(std::move(planned));
    }
    log_missing_passages(conv, sheet_name, missing);
    return plan;
}

void write_passage_layout(ExcelToWordConverter& conv, docx::Document& doc, const QString& key,
                          const QString& sheet_name, SectionKind kind, ShapedQuestion& q) {
    if (kind == SectionKind::SameFormSet) {
        add_passage_box(doc, q.passage);
        question_lines(doc, q.question_part);
        return;
    }
    const QString single_space = QStringLiteral(" ");
    if (key.contains(QStringLiteral("동반의어_편집"))) {
        insert_data_into_table(doc, parse_data(q.question_part));
        q.answer_part = q.explanation_part = single_space;
    } else if (key.contains(QStringLiteral("영영정의_편집"))) {
        insert_data_into_table_영영정의(doc, parse_data(q.question_part));
        q.answer_part = q.explanation_part = single_space;
    } else if (shaping::contains_any(key, {u"커스텀", u"요약문"})) {
        question_lines(doc, q.question_part);
        q.answer_part = q.explanation_part = single_space;
    } else if (shaping::contains_any(key, {u"어휘1단계", u"어휘2단계", u"어법1단계"})) {
        add_passage_box(doc, q.question_part);
    } else if (shaping::contains_any(key, {u"어휘3단계", u"어법2단계"})) {
        add_passage_box(doc, q.passage);
        add_formatted_text(plain_paragraph(doc), q.question_part,
                           {QStringLiteral("없는"), QStringLiteral("않는"), QStringLiteral("않은"),
                            QStringLiteral("틀린"), QStringLiteral("2개"), QStringLiteral("3개"),
                            QStringLiteral("모두")});
    } else if (shaping::contains_any(key, {u"밑줄의미", u"함축의미"})) {
        const Split split = split_at(q.question_part, QStringLiteral("①"));
        docx::Paragraph line = plain_paragraph(doc);
        line.set_keep_with_next(true);
        if (key.contains(QStringLiteral("밑줄의미")))
            add_formatted_text(line, split.before, {QStringLiteral("않은")});
        else
            테이블없는본문_괄호에볼드밑줄더하기(line, split.before);
        add_passage_box(doc, q.passage);
        if (split.found) question_lines(doc, split.from);
    } else if (key.contains(QStringLiteral("무관한문장"))) {
        const qsizetype at = q.question_part.indexOf(QStringLiteral("윗글에서"));
        QString passage_part = at < 0 ? QString() : q.question_part.left(at).trimmed();
        const QString line = at < 0 ? q.question_part.trimmed() : q.question_part.mid(at).trimmed();
        if (!sheet_name.contains(QStringLiteral("Normal")))
            passage_part.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
        add_passage_box(doc, passage_part);
        add_formatted_text(plain_paragraph(doc), line, {QStringLiteral("없는")});
    } else if (key.contains(QStringLiteral("빈칸추론")) ||
               shaping::contains_any(key, {u"내용일치", u"내용일치(한)", u"추론", u"순서", u"삽입", u"주제", u"제목", u"요지",
                                           u"어휘종합", u"내용종합"})) {
        add_passage_box(doc, q.passage);
        question_lines(doc, q.question_part);
    } else if (key.contains(QStringLiteral("요약_편집"))) {
        summary_layout(doc, q);
    } else if (key.contains(QStringLiteral("영영정의문제"))) {
        add_passage_box(doc, q.passage);
        question_lines(doc, q.question_part);
    } else if (key.contains(QStringLiteral("영작1"))) {
        composition_layout(conv, doc, q, shaping::composition1_instruction());
    } else if (key.contains(QStringLiteral("영작2"))) {
        composition_layout(conv, doc, q, shaping::composition2_instruction());
    } else if (key.contains(QStringLiteral("동형문제"))) {
        add_passage_box(doc, q.passage);
        question_lines(doc, q.question_part);
    }
    // Any other key (빈칸암기, 연결어, 동반의어문제1/2): the shaping function wrote the question.
}

void write_sheet_section(ExcelToWordConverter& conv, docx::Document& doc, const SectionPlan& plan,
                         int section_number, SectionsDict& sections_dict) {
    const QString title = section_title(conv, plan.sheet_name, section_number, plan.kind);
    // The title, the passage number and the lines between them and the box stay with the
    // box's first lines, so none of them stands alone at the foot of a page or column.
    doc.add_paragraph(title, STYLE_HEADING_1).set_keep_with_next(true);

    for (const PlannedPassage& passage : plan.passages) {
        docx::Paragraph number = doc.add_paragraph(passage.row.title, STYLE_HEADING_NUM);
        number.set_keep_with_next(true);
        ShapingOutcome shaped = passage.shaped ? *passage.shaped
                                               : conv.process_question_part(&doc, passage.key, passage.row);
        if (shaped.status == ShapingOutcome::Status::Skipped ||
            shaped.status == ShapingOutcome::Status::NotFound) {
            // Only functions that do not write refuse rows, and those were shaped in the plan;
            // should one refuse here all the same, leave no passage number without its question.
            number.remove();
            conv.leave_out(plan.sheet_name, passage.row.title, LeftOutReason::NotShaped);
            continue;
        }
        ShapedQuestion q = std::move(shaped.question);
        write_passage_layout(conv, doc, passage.key, plan.sheet_name, plan.kind, q);
        plain_paragraph(doc);

        const bool exempt = plan.kind == SectionKind::TypeSheet && plan.sheet_name.contains(QStringLiteral("영작"));
        if (q.answer_part.isEmpty() && !exempt) {
            conv.show_error_and_log(
                QStringLiteral("오류: '%1' 유형의 '%2' 지문에서 문제 오류가 발견되었습니다.\n(정답이 비어 있음)")
                    .arg(plan.sheet_name, passage.row.title));
            throw ExportStopped();
        }
        sections_dict.add(title, AnswerRecord{passage.row.title, q.answer_part,
                                              key_explanation(plan.sheet_name, q.answer_part, q.explanation_part)});
    }
}

}  // namespace sorvik::booklet
