// The run-time values that every window reads and writes. One instance lives for the
// whole process; nothing here is saved. The three flags are shared with worker threads.
#pragma once

#include "shared/row_id_map.h"

#include <QString>
#include <atomic>
#include <map>
#include <optional>

namespace sorvik {

struct RuntimeState {
    std::optional<QString> excel_file;   // path of the open workbook; none while no workbook is open
    std::optional<QString> sheet_name;   // sheet the last sheet-changing operation worked on
    std::optional<QString> user_token;   // bearer token from the web-site login
    bool is_logged_in = false;
    std::atomic<bool> processing_flag{false};  // a run or an editor server action is under way
    std::atomic<bool> abort_flag{false};       // STOP was pressed during the current run
    std::atomic<bool> 작업중단flag{false};      // the mock test of the current run failed or was broken off
    bool unsaved_changes_edit = false;
    bool file_saved = true;
    // Sheet row number (from 1) to the grid row that shows it; rebuilt by every grid load.
    RowIdMap row_to_treeview_id_map;

    // Back to the start values (used by tests that start the program's state anew).
    void reset();
};

RuntimeState& runtime();

}  // namespace sorvik
