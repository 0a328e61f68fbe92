// The converter's state and what it offers the section and set writers: its settings, the
// answer records (SectionsDict), the left-out items, error reports, the shaping of a question
// part and the cover texts. The run of an export that calls the writers is booklet_run.cpp's.
#include "export/converter.h"

#include "shared/logging.h"
#include "shared/file_failure_texts.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace sorvik::booklet {

using docx::Length;

// ---- sections

void set_booklet_margins(docx::Section section) {
    // The section comes by value yet acts as a handle on the document, so setting its margins here
    // reaches the caller's document.
    section.set_margins(Length::cm(MARGIN_TOP_CM), Length::cm(MARGIN_BOTTOM_CM), Length::cm(MARGIN_LEFT_CM),
                        Length::cm(MARGIN_RIGHT_CM));
}

void set_section_columns(docx::Section section, bool two_columns) {
    // One column switches the separator off as well, so a section that was set in two columns
    // before does not keep its line.
    if (two_columns)
        section.set_columns(2, true);
    else
        section.set_columns(1, false);
}

// ---- answer records

void SectionsDict::add(const QString& title, AnswerRecord record) {
    // Titles are compared exactly and searched in order. Records of "A", "B", "A" give two
    // sections: "A" with two records, then "B" with one.
    for (Section& s : sections_)
        if (s.title == title) {
            s.records.push_back(std::move(record));
            return;
        }
    sections_.push_back(Section{title, {std::move(record)}});
}

// The pointer leads into sections_. Adding a record under a new title may move the sections in
// memory, so use the result before the next add().
const std::vector<AnswerRecord>* SectionsDict::find(const QString& title) const {
    for (const Section& s : sections_)
        if (s.title == title) return &s.records;
    return nullptr;
}

// Searches backwards for a title outside the four kinds. With "빈칸추론_Normal" followed by
// "동반의어_Normal" it gives "빈칸추론_Normal"; with "동반의어_Normal" alone it falls back to that one.
QString SectionsDict::last_section_title() const {
    if (sections_.empty()) return QString();
    for (auto it = sections_.rbegin(); it != sections_.rend(); ++it) {
        const QString& t = it->title;
        if (!t.contains(QStringLiteral("동반의어_Normal")) && !t.contains(QStringLiteral("영영정의_Normal")) &&
            !t.contains(QStringLiteral("커스텀")) && !t.contains(QStringLiteral("요약문")))
            return t;
    }
    return sections_.back().title;
}

const xlsx::SheetContent* ExportWorkbook::sheet(const QString& name) const {
    const auto it = sheets.find(name);
    return it == sheets.end() ? nullptr : &it->second;
}

