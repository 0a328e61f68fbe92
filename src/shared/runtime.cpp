/*
 * Holds the process's one RuntimeState, built on first use.
 */
#include "shared/runtime.h"

namespace sorvik {

RuntimeState& runtime() {
    static RuntimeState state;
    return state;
}

// Fields are reset one by one, so a new field needs a line here matching its initialiser.
void RuntimeState::reset() {
    excel_file.reset();
    sheet_name.reset();
    user_token.reset();
    is_logged_in = false;
    processing_flag = false;
    abort_flag = false;
    작업중단flag = false;
    unsaved_changes_edit = false;
    file_saved = true;
    row_to_treeview_id_map.clear();
}

}  // namespace sorvik
