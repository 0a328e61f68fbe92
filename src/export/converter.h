// The booklet converter: a saved QuestionWorkbook, the export window's row order, ticked
// levels and passage numbers become one .docx booklet - an optional cover, numbered question
// sections by type in one or two columns, the chapter "정답 및 해설" and the chapter
// "빠른 정답 찾기".
//
// ExcelToWordConverter is plain code: it holds no widget. What it needs of the export window
// (the live passage-number box) and of the message boxes comes in as functions, so the window
// routes them to its text box and to shared/ui/dialogs.h, and tests answer them directly.
//
// One object serves one export: build it, call excel_to_word() once, read close_export_popup().
// Failures that the run does not handle itself (a cover that is not a Word document, a style
// name the cover uses for a character or table style, a row text that cannot be laid out,
// cover texts that cannot be written) leave excel_to_word() as exceptions (std::exception); the caller reports them
// as an unexpected error. Nothing is saved in that case unless the booklet was saved already.
#pragma once

#include "export/document_styles.h"
#include "export/shaping_table.h"
#include "platform/docx.h"
#include "platform/xlsx.h"

#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <vector>

namespace sorvik {

class Logger;

namespace booklet {

namespace docx = platform::docx;
namespace xlsx = platform::xlsx;

// ---- texts of the run

inline const QString COVER_FOLDER = QStringLiteral("assets/bookcovers");
inline const QString DEFAULT_COVER_NAME = QStringLiteral("default_bookcover01.docx");
inline const QString NO_COVER_NAME = QStringLiteral("no cover.docx");  // compared in lower case
inline const QString ANSWER_CHAPTER_TITLE = QStringLiteral("정답 및 해설");
inline const QString QUICK_CHAPTER_TITLE = QStringLiteral("빠른 정답 찾기");
inline const QString ERROR_TITLE = QStringLiteral("오류");
inline const QString NOTHING_TO_EXPORT_TITLE = QStringLiteral("오류");
inline const QString NOTHING_TO_EXPORT_TEXT = QStringLiteral(
    "-추출할 지문이 없습니다.\n'추출할 지문번호 입력'창에 지문번호가 올바르게 입력되어 있는지 확인하세요!");

// The cover placeholders and the styles of the paragraphs that hold them.
inline const QString SCHOOL_STYLE = QStringLiteral("School");
inline const QString EXAMTYPE_STYLE = QStringLiteral("Examtype");
inline const QString WEEK_STYLE = QStringLiteral("Week");
inline const QString SCHOOL_PLACEHOLDER = QStringLiteral("2025 학교이름 ㅇ학년 ㅇ학기");
inline const QString EXAMTYPE_PLACEHOLDER = QStringLiteral("ㅇㅇ고사 내신대비");
inline const QString WEEK_PLACEHOLDER = QStringLiteral("ㅇ주차 숙제");

// Page margins of every section the export creates or re-columns, in centimetres.
constexpr double MARGIN_TOP_CM = 1.5;
constexpr double MARGIN_BOTTOM_CM = 1.6;
constexpr double MARGIN_LEFT_CM = 1.9;
constexpr double MARGIN_RIGHT_CM = 1.9;

void set_booklet_margins(docx::Section section);
// Two equal columns with a separator line, or one column.
void set_section_columns(docx::Section section, bool two_columns);

// ---- answer records

// One exported question: its title (the passage number for the type sheets), the answer and
// the explanation as the shaping left them.
struct AnswerRecord {
    QString title;
    QString answer;
    QString explanation;
    bool operator==(const AnswerRecord&) const = default;
};

// The answer records of one export, by section title in the order the sections were first
// written. A title enters with its first record, so a section without records has no entry.
class SectionsDict {
public:
    struct Section {
        QString title;
        std::vector<AnswerRecord> records;
    };

    void add(const QString& title, AnswerRecord record);
    bool empty() const { return sections_.empty(); }
    const std::vector<Section>& sections() const { return sections_; }
    const std::vector<AnswerRecord>* find(const QString& title) const;

    // The last title that names none of the word-list and free-text materials, or the last
    // title of all when every title names one of them; empty when there is none.
    QString last_section_title() const;

private:
    std::vector<Section> sections_;
};

// ---- the workbook as the run reads it

// The sheets one export needs, read once under the workbook store's lock.
struct ExportWorkbook {
    QStringList sheet_names;
    std::map<QString, xlsx::SheetContent> sheets;  // only the sheets the ticked rows name

