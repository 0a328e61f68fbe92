// The hand-off of the passage editor: its preview rows appended to "대기열" of the open
// workbook (a new one made first when none is open), shown in the main grid and saved.
#pragma once

#include "platform/xlsx.h"
#include "workbook/grid_services.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace sorvik::passages {

enum class HandOffOutcome {
    EmptyPreview,       // nothing to deliver; nothing happened
    NoWorkbook,         // the save dialog was cancelled (or the new file could not be made)
    GridSaveFailed,     // the grid's save failed and reported it; the main grid is as it was loaded
    SecondWriteFailed,  // the rows are in the file, the sheet's second write failed (logged in red)
    Delivered,
};

struct HandOffResult {
    HandOffOutcome outcome = HandOffOutcome::EmptyPreview;
    QString error;  // SecondWriteFailed: the reason
};

inline const QString EMPTY_PREVIEW_MESSAGE = QStringLiteral("'대기열 미리보기'가 비어 있습니다.");

// The whole hand-off after the click: the new-workbook step, the main grid reloaded with
// "대기열", its blank rows dropped, the rows appended, the grid saved, the sheet written once
// more, the five log lines, the path label and the recent files.
HandOffResult append_content_to_main_treeview(workbook::GridServices& main_frame, const std::vector<QStringList>& rows);

// Writes the main grid into one sheet of the workbook: every cell of the sheet loses its value
// (formats stay), grid row i goes into sheet row i from row 1, each value trimmed and written as
// text. An outside writer's write, so the main grid's undo history forgets that sheet. Then the
// grid is re-striped and the run buttons updated. Does nothing for an empty path or sheet.
platform::xlsx::Status NewWindowApp에서트리뷰저장(workbook::GridServices& main_frame, const QString& excel_file,
                                          const QString& sheet_name);

}  // namespace sorvik::passages
