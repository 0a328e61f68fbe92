#include "passages/queue_handoff.h"

#include "shared/constants.h"
#include "shared/file_failure_texts.h"
#include "workbook/file_util.h"
#include "workbook/grid_model.h"
#include "workbook/workbook_grid.h"
#include "workbook/workbook_store.h"

namespace sorvik::passages {

namespace xlsx = platform::xlsx;
using workbook::GridModel;

namespace {

bool all_empty(const QStringList& values) {
    for (const QString& v : values)
        if (!v.trimmed().isEmpty()) return false;
    return true;
}

}  // namespace

xlsx::Status NewWindowApp에서트리뷰저장(workbook::GridServices& main_frame, const QString& excel_file,
                                   const QString& sheet_name) {
    if (excel_file.isEmpty() || sheet_name.isEmpty()) return {};
    GridModel& grid = main_frame.treeview();
    std::vector<QStringList> rows;
    rows.reserve(grid.rows().size());
    for (const auto& r : grid.rows()) rows.push_back(r.values);
    auto st = main_frame.store().modify(
        excel_file,
        [&](workbook::WorkbookEdit& e) -> xlsx::Status {
            auto content = e.read_sheet(sheet_name);
            if (!content) return content.error();
            // Text cells, so a leading "=" stays text; the sheet was just saved from this grid, so
            // no row lies below its last one.
            return e.replace_sheet(sheet_name, workbook::sheet_from_grid(std::move(content).value(), rows));
        },
        workbook::ModifyOptions{workbook::Writer::Other, false});
    if (!st) return st;
    grid.restripe();
    main_frame.update_run_button_state();
    return {};
}

HandOffResult append_content_to_main_treeview(workbook::GridServices& main_frame, const std::vector<QStringList>& rows) {
    HandOffResult result;
    if (rows.empty()) return result;

    RuntimeState& rt = main_frame.values();
    main_frame.new_새파일저장묻기();
    if (!rt.file_saved || !rt.excel_file) {
        result.outcome = HandOffOutcome::NoWorkbook;
        return result;
    }
    const QString path = *rt.excel_file;
    rt.sheet_name = WAITING_SHEET;
    main_frame.load_excel_into_treeview(path, WAITING_SHEET);

    GridModel& grid = main_frame.treeview();
    const std::vector<workbook::GridRow> loaded = grid.rows();
    const bool failed_load = grid.failed_load();
    // A workbook that does not load is said once, by the save's refusal below, with the load's
    // reason: the selector's refill from the same file would say it a second time.
    if (!failed_load) main_frame.update_sheet_selector(path);
    for (const int id : grid.ids())
        if (all_empty(grid.values(id))) grid.remove_row(id);
    for (const QStringList& r : rows) {
        QStringList values = r;
        while (values.size() < workbook::GRID_COLUMNS) values << QString();
        grid.append_row(values);
    }
    main_frame.on_treeview_change();

    if (!main_frame.save_treeview_to_excel(path, WAITING_SHEET)) {
        // The save said why. Nothing reached the file, so the grid goes back to what was loaded.
        grid.restore(loaded);
        if (failed_load) grid.mark_failed_load();
        main_frame.on_treeview_change();
        result.outcome = HandOffOutcome::GridSaveFailed;
        return result;
    }
    const xlsx::Status second = NewWindowApp에서트리뷰저장(main_frame, path, WAITING_SHEET);
    if (second) {
        // The grid takes the sheet as now written as its own again, so its next save finds
        // nothing to merge.
        main_frame.load_excel_into_treeview(path, WAITING_SHEET);
        result.outcome = HandOffOutcome::Delivered;
    } else {
        result.outcome = HandOffOutcome::SecondWriteFailed;
        result.error = failure_text(second.error());
        main_frame.log().error(QStringLiteral("'%1' 시트를 다시 쓰지 못했습니다: %2\n(파일 경로: %3)")
                                   .arg(WAITING_SHEET, result.error, path));
    }

    rt.excel_file = workbook::nfc(path);
    const QString excel_file = *rt.excel_file;
    if (result.outcome == HandOffOutcome::Delivered) {
        Logger& log = main_frame.log();
        log.info(QStringLiteral("★[알림] 저장 성공"));
        log.info(QStringLiteral("(파일 경로: %1)").arg(excel_file));
        log.info(QStringLiteral("삭제/덮어쓰기 주의!"));
        log.info(QStringLiteral("★Make Questions를 클릭하여 출제를 시작하세요."));
        log.info(QString());
    }
    main_frame.set_filepath_label(QStringLiteral("현재 파일 경로: %1").arg(excel_file));
    main_frame.add_to_recent_files(excel_file);
    return result;
}

}  // namespace sorvik::passages
