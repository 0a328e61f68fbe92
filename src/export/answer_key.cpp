/*
 * Writes the answer chapter section by section: sections without answers are skipped, the column
 * layout is switched where the next section needs another, and each title goes to the mock-test,
 * past-exam or ordinary writer. The ordinary writer picks its form from the kind name in the
 * title: shaped answer text, a paired grid, or a table laid out by the column configurations. All
 * writers append to the one document, so sections must arrive in output order, and the caller must
 * hand the document over in one column.
 */
#include "export/answer_key.h"

#include "export/answer_tables.h"
#include "export/formatting_primitives.h"
#include "export/set_pages_entry.h"
#include "export/shaping_text.h"
#include "shared/logging.h"

#include <QRegularExpression>

namespace sorvik::booklet {

namespace {

// The part of a title after its first ". ", cut at its first "_".
QString row_key_of(const QString& section_title) {
    // Cuts after the first ". " wherever it stands, with no check for a number ahead of it: "3.
    // 빈칸암기_Normal" gives "빈칸암기".
    const qsizetype at = section_title.indexOf(QStringLiteral(". "));
    const QString rest = at < 0 ? section_title : section_title.mid(at + 2);
    return rest.section(QLatin1Char('_'), 0, 0);
}

// Keeps the level, unlike row_key_of, so comparing the result with a bare kind name matches only a
// title without a level.
QString base_of(const QString& section_title) {
    const qsizetype at = section_title.indexOf(QStringLiteral(". "));
    return at < 0 ? section_title : section_title.mid(at + 2);
}

void write_grid(ExcelToWordConverter& conv, docx::Document& doc, const std::vector<AnswerRecord>& items) {
    const int n = static_cast<int>(items.size());
    // Rounds up, so the left half takes the extra item. With 5 items k is 3: items 0 to 2 fill
    // rows 1 to 3 on the left, items 3 and 4 rows 1 and 2 on the right.
    const int k = (n + 1) / 2;
    docx::Table table = doc.add_table(k + 1, 4);
    const QStringList headers = {QStringLiteral("번호"), QStringLiteral("정답"), QStringLiteral("번호"),
                                 QStringLiteral("정답")};
    for (int c = 0; c < 4; ++c) {
        docx::Cell cell = table.cell(0, c);
        cell.set_text(headers[c]);
        format_answer_header_cell(conv, cell);
    }
    for (int i = 0; i < n; ++i) {
        const int row = i < k ? i + 1 : i - k + 1;
        const int column = i < k ? 0 : 2;
        table.cell(row, column).set_text(items[static_cast<std::size_t>(i)].title);
        table.cell(row, column + 1).set_text(items[static_cast<std::size_t>(i)].answer);
    }
    // Goes by cells, not items, because an odd count leaves the last right-hand pair empty and it
    // still needs its borders.
    for (int r = 1; r <= k; ++r)
        for (int c = 0; c < 4; ++c) format_answer_body_cell(table.cell(r, c));
    set_table_column_widths(table, {1, 2.5, 1, 2.5});
    keep_answer_table_on_pages(table);
}

void write_layout_table(ExcelToWordConverter& conv, docx::Document& doc, const QString& section_title,
                        const QString& kind, const std::vector<AnswerRecord>& items,
                        const ColumnConfiguration& layout) {
    docx::Table table = doc.add_table(static_cast<int>(items.size()) + 1, layout.columns);
    for (int c = 0; c < layout.columns; ++c) {
        docx::Cell cell = table.cell(0, c);
        // value() gives an empty string past the end of the list, so a layout with fewer headers
        // than columns gets a blank header cell.
        cell.set_text(layout.headers.value(c));
        format_answer_header_cell(conv, cell);
    }
    // The composition kinds have two columns and show the explanation text under the answer
    // header; their answer field is not printed.
    const bool composition = kind.contains(QStringLiteral("영작"));
    const QString cleaned_section_title = title_without_number(section_title);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const AnswerRecord& item = items[i];
        const int row = static_cast<int>(i) + 1;
        table.cell(row, 0).set_text(item.title);
        // White space alone counts as no explanation.
        const bool no_explanation = item.explanation.trimmed().isEmpty();
        if (composition) {
            table.cell(row, 1).set_text(item.explanation);
            if (no_explanation) {
                const QString message =
                    QStringLiteral("%1 - %2: 해설 부분이 비어 있습니다. 해당 문제를 재출제하세요.").arg(kind, item.title);
                conv.logger().error(message);
                conv.report_error(QStringLiteral("Error"), message);
            }
        } else {
            table.cell(row, 1).set_text(item.answer);
            // Two-column layouts such as 순서 and 삽입 have no cell 2 to write, and a missing
            // explanation is not reported for them.
            if (layout.columns >= 3) {
                if (no_explanation) {
                    // Reported once for the item; its cell stays empty and the table goes on.
                    conv.show_error_and_log(
                        QStringLiteral("오류: '%1' 유형의 '%2' 지문에서 문제 오류가 발견되었습니다.\n(오류내용: '해설'칸이 비어 있음)\n"
                                       "해당 문제를 삭제하거나 재출제하세요.\n\n(재출제 방법: 해당 유형, 해당 지문번호의 '문제' 칸을 "
                                       "더블클릭하여 내용을 지운 후 다시 'Make Questions' → '출제 시작'을 클릭하세요.)")
                            .arg(cleaned_section_title, item.title));
                } else {
                    add_formatted_text_to_cell(table.cell(row, 2), item.explanation);
                }
            }
        }
        for (int c = 0; c < layout.columns; ++c) format_answer_body_cell(table.cell(row, c));
    }
    set_answer_table_widths(conv, table, layout);
    keep_answer_table_on_pages(table);
}

}  // namespace

