/*
 * Loads the passages of one past exam into the waiting sheet of the current workbook.
 * PassageLoader::load checks the month, makes sure there is a workbook, reads its waiting sheet
 * into the grid, lets merge_into_grid download and merge the year's rows, writes the grid back and
 * reloads it. The grid is thus the working copy between two reads of the file, and the order of
 * these steps matters. The merge itself is done by free functions that work on the grid alone.
 */
#include "bank/passage_loader.h"

#include "bank/new_workbook_step.h"
#include "workbook/sheet_selector_model.h"
#include "workbook/workbook_grid.h"

namespace sorvik::bank {

namespace {

bool blank(const QString& s) { return s.trimmed().isEmpty(); }

}  // namespace

// One pass over the grid collects the known ids and the insert position, one pass over the year's
// rows sorts the matches into new rows and duplicates, and a single insert then adds the new ones
// in file order.
PassageMergeResult merge_exam_passages(workbook::GridModel& grid, const std::vector<ExamRow>& rows,
                                       const QString& prefix) {
    PassageMergeResult result;
    int position = 0;
    std::set<QString> known;
    const auto& grid_rows = grid.rows();
    for (int i = 0; i < static_cast<int>(grid_rows.size()); ++i) {
        const QStringList& v = grid_rows[static_cast<std::size_t>(i)].values;
        const QString a = v.value(0).trimmed();
        if (!a.isEmpty()) known.insert(a);
        // Padding rows at the end do not count: with 12 filled rows of 30 the position is 12, so
        // the passages go in straight after the last filled row and before the padding. An empty
        // grid gives 0.
        if (!a.isEmpty() || !blank(v.value(1))) position = i + 1;
    }
    std::vector<QStringList> added;
    for (const ExamRow& row : rows) {
        const QString& id = row.id();
        if (!id.startsWith(prefix)) continue;
        // Ids are compared trimmed, as the grid's ids are, but the new row keeps the id as it was
        // read.
        const QString key = id.trimmed();
        if (known.count(key)) {
            result.duplicates << key;
            continue;
        }
        known.insert(key);
        added.push_back({id, row.value(1), QString(), QString(), QString()});
    }
    grid.insert_rows(position, added);
    result.inserted = static_cast<int>(added.size());
    return result;
}

void finish_merged_grid(workbook::GridModel& grid, RowIdMap& row_to_treeview_id_map) {
    grid.restripe();
    while (grid.row_count() < workbook::WAITING_SHEET_MIN_ROWS)
        grid.append_row(QStringList(workbook::GRID_COLUMNS, QString()));
    grid.restripe();
    // Inserted rows shift those below them, so old entries would name wrong rows. The map is built
    // again, with grid index 0 as row 1.
    row_to_treeview_id_map.clear();
    const auto ids = grid.ids();
    for (std::size_t i = 0; i < ids.size(); ++i) row_to_treeview_id_map.add(static_cast<int>(i) + 1, ids[i]);
}

QString duplicate_passages_text(const QStringList& ids) {
    return QStringLiteral("{") + ids.join(QStringLiteral(", ")) + QStringLiteral("}는 이미 대기열에 있어 불러오지 않습니다.");
}

PassageLoader::PassageLoader(workbook::GridServices& main_frame, BankPrompts& prompts,
                             std::optional<QString> excel_file, QString base_url, std::optional<QString> user_token)
    : BankImporter(main_frame, prompts, std::move(excel_file), std::move(base_url), std::move(user_token)) {}

std::optional<QStringList> PassageLoader::year_menu() {
    if (client_.base_url().isEmpty()) return std::nullopt;
    const BankAnswer answer = client_.list_excel_files();
    if (!answer.ok()) return std::nullopt;
    std::optional<QStringList> years = parse_year_list(answer.body);
    // An answer that cannot be parsed counts as no list, unlike a parsed list that is empty.
    if (!years) return std::nullopt;
    if (years->isEmpty()) return QStringList{NO_DATA_TEXT};
    return years;
}

QStringList PassageLoader::month_menu(const QString& year, const QString& grade_label) {
    return exam_month_menu(year, grade_label);
}

bool PassageLoader::load(const QString& year, const QString& grade_label, const QString& month_label) {
    if (refused_during_run()) return false;
    // The month is checked before the workbook step, so a wrong choice does not lead to a new
    // file.
    const std::optional<QString> month = month_of_label(month_label);
    if (!month) {
        prompts_.show_error(ERROR_TITLE, QStringLiteral("유효한 월을 선택하세요."));
        return false;
    }
    const QString prefix = exam_prefix(year, *month, grade_of_label(grade_label));

    // Taken before workbook_or_new, the step that can supply a workbook where there was none;
    // asking afterwards could miss that one was made.
    const bool had_workbook = excel_file_.has_value();
    const std::optional<QString> current = workbook_or_new(passage_loader_new_workbook_texts());
    if (!current) return false;
    if (!had_workbook) saved_ = true;
    const QString path = *current;
    main_frame_.sheet_selector().set_current(BANK_WAITING_SHEET);
    // The grid may be showing another sheet, so the waiting sheet is read afresh before anything
    // is merged into it.
    main_frame_.load_excel_into_treeview(path, BANK_WAITING_SHEET);
    if (main_frame_.treeview().failed_load()) {
        // The grid mirrors nothing: writing it back would empty the sheet.
        prompts_.show_error(ERROR_TITLE, QStringLiteral("현재 파일의 '%1' 시트를 불러오지 못했습니다.").arg(BANK_WAITING_SHEET));
        return false;
    }
    merge_into_grid(year, prefix);

    // Whatever the merge found, the grid goes back into "대기열". Not as a grid save: an undo
    // must not take the loaded passages back out of the file.
    std::vector<QStringList> rows;
    for (const auto& r : main_frame_.treeview().rows()) rows.push_back(r.values);
    QString why;
    if (workbook::write_grid_rows(main_frame_, path, BANK_WAITING_SHEET, rows, &why)) {
        main_frame_.load_excel_into_treeview(path, BANK_WAITING_SHEET);
        main_frame_.log().info(QStringLiteral("지문 불러오기를 완료했습니다."));
    } else {
        main_frame_.log().error(QStringLiteral("'%1' 시트를 저장하지 못했습니다: %2\n(파일 경로: %3)")
                                    .arg(BANK_WAITING_SHEET, why, path));
        prompts_.show_error(ERROR_TITLE, QStringLiteral("불러온 지문을 '%1' 시트에 저장하지 못했습니다.\n%2")
                                             .arg(BANK_WAITING_SHEET, why));
        // The rows could not be saved, so the grid is read from the file again and does not go on
        // showing passages that the write failed to store.
        main_frame_.load_excel_into_treeview(path, BANK_WAITING_SHEET);
    }
    return true;
}

// Reports its own failures and returns nothing. Its early returns come before the grid is
// finished, and load goes on to write the grid back in either case.
void PassageLoader::merge_into_grid(const QString& year, const QString& prefix) {
    const YearDownload download = download_year(year);
    if (download.outcome == BankOutcome::NoAnswer || download.outcome == BankOutcome::Status) {
        prompts_.show_error(ERROR_TITLE, QStringLiteral("서버에 접근할 수 없습니다. 관리자에게 문의하세요."));
        return;
    }
    const ExamYearRead& read = download.read;  // an answer above the size cap reads as unreadable
    if (read.failure == ExamReadFailure::NoWaitingSheet) {
        prompts_.show_error(ERROR_TITLE, QStringLiteral("요청한 시트가 서버에 존재하지 않습니다. 관리자에게 문의하세요."));
        return;
    }
    if (read.failure == ExamReadFailure::Unreadable) {
        prompts_.show_error(ERROR_TITLE, QStringLiteral("엑셀 파일을 불러오는 중 오류가 발생했습니다. 관리자에게 문의하세요."));
        return;
    }
    workbook::GridModel& grid = main_frame_.treeview();
    const PassageMergeResult merged = merge_exam_passages(grid, read.rows, prefix);
    if (!merged.duplicates.isEmpty()) prompts_.show_error(ERROR_TITLE, duplicate_passages_text(merged.duplicates));
    // Nothing inserted and no duplicates means that no id had the prefix. With duplicates alone
    // the grid is still finished below.
    if (merged.inserted == 0 && merged.duplicates.isEmpty()) {
        prompts_.show_error(ERROR_TITLE, QStringLiteral("서버에 데이터가 존재하지 않습니다. 관리자에게 문의하세요."));
        return;
    }
    finish_merged_grid(grid, main_frame_.values().row_to_treeview_id_map);
    main_frame_.on_treeview_change();
}

}  // namespace sorvik::bank