namespace {

// The item's own detail wins over the fixed text of its reason.
QString why_left_out(const LeftOutItem& item) {
    if (!item.detail.isEmpty()) return item.detail;
    switch (item.reason) {
    case LeftOutReason::NotInSheet: return QStringLiteral("시트에 없는 지문");
    case LeftOutReason::NoQuestion: return QStringLiteral("문제 칸이 비어 있음");
    case LeftOutReason::QuestionError: return QStringLiteral("문제 에러 (재출제하세요)");
    case LeftOutReason::NoLayout: return QStringLiteral("편집 형식이 없는 유형");
    case LeftOutReason::NotShaped: return QStringLiteral("문제 형식을 읽지 못함");
    case LeftOutReason::InvalidId: return QStringLiteral("지문번호 형식 오류 (' // ' 없음)");
    case LeftOutReason::EmptyAnswer: return QStringLiteral("정답 칸이 비어 세트가 여기서 끝남");
    case LeftOutReason::SetEnded: return QStringLiteral("앞 문제의 정답이 비어 세트가 끝남");
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler that
    // checks switches can report a reason added without a text.
    return QString();
}

}  // namespace

// Two NotInSheet items of sheet A and one NoQuestion item of sheet B give "3개 (A 2개, B 1개)", then
// one detail row, for B.
QString left_out_summary(const std::vector<LeftOutItem>& items) {
    if (items.empty()) return QStringLiteral("추출하지 않은 지문: 없음");
    std::vector<std::pair<QString, int>> per_sheet;
    QStringList rows;
    for (const LeftOutItem& item : items) {
        // A vector searched in order, not a map, keeps the sheets in the order they first turn up;
        // a map would sort them by name.
        auto it = std::find_if(per_sheet.begin(), per_sheet.end(), [&](const auto& s) { return s.first == item.sheet; });
        if (it == per_sheet.end()) per_sheet.emplace_back(item.sheet, 1);
        else ++it->second;
        // The three texts go into one arg() call, which fills all places in one pass. In chained
        // calls a "%3" inside a sheet name or an id would be taken for a place to fill.
        if (item.reason != LeftOutReason::NotInSheet)
            rows << QStringLiteral("- %1 %2: %3").arg(item.sheet, item.passage_id, why_left_out(item));
    }
    QStringList counts;
    for (const auto& [sheet, count] : per_sheet) counts << QStringLiteral("%1 %2개").arg(sheet).arg(count);
    QString out = QStringLiteral("추출하지 않은 지문: %1개 (%2)").arg(items.size()).arg(counts.join(QStringLiteral(", ")));
    if (!rows.isEmpty())
        out += QStringLiteral("\n문제가 없거나 추출할 수 없는 행 %1개:\n").arg(rows.size()) + rows.join(QLatin1Char('\n'));
    return out;
}

// ---- the converter

ConverterSettings default_converter_settings(const QString& base_path, const QString& base_url) {
    // Fields not set below keep the initial values of the struct, such as one column and an
    // applyoption_var of "0".
    ConverterSettings s;
    s.base_path = base_path;
    s.book_cover_path = QDir(base_path).filePath(COVER_FOLDER + QLatin1Char('/') + DEFAULT_COVER_NAME);
    s.text_school_grade = QStringLiteral("2025 한국학교 1학년 1학기");
    s.text_exam_type = QStringLiteral("중간고사 내신대비");
    s.text_week = QStringLiteral("1주차 숙제");
    s.base_url = base_url;
    return s;
}

// Only a reference to the logger is kept, so the logger must outlive the converter. The random
// source is made once here and serves each question shaped through this object.
ExcelToWordConverter::ExcelToWordConverter(ConverterSettings settings, Logger& app_logger,
                                           PassageNumberSource global_text_input_to_extract,
                                           ErrorReport report_error, NothingToExport nothing_to_export)
    : settings_(std::move(settings)),
      logger_(app_logger),
      passage_numbers_(std::move(global_text_input_to_extract)),
      report_error_(std::move(report_error)),
      nothing_to_export_(std::move(nothing_to_export)),
      random_(make_shaping_random()) {}

// Compares the bare row key: a key with a level suffix, such as "동반의어_Normal", would not match and
// would get two columns.
bool ExcelToWordConverter::should_apply_two_column(const QString& row_key) const {
    if (!settings_.two_column) return false;
    return row_key != QStringLiteral("동반의어") && row_key != QStringLiteral("영영정의");
}

// A converter built without a source behaves as if the box were empty.
QString ExcelToWordConverter::passage_number_text() const {
    return passage_numbers_ ? passage_numbers_() : QString();
}

void ExcelToWordConverter::report_error(const QString& title, const QString& text) const {
    if (report_error_) report_error_(title, text);
}

// The box comes first, so the log line is written once report_error_ has returned.
void ExcelToWordConverter::show_error_and_log(const QString& message) {
    report_error(ERROR_TITLE, message);
    logger_.error(message);
}

void ExcelToWordConverter::leave_out(const QString& sheet, const QString& passage_id, LeftOutReason reason,
                                     const QString& detail) {
    left_out_.push_back(LeftOutItem{sheet, passage_id, reason, detail});
}

// Without an explicit `two_column` the value comes from row_needs_two_column, so the page writer
// has to set that member before it shapes a row.
ShapingOutcome ExcelToWordConverter::process_question_part(docx::Document* doc, const QString& function_name,
                                                           const ShapingInput& row, std::optional<bool> two_column) {
    ShapingContext context{logger_, random_, doc, two_column.value_or(row_needs_two_column)};
    return shape_question(function_name, row, context);
}

// With `apply` false this is a pure question: it stops at the first paragraph that would take a
// text and leaves the document as it was.
bool ExcelToWordConverter::fill_cover_texts(docx::Document& doc, bool apply) const {
    const QString& school = settings_.text_school_grade;
    const QString& exam = settings_.text_exam_type;
    const QString& week = settings_.text_week;
    if (school.isEmpty() && exam.isEmpty() && week.isEmpty()) return false;
    // A paragraph takes a text only in one of the three styles: without them in the styles part
    // (the booklet without a cover), its paragraphs are not gone through.
    if (!doc.has_style_named(SCHOOL_STYLE) && !doc.has_style_named(EXAMTYPE_STYLE) && !doc.has_style_named(WEEK_STYLE))
        return false;
    bool any = false;
    for (docx::Paragraph p : doc.paragraphs()) {
        const QString style = p.style_name();
        // Only a paragraph of one of the three styles can take a text: the others' text (every
        // question of a booklet) is not read.
        if (style != SCHOOL_STYLE && style != EXAMTYPE_STYLE && style != WEEK_STYLE) continue;
        QString text = p.text();
        QString filled;
        // An empty setting leaves its placeholder standing, and a styled paragraph without the
        // placeholder keeps its text. Words around the placeholder survive, since only the
        // matching part is replaced.
        if (style == SCHOOL_STYLE && text.contains(SCHOOL_PLACEHOLDER) && !school.isEmpty())
            filled = text.replace(SCHOOL_PLACEHOLDER, school);
        else if (style == EXAMTYPE_STYLE && text.contains(EXAMTYPE_PLACEHOLDER) && !exam.isEmpty())
            filled = text.replace(EXAMTYPE_PLACEHOLDER, exam);
        else if (style == WEEK_STYLE && text.contains(WEEK_PLACEHOLDER) && !week.isEmpty())
            filled = text.replace(WEEK_PLACEHOLDER, week);
        else
            continue;
        any = true;
        if (!apply) return true;
        p.set_text(filled);
    }
    return any;
}

QString failure_reason(const std::exception& e) {
    const QString text = QString::fromUtf8(e.what());
    // Only a DocxError carries a system error number. Zero means that no system error lies behind
    // it, and its own text is then returned unchanged.
    const auto* docx_error = dynamic_cast<const docx::DocxError*>(&e);
    if (docx_error && docx_error->error_number() != 0)
        return write_failure_text(docx_error->error_number(), text, WrittenFile::Chosen);
    return text;
}

void ExcelToWordConverter::process_text_replacement(const QString& file_path) {
    // fill_cover_texts makes the same test, but asking here first spares opening and rewriting the
    // whole booklet.
    if (settings_.text_school_grade.isEmpty() && settings_.text_exam_type.isEmpty() && settings_.text_week.isEmpty())
        return;
    docx::Document doc = docx::Document::open(file_path);
    // The result is not looked at: the booklet is saved again even when no paragraph took a text.
    fill_cover_texts(doc, true);
    doc.save(file_path);
}

}  // namespace sorvik::booklet
