// The run of one export (ExcelToWordConverter::excel_to_word): the ticked rows as blocks in row
// order, the sheets they name read once, the base document (a cover or a blank page), each
// block written by its section or set writer with the section breaks between them, then the
// answer chapter, the quick answers, the save and the cover texts. The converter's state and
// its services to the writers are converter.cpp's; the writers are section_writer.h,
// set_pages_entry.h, answer_key.h and quick_answers.h.
#include "export/converter.h"

#include "export/answer_key.h"
#include "export/cover_document.h"
#include "export/formatting_primitives.h"
#include "export/quick_answers.h"
#include "export/section_writer.h"
#include "export/set_pages_entry.h"
#include "shared/logging.h"
#include "workbook/workbook_store.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <optional>

namespace sorvik::booklet {

using docx::Length;

namespace {

const QString kWaitingSheet = QStringLiteral("대기열");

bool state_of(const ExportState& state, const QString& key) {
    const auto it = state.find(key);
    return it != state.end() && it->second;
}

bool is_set_row(const QString& row_key) {
    return row_key.contains(QStringLiteral("동형문제")) || row_key.contains(QStringLiteral("실전모의고사")) ||
           row_key.contains(QStringLiteral("기출문제세트"));
}

// One thing the run may write: a level of a type row, a same-form set, or a mock-test or
// past-exam set.
struct Block {
    enum class Kind { Section, MockTest, PastExam };
    Kind kind = Kind::Section;
    QString row_key;
    QString sheet;
    SectionKind section_kind = SectionKind::TypeSheet;
    bool two_column = false;
};

std::vector<Block> ticked_blocks(const ExcelToWordConverter& conv, const ExportState& state,
                                 const QStringList& rows_order) {
    std::vector<Block> blocks;
    for (const QString& row : rows_order) {
        const bool normal = state_of(state, row + QStringLiteral("_Normal"));
        const bool hard = state_of(state, row + QStringLiteral("_Hard"));
        const bool own = state_of(state, row);
        if (!normal && !hard && !own) continue;
        const bool need = conv.should_apply_two_column(row);
        const bool set_row = is_set_row(row);
        for (const auto& [ticked, level] : {std::pair{normal, QStringLiteral("_Normal")}, std::pair{hard, QStringLiteral("_Hard")}})
            if (ticked)
                blocks.push_back(Block{Block::Kind::Section, row, set_row ? row : row + level, SectionKind::TypeSheet, need});
        if (!own) continue;
        if (row.contains(QStringLiteral("동형문제")))
            blocks.push_back(Block{Block::Kind::Section, row, row, SectionKind::SameFormSet, need});
        else if (row.contains(QStringLiteral("실전모의고사")))
            blocks.push_back(Block{Block::Kind::MockTest, row, row, SectionKind::TypeSheet, need});
        else if (row.contains(QStringLiteral("기출문제세트")))
            blocks.push_back(Block{Block::Kind::PastExam, row, row, SectionKind::TypeSheet, need});
    }
    return blocks;
}

// Drops a blank last paragraph (never one that closes a section, nor one before a closing
// table), so that a new section does not start with a stray line or a page of its own.
void drop_blank_tail(docx::Document& doc) {
    if (doc.ends_with_table()) return;
    docx::Paragraph last = doc.last_paragraph();
    if (last && last.is_blank() && !last.ends_section()) last.remove();
}

docx::Section start_odd_page_section(docx::Document& doc) {
    drop_blank_tail(doc);
    docx::Section s = doc.add_section(docx::SectionStart::OddPage);
    set_booklet_margins(s);
    return s;
}

// The cover the booklet starts from, or nothing for a booklet without one ("옵션 적용" off, or
// the cover "no cover.docx"). A chosen cover that is gone from the disk - removed by "초기값" or
// in "관리 모드" after it was chosen, or outside the program - gives way to the default cover, as
// the cover window shows it; with the default cover gone too the booklet has no cover. The log
// says which cover was missing and what the booklet starts with instead.
std::optional<QString> cover_to_print(const ConverterSettings& settings, Logger& log) {
    if (settings.applyoption_var != QStringLiteral("1")) return std::nullopt;
    const QString default_cover = QDir(settings.base_path).filePath(COVER_FOLDER + QLatin1Char('/') + DEFAULT_COVER_NAME);
    const QString chosen = settings.book_cover_path.isEmpty() ? default_cover : settings.book_cover_path;
    if (QFileInfo(chosen).fileName().toLower() == NO_COVER_NAME) return std::nullopt;
    if (QFileInfo(chosen).isFile()) return chosen;
    const QString missing = QFileInfo(chosen).fileName();
    const bool default_exists = QFileInfo(default_cover).isFile();
    if (default_exists) {
        log.warning(QStringLiteral("표지 파일 '%1'이(가) 없어 기본 표지 '%2'(으)로 인쇄합니다.").arg(missing, DEFAULT_COVER_NAME));
        return default_cover;
    }
    if (QFileInfo(chosen).absoluteFilePath() == QFileInfo(default_cover).absoluteFilePath())
        log.warning(QStringLiteral("기본 표지 '%1'이(가) 없어 표지 없이 인쇄합니다.").arg(DEFAULT_COVER_NAME));
    else
        log.warning(QStringLiteral("표지 파일 '%1'이(가) 없고 기본 표지 '%2'도 없어 표지 없이 인쇄합니다.")
                        .arg(missing, DEFAULT_COVER_NAME));
    return std::nullopt;
}

void add_chapter_title(docx::Document& doc, const QString& title) {
    docx::Paragraph p = doc.add_paragraph(QString(), STYLE_HEADING_1);
    p.set_alignment(docx::Alignment::Center);
    p.add_run(title).set_size(20);
}

}  // namespace

namespace {

// The sheets the ticked rows name, read once under the store's lock; nothing, with its line in
// the log, when the workbook cannot be read or has no "대기열".
std::optional<ExportWorkbook> read_ticked_sheets(const QString& excel_file, const std::vector<Block>& candidates,
                                                 Logger& log) {
    ExportWorkbook wb;
    bool has_waiting = false;
    const xlsx::Status read = workbook::workbook_store().read(excel_file, [&](workbook::WorkbookReader& r) -> xlsx::Status {
        wb.sheet_names = r.sheet_names();
        has_waiting = r.has_sheet(kWaitingSheet);
        if (!has_waiting) return {};
        for (const Block& b : candidates) {
            if (!r.has_sheet(b.sheet) || wb.sheets.count(b.sheet)) continue;
            auto content = r.read_sheet(b.sheet);
            if (!content) return content.error();
            wb.sheets.emplace(b.sheet, std::move(content.value()));
        }
        return {};
    });
    if (!read) {
        log.error(QStringLiteral("Failed to load workbook '%1': %2").arg(excel_file, read.error().message));
        return std::nullopt;
    }
    if (!has_waiting) {
        log.error(QStringLiteral("Sheet '대기열' does not exist in the workbook."));
        return std::nullopt;
    }
    return wb;
}

// The base document, the cover template or a blank page, with the booklet's styles and
// settings, and the section the booklet starts in on A4 portrait with the booklet's margins.
docx::Document base_document(const ConverterSettings& settings, Logger& log) {
    const std::optional<QString> cover_path = cover_to_print(settings, log);
    // A cover ends in a section of its own with its own paper, orientation and margins (see
    // open_cover_document); the booklet is written into the section after it. A Korean school
    // prints on A4: a cover made on US Letter, or a landscape one, must not carry its paper
    // into the booklet's pages, which every later section takes on from this one.
    docx::Document doc = cover_path ? open_cover_to_print(*cover_path) : docx::Document::blank();
    prepare_booklet_document(doc, settings.layout);
    docx::Section booklet = doc.last_section();
    booklet.set_page_size(Length::cm(21), Length::cm(29.7));
    set_booklet_margins(booklet);
    return doc;
}

// The blocks in row order, each by its section or set writer. A break goes only between two
// blocks that both write. ExportStopped when an answer comes back empty.
void write_blocks(ExcelToWordConverter& conv, docx::Document& doc, const std::vector<Block>& candidates,
                  const ExportWorkbook& wb, SectionsDict& sections) {
    int n = 1;
    bool wrote_any = false;
    auto start_block = [&](const Block& b) {
        if (wrote_any) {
            docx::Section s = add_section_break(doc);
            if (b.two_column != conv.current_column_mode) {
                set_section_columns(s, b.two_column);
                set_booklet_margins(s);
                conv.current_column_mode = b.two_column;
            }
        } else if (b.two_column != conv.current_column_mode) {
            // The first block writes into the booklet's first section (the blank page's
            // only one, or the one after the cover's own), so the booklet has no empty
            // first page.
            docx::Section s = doc.last_section();
            set_section_columns(s, b.two_column);
            set_booklet_margins(s);
            conv.current_column_mode = b.two_column;
        }
        wrote_any = true;
    };

    for (const Block& b : candidates) {
        conv.row_needs_two_column = b.two_column;
        if (b.kind == Block::Kind::Section) {
            const xlsx::SheetContent* sheet = wb.sheet(b.sheet);
            if (!sheet) continue;  // a missing sheet uses no section number
            const SectionPlan plan = plan_sheet_section(conv, *sheet, b.sheet, b.section_kind, b.two_column);
            if (!plan.writes()) continue;
            start_block(b);
            conv.row_needs_two_column = b.two_column;
            write_sheet_section(conv, doc, plan, n, sections);
            ++n;
            continue;
        }
        const SetKind kind = b.kind == Block::Kind::MockTest ? SetKind::MockTest : SetKind::PastExam;
        if (set_pages_would_write(conv, kind, wb, b.row_key)) start_block(b);
        if (kind == SetKind::MockTest)
            handle_mock_test_문제지(conv, wb, b.row_key, doc, n, sections);
        else
            handle_past_test_문제지(conv, wb, b.row_key, doc, n, sections);
        ++n;  // a set uses its number also when its sheet is missing
    }
}

// The answer chapter's title page, on an odd page in one column; the answer key; the quick
// answers.
void write_answer_chapters(ExcelToWordConverter& conv, docx::Document& doc, const SectionsDict& sections) {
    docx::Section answers = start_odd_page_section(doc);
    if (conv.current_column_mode) set_section_columns(answers, false);
    conv.current_column_mode = false;
    doc.add_paragraph(QStringLiteral("\n\n\n\n\n"));
    add_chapter_title(doc, ANSWER_CHAPTER_TITLE);
    add_page_break(doc);

    const QString last_title = sections.last_section_title();
    process_sections_dict_해설지(conv, doc, sections, last_title);
    docx::Section quick = start_odd_page_section(doc);
    set_section_columns(quick, false);
    add_chapter_title(doc, QUICK_CHAPTER_TITLE);
    빠른정답찾기용(conv, doc, sections, last_title);
}

}  // namespace

void ExcelToWordConverter::excel_to_word(const QString& excel_file, const QString& /*sheet_name*/,
                                         const QString& output_doc, const ExportState& last_state,
                                         const QStringList& rows_order) {
    close_export_popup_ = false;
    current_column_mode = false;
    row_needs_two_column = false;
    sections_dict_ = SectionsDict();
    left_out_.clear();

    // The sheets the ticked rows name.
    const std::vector<Block> candidates = ticked_blocks(*this, last_state, rows_order);
    const std::optional<ExportWorkbook> wb = read_ticked_sheets(excel_file, candidates, logger_);
    if (!wb) return;
    // The base document.
    docx::Document doc = base_document(settings_, logger_);
    try {
        // The blocks.
        write_blocks(*this, doc, candidates, *wb, sections_dict_);
    } catch (const ExportStopped&) {
        return;  // an empty answer: the error box was shown, nothing is saved
    }

    // Nothing to export.
    if (sections_dict_.empty()) {
        if (nothing_to_export_)
            nothing_to_export_();
        else
            report_error(NOTHING_TO_EXPORT_TITLE, NOTHING_TO_EXPORT_TEXT);
        return;
    }
    // The answer chapter and the quick answers.
    write_answer_chapters(*this, doc, sections_dict_);

    // Saving, then the cover texts.
    try {
        doc.save(output_doc);
    } catch (const std::exception& e) {
        logger_.error(QStringLiteral("Failed to save Word document '%1': %2").arg(output_doc, failure_reason(e)));
        return;
    }
    // A booklet without a paragraph to fill (no cover, or a cover without placeholders) comes out
    // of the second pass unchanged: it is not opened and saved again.
    if (fill_cover_texts(doc, false)) process_text_replacement(output_doc);

    // Completion.
    logger_.info(QStringLiteral("-------------------\n편집본 추출 완료\n-------------------\n편집본 경로: %1")
                     .arg(output_doc.normalized(QString::NormalizationForm_C)));
    close_export_popup_ = true;
    logger_.info(left_out_summary(left_out_));
}

}  // namespace sorvik::booklet