QString title_without_number(const QString& section_title) {
    // Anchored to the start and requiring digits, so a ". " later in the title survives. A title
    // without a number comes back unchanged.
    static const QRegularExpression number(QStringLiteral("^\\s*\\d+\\.\\s*"));
    return QString(section_title).remove(number);
}

QString answer_kind_name(const QString& section_title) {
    // Folding "동형문제 2회" into "동형문제" lets every numbered sheet find the single layout stored under
    // that name.
    static const QRegularExpression numbered_same_form(QStringLiteral("^동형문제 \\d+회$"));
    const QString kind = title_without_number(section_title).section(QLatin1Char('_'), 0, 0);
    if (numbered_same_form.match(kind).hasMatch()) return QStringLiteral("동형문제");
    return kind;
}

bool is_unanswered_section(const QString& section_title) {
    // The underscore matters: "동반의어_Normal" does not occur in "동반의어문제1_Normal", so that quiz keeps
    // its answers.
    if (shaping::contains_any(section_title, {u"동반의어_Normal", u"영영정의_Normal", u"요약문", u"커스텀"})) return true;
    const QString base = base_of(section_title);
    return base == QStringLiteral("동반의어") || base == QStringLiteral("영영정의");
}

void process_sections_dict_해설지(ExcelToWordConverter& conv, docx::Document& doc,
                                  const SectionsDict& sections_dict, const QString& /*last_section_title*/) {
    const ColumnConfigurations column_configurations = get_column_configurations();
    // Mirrors the columns of the document's last section. It starts false because the caller opens
    // the chapter in one column.
    bool two_columns = false;
    for (const SectionsDict::Section& section : sections_dict.sections()) {
        // A section without an answer section changes no columns: switching for it alone would
        // leave a section with nothing in it.
        if (is_unanswered_section(section.title)) continue;

        const bool wants_two = row_key_of(section.title) == QStringLiteral("빈칸암기") && conv.settings().two_column;
        // Breaks only on a change, so neighbours with the same layout share a document section. A
        // two-column layout may still be open after the loop; the caller sets one column again for
        // the quick answers.
        if (wants_two != two_columns) {
            docx::Section s = add_section_break(doc);
            set_section_columns(s, wants_two);
            set_booklet_margins(s);
            two_columns = wants_two;
        }

        // Same-form sets match neither test and take the ordinary path, where their kind name
        // finds a table layout.
        if (section.title.contains(QStringLiteral("실전모의고사")))
            handle_mock_test_section_해설지(conv, doc, section.title, section.records, column_configurations);
        else if (section.title.contains(QStringLiteral("기출문제세트")))
            handle_past_test_section_해설지(conv, doc, section.title, section.records, column_configurations);
        else
            handle_regular_section_해설지(conv, doc, section.title, section.records, column_configurations);
        add_page_break(doc);
    }
}

void handle_regular_section_해설지(ExcelToWordConverter& conv, docx::Document& doc, const QString& section_title,
                                  const std::vector<AnswerRecord>& title_answer_explanations,
                                  const ColumnConfigurations& column_configurations) {
    doc.add_paragraph(section_title + QStringLiteral("_정답"), STYLE_HEADING_ANS);
    const QString kind = answer_kind_name(section_title);

    if (title_without_number(section_title).contains(QStringLiteral("빈칸암기"))) {
        for (const AnswerRecord& item : title_answer_explanations) {
            doc.add_paragraph(item.title, STYLE_HEADING_NUM);
            // The answer fills all three middle fields, so the shaping gets the answer whichever
            // of them it reads.
            conv.process_question_part(&doc, QStringLiteral("빈칸암기_정답_편집"),
                                       ShapingInput{item.title, item.answer, item.answer, item.answer, item.explanation});
        }
        return;
    }
    // These kinds have no entry in the column configurations; without this branch they would end
    // with a bare heading.
    if (shaping::contains_any(kind, {u"어휘1단계", u"어휘2단계", u"어법1단계", u"동반의어문제1", u"동반의어문제2", u"영영정의문제"})) {
        write_grid(conv, doc, title_answer_explanations);
        return;
    }
    // The lookup needs the exact kind name, so "내용일치" and "내용일치(한)" each rely on their own entry.
    const auto layout = column_configurations.find(kind);
    if (layout != column_configurations.end())
        write_layout_table(conv, doc, section_title, kind, title_answer_explanations, layout->second);
    // Any other kind keeps its heading only.
}

}  // namespace sorvik::booklet
