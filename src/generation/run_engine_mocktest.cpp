// The mock test of a run: the composition is written into a new numbered "실전모의고사" sheet,
// then each row is generated, parsed by the mock-test dispatch and written back into its own
// row. Every write is one read-change-save through the store's lock; what the user sees goes
// to the UI thread.
#include "generation/mock_test.h"
#include "generation/run_engine.h"

#include "shared/constants.h"
#include "shared/logging.h"
#include "shared/runtime.h"
#include "workbook/sheet_selector_model.h"
#include "workbook/workbook_store.h"

#include <stdexcept>

namespace sorvik::generation {

namespace {

// A new mock-test sheet, and a row once it is generated.
const double kSheetWidths[5] = {10, 80, 80, 20, 60};
// Differs from kSheetWidths only in column E (50 instead of 60). Widths belong to whole columns,
// so the first row written back narrows E for the entire sheet.
const double kRowWidths[5] = {10, 80, 80, 20, 50};
constexpr int kMockTestCalls = 3;

const QString kStopped = QStringLiteral(
    "\n★실전모의고사 출제가 중단되었습니다.★\n\n중단된 실전모의고사는 자동으로 이어서 출제되지 않습니다. 메인창에서 개별 "
    "문항을 더블클릭 후 '문제 재출제' 버튼을 눌러서 개별적으로 재출제하세요.");

}  // namespace

// Makes the sheet first, then walks its rows from 1 in order and collects those that got no
// question. A failed row doesn't stop the walk; an abort, EndsTest or an exception does, and then
// neither the closing line nor the clearing of the hand-marked passages happens.
void RunEngine::process_excel_실모(const QString& excel_file, bool 수동flag) {
    RuntimeState& rt = runtime();
    // Cleared before the pass check, so a stop left over from an earlier run is forgotten even
    // when this call returns at once.
    rt.작업중단flag = false;
    // Only in the first pass; a second pass never makes a second mock test.
    if (completion_count != 0) return;
    location_ = QStringLiteral("process_excel_실모");
    try {
        const auto made = make_mocktest_sheet(excel_file, 수동flag);
        // No sheet was made, and make_mocktest_sheet has already told the user why, so nothing
        // more is logged here.
        if (!made) return;
        const auto& [sheet, rows] = *made;
        std::vector<UnmadeRow> failed;
        for (int i = 1; i <= rows; ++i) {
            // Looked at before each row, so rows finished before the stop keep their questions in
            // the sheet.
            if (rt.abort_flag) {
                app_logger().error(kStopped);
                rt.작업중단flag = true;
                stop_processing();
                break;
            }
            QString key;
            // The key is an output: generate_mocktest_row fills it before any return, so a failed
            // row can be named in the closing line. The last flag is the reverse of 수동flag.
            const MockRowOutcome outcome = generate_mocktest_row(excel_file, sheet, i, !수동flag, key);
            if (outcome == MockRowOutcome::EndsTest) return;
            if (outcome == MockRowOutcome::Failed) failed.push_back({i, key});
        }
        // Set by the abort branch above, which has logged its own message; without this check a
        // stopped test would also be reported as ended.
        if (!rt.작업중단flag) {
            // Rows without their question are easy to miss before an export: the last line names them.
            const QString end = mocktest_end_line(rows, failed);
            if (failed.empty()) app_logger().info(end);
            else app_logger().error(end);
            ui([this] { host_.clear_manual_edited_texts(); });
        }
    } catch (const std::exception& e) {
        // The text is built now and copied into the queued call, because e no longer exists when
        // the UI thread runs it.
        const QString text = QStringLiteral("An error occurred: %1").arg(QString::fromUtf8(e.what()));
        ui([this, text] { host_.show_error(QStringLiteral("Error"), text); });
    }
}

// Turns the waiting sheet into a composition and writes it as one row per item, key in A and
// passage in B. Returns the new sheet's name and its row count, or nullopt once a refusal has been
// shown. Nothing is written unless the status is Ok; a missing waiting sheet or a failed save
// throws to the caller's catch.
std::optional<std::pair<QString, int>> RunEngine::make_mocktest_sheet(const QString& excel_file, bool 수동flag) {
    RuntimeState& rt = runtime();
    const xlsx::SheetContent* waiting = sheet_now(excel_file, WAITING_SHEET);
    if (!waiting) throw std::runtime_error("the workbook has no sheet '대기열'");
    const WaitingPairs pairs = waiting_pairs(*waiting);
    const Composition c =
        수동flag ? compose_manual(pairs, sel_.collected_data) : compose_automatic(pairs, sel_.collected_data, rng_);

    auto box = [this](const QString& text) { ui([this, text] { host_.show_error(QStringLiteral("Error"), text); }); };
    switch (c.status) {
        case Composition::Status::Ok:
            break;
        case Composition::Status::NotEnoughTitles:
            box(QStringLiteral("Not enough titles entered."));
            return std::nullopt;
        case Composition::Status::TypeCountMismatch:
            box(QStringLiteral("Mismatch between number of question types and selected titles/passages."));
            return std::nullopt;
        case Composition::Status::MissingPassage:
            box(수동flag ? QStringLiteral("지문번호 '%1'가 '대기열'에 없습니다.").arg(c.missing)
                        : QStringLiteral("지문번호 '%1'로 실전모의고사를 출제하려고 시도했으나 해당 지문이 '대기열'에 없습니다.")
                              .arg(c.missing));
            app_logger().error(QStringLiteral("지문번호 '%1'가 '대기열'에 없습니다.").arg(c.missing));
            app_logger().error(QStringLiteral("실전모의고사 출제 실패"));
            // Of the three refusals, only this one marks the run as stopped.
            rt.작업중단flag = true;
            return std::nullopt;
    }

    QString name;
    // The name is chosen inside the same locked change that adds the sheet. Chosen earlier, it
    // could be taken by another write before the sheet was added.
    const auto status = host_.grid().store().modify(excel_file, [&](workbook::WorkbookEdit& edit) -> xlsx::Status {
        name = next_mocktest_sheet(edit.sheet_names());
        auto added = edit.add_sheet(name, -1);
        if (!added) return added.error();
        xlsx::SheetContent content;
        for (std::size_t i = 0; i < c.items.size(); ++i) {
            // Items count from 0 and rows from 1, with no header row: item 0 lands in row 1, which
            // is where the caller's loop begins.
            const int row = static_cast<int>(i) + 1;
            set_text_cell(content, row, 1, c.items[i].key());
            set_text_cell(content, row, 2, c.items[i].passage);
        }
        set_column_widths_a_to_e(content, kSheetWidths);
        content.set_wrap(1, 5, true, xlsx::WrapScope::AllCells);
        return edit.replace_sheet(name, std::move(content));
    });
    if (!status) fail(status.error());
    forget_sheets();

    // Captures copies of both names, since this runs after the function may have returned.
    ui([this, excel_file, name] {
        runtime().sheet_name = name;
        auto& grid = host_.grid();
        grid.update_sheet_selector_realtime(excel_file, grid.get_sheetname());
    });
    return std::make_pair(name, static_cast<int>(c.items.size()));
}

// Reads the row's key and passage, asks the server, cuts the answer into cells and saves them.
// Trouble with one answer gives Failed and the test continues, while a malformed key or a workbook
// that can't be read or saved throws and ends the whole test. EndsTest is returned only when a
// same-form row has no sample to use.
MockRowOutcome RunEngine::generate_mocktest_row(const QString& excel_file, const QString& sheet, int row, bool automatic,
                                                QString& key) {
    location_ = QStringLiteral("process_excel_실모 (%1, %2)").arg(sheet).arg(row);
    const xlsx::SheetContent* content = sheet_now(excel_file, sheet);
    if (!content) fail(xlsx::Error{xlsx::ErrorCode::NoSuchSheet, QStringLiteral("no sheet named '%1'").arg(sheet), {}, 0, sheet, {}});
    key = cell_text(*content, row, 1).trimmed();
    // A hand-marked passage, when there is one for this key, takes the place of column B, and the
    // save below writes it into B as well.
    const std::optional<QString> marked = manual_text_for_row(sel_.manual_edited_texts, key, automatic);
    const QString passage = marked ? *marked : cell_text(*content, row, 2);
    // Cut at the first separator: the left part is the passage number, and everything after it is
    // the type, including further separators.
    const qsizetype at = key.indexOf(TYPED_KEY_SEPARATOR);
    if (at < 0)
        throw std::runtime_error(
            QStringLiteral("row %1 of '%2' holds no passage number and type: '%3'").arg(row).arg(sheet, key).toStdString());
    const QString passage_id = key.left(at);
    const QString sheet_type = key.mid(at + TYPED_KEY_SEPARATOR.size());
    // Nothing is sent or written for an empty passage; the row shows up only in the closing line.
    if (passage.isEmpty()) return MockRowOutcome::Failed;

    app_logger().info(QStringLiteral("●%1 - %2행 출제중(%3)").arg(sheet).arg(row).arg(passage_id));

    QString sent = passage;
    if (sheet_type.contains(SAME_FORM_TYPE)) {
        // A sample given for this very row comes first, and the last loaded one is the fallback.
        // Only the sent text gets the sample in front; passage stays bare because it is written
        // back to column B.
        std::optional<QString> sample = row_sample(sel_.collected_data, row);
        if (!sample) {
            if (!load_last_copy_question()) return MockRowOutcome::EndsTest;
            sample = 로딩된동형문제샘플();
        }
        sent = *sample + QStringLiteral("\n\n#Your Passage\n") + passage;
    }

    const QString request_type = sheet_type + MOCKTEST_REQUEST_SUFFIX;
    std::optional<QString> result;
    int errors = 0;
    // Only the exact answer "Error" is asked again; a missing result or any other text leaves the
    // loop. With "Error", "Error" and then a question, errors is 2 and the question is used. Three
    // times "Error" makes it 3, and the failure line is logged.
    while (errors < kMockTestCalls) {
        result = client_.fetch_result(request_type, passage_id, sent, sel_.existing_prompt, host_.selected_ai()).result;
        if (!result || *result != QStringLiteral("Error")) break;
        ++errors;
    }
    if (errors == kMockTestCalls) {
        app_logger().info(mocktest_error_line(row, key));
        result = QStringLiteral("Error");
    }
    // Unlike an "Error" answer, which isn't empty and goes on to be cut and saved, a missing or
    // empty one leaves the row as it was.
    if (!result || result->isEmpty()) {
        app_logger().error(QStringLiteral("Failed to process row %1").arg(row));
        return MockRowOutcome::Failed;
    }

    const QString text = collapse_double_line_breaks(*result);
    ParsedCells cells =
        mock_test_result_cells(text, request_type, passage_id, nlp_for(request_type), rng_, app_logger());
    if (cells.cannot_cut()) {
        // As in the type sheets: the row is "Error" and the mock test goes on.
        app_logger().error(cannot_cut_line(cells.reason, passage_id));
        cells = ParsedCells::three(QStringLiteral("Error"), QString(), QString());
    } else if (cells.c && cells.c->trimmed().isEmpty()) {
        // An answer without a question is no question either: the row is "Error" too.
        app_logger().error(empty_question_line(passage_id, key));
        cells = ParsedCells::three(QStringLiteral("Error"), QString(), QString());
    }

    // The sheet is read again under the lock instead of saving the content read at the start. The
    // request in between can take long, and saving the old copy would undo changes made to other
    // rows meanwhile.
    const auto status = host_.grid().store().modify(excel_file, [&](workbook::WorkbookEdit& edit) -> xlsx::Status {
        auto read = edit.read_sheet(sheet);
        if (!read) return read.error();
        xlsx::SheetContent now = std::move(read).value();
        set_text_cell(now, row, 1, key);
        set_text_cell(now, row, 2, passage);
        // A cell the parser left unset keeps what the sheet already holds.
        if (cells.c) set_text_cell(now, row, 3, *cells.c);
        if (cells.d) set_text_cell(now, row, 4, *cells.d);
        if (cells.e) set_text_cell(now, row, 5, *cells.e);
        set_column_widths_a_to_e(now, kRowWidths);
        return edit.replace_sheet(sheet, std::move(now));
    });
    if (!status) fail(status.error());

    // Refreshes whichever sheet is on display when the call runs, which need not be the mock test,
    // and does nothing if none is shown.
    ui([this, excel_file] {
        auto& grid = host_.grid();
        const QString shown = grid.get_sheetname();
        if (!shown.isEmpty()) grid.load_excel_into_treeview(excel_file, shown);
    });
    // "Error" and a refusal stand where the question should be.
    return holds_no_question(cells.c) ? MockRowOutcome::Failed : MockRowOutcome::Made;
}

}  // namespace sorvik::generation