    bool has_sheet(const QString& name) const { return sheet_names.contains(name); }
    // Null when the workbook lacks the sheet or it was not read.
    const xlsx::SheetContent* sheet(const QString& name) const;
};

// ---- the converter

// The layout values of one export (the export settings record or its defaults).
struct ConverterSettings {
    QString base_path;               // the program folder, which holds assets/bookcovers
    StyleLayout layout;              // fonts, sizes, colours and line spacing of the styles
    bool tagremoval_flag = false;    // section titles without the level
    QString applyoption_var = QStringLiteral("0");  // "1": the cover template is used
    QString book_cover_path;         // the chosen cover; empty, or gone from the disk: the default cover
                                     // (none when that is gone too; the log says so)
    QString text_school_grade;
    QString text_exam_type;
    QString text_week;
    bool two_column = false;         // question pages in two columns
    QString base_url;                // the application server (pictures of past-exam items)
};

// The values in force when no saved export options apply: the layout defaults, no tag
// removal, the default cover, the cover texts "2025 한국학교 1학년 1학기", "중간고사 내신대비"
// and "1주차 숙제", one column.
ConverterSettings default_converter_settings(const QString& base_path, const QString& base_url = QString());

// The whole text of the export window's passage-number box, read where the run needs it.
using PassageNumberSource = std::function<QString()>;
// An error message box: title and text. It returns when the user has closed it.
using ErrorReport = std::function<void(const QString& title, const QString& text)>;
// The nothing-to-export dialog; the run does not wait for it.
using NothingToExport = std::function<void()>;

// The export window's boxes: row key + "_Normal" / "_Hard" for the level boxes of a type row,
// the bare key for the "선택" box of a set row. A missing key counts as false.
using ExportState = std::map<QString, bool>;

// Why a passage of a sheet section or a row of a set is not in the booklet.
enum class LeftOutReason {
    NotInSheet,     // the sheet has no row for a number of the passage-number box
    NoQuestion,     // nothing to ask: an empty question cell, "연결어 없음", "문제 미출제 (문장 수 부족)",
                    // a long reading item without sub-questions
    QuestionError,  // the question cell holds a failed generation ("Error…")
    NoLayout,       // the type has no shaping function
    NotShaped,      // the shaping function could not read the question
    InvalidId,      // a set row whose column A has no " // "
    EmptyAnswer,    // a set row whose empty answer ended the set
    SetEnded,       // a set row after it
};

// A passage or set row that the booklet leaves out, with why (`detail`: the question cell's
// own words where it says why, such as "문제 미출제 (문장 수 부족)").
struct LeftOutItem {
    QString sheet;
    QString passage_id;
    LeftOutReason reason = LeftOutReason::NotInSheet;
    QString detail;
    bool operator==(const LeftOutItem&) const = default;
};

class ExcelToWordConverter {
public:
    ExcelToWordConverter(ConverterSettings settings, Logger& app_logger,
                         PassageNumberSource global_text_input_to_extract, ErrorReport report_error,
                         NothingToExport nothing_to_export = {});

    // The run: reads the workbook, writes the booklet to output_doc and fills its cover texts.
    // `sheet_name` (the sheet shown in the main window) is not used.
    void excel_to_word(const QString& excel_file, const QString& sheet_name, const QString& output_doc,
                       const ExportState& last_state, const QStringList& rows_order);

    // True only after a run that saved the booklet.
    bool close_export_popup() const { return close_export_popup_; }

    // False when two columns are off and for the word-list rows "동반의어" and "영영정의".
    bool should_apply_two_column(const QString& row_key) const;

    // The error box titled "오류" with the message, then the message as an error line.
    void show_error_and_log(const QString& message);

    // Fills the cover texts into the saved booklet (paragraphs styled "School", "Examtype",
    // "Week" in the document body) and saves it again; leaves it alone when all three texts
    // are empty.
    void process_text_replacement(const QString& file_path);
    // The cover texts in `doc`: true when a paragraph takes one; `apply` fills them in.
    bool fill_cover_texts(docx::Document& doc, bool apply) const;

    // The one door to FUNCTION_MAP for the page writers: the shaping context of this export
    // (its logger, its random source, the document, the row's column setting - that of the
    // row being written unless `two_column` names another). `doc` may be null for keys whose
    // function does not write into the document.
    ShapingOutcome process_question_part(docx::Document* doc, const QString& function_name,
                                         const ShapingInput& row,
                                         std::optional<bool> two_column = std::nullopt);

    // ---- what the page writers read
    const ConverterSettings& settings() const { return settings_; }
    Logger& logger() { return logger_; }
    QString passage_number_text() const;
    void report_error(const QString& title, const QString& text) const;
    void leave_out(const QString& sheet, const QString& passage_id, LeftOutReason reason, const QString& detail = {});

    // True while the section being written has two columns.
    bool current_column_mode = false;
    // Whether the block being written is set in two columns.
    bool row_needs_two_column = false;

    const SectionsDict& sections_dict() const { return sections_dict_; }
    const std::vector<LeftOutItem>& left_out() const { return left_out_; }

private:
    ConverterSettings settings_;
    Logger& logger_;
    PassageNumberSource passage_numbers_;
    ErrorReport report_error_;
    NothingToExport nothing_to_export_;
    std::mt19937 random_;
    bool close_export_popup_ = false;
    SectionsDict sections_dict_;
    std::vector<LeftOutItem> left_out_;
};

// The export's summary, the log's last entry after the completion line. Its first line counts
// what was left out, per sheet in the order of the export: "추출하지 않은 지문: 25개
// (빈칸추론_Normal 20개, 기출문제세트1 5개)", or "추출하지 않은 지문: 없음". The passage
// numbers a sheet simply lacks are only counted (each sheet's "[에러★]" line names them); every
// other row left out - a row that holds no question, a failed question, a row that cannot be laid
// out - follows on a line of its own with its sheet, passage number and why, for the teacher to
// mend or generate again.
QString left_out_summary(const std::vector<LeftOutItem>& items);

// The reason of a failure of an export as the teacher reads it after "An unexpected error
// occurred: " and in the log: a booklet that cannot be written says so in the teacher's words,
// with what can be done and the system's text after them (shared/file_failure_texts.h); a cover that
// cannot be opened is already said so (open_cover_to_print); any other failure gives its own text.
QString failure_reason(const std::exception& e);

}  // namespace booklet
}  // namespace sorvik
