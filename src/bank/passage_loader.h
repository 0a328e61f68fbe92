// The passage loader "모의고사 지문 불러오기" as plain logic: the year list, the month list of a
// year and grade, and the load that appends the passages of one past exam to "대기열" of the
// current workbook (making a workbook first when none is open). The window is a thin shell over
// this; message boxes go through BankPrompts.
#pragma once

#include "bank/bank_client.h"
#include "bank/bank_importer.h"
#include "bank/bank_prompts.h"
#include "bank/exam_year_workbook.h"
#include "workbook/grid_model.h"
#include "workbook/grid_services.h"

#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace sorvik::bank {

inline const QString LOADING_TEXT = QStringLiteral("Loading...");
inline const QString NO_DATA_TEXT = QStringLiteral("데이터가 없음");

// ---- the merge of one exam's passages into the grid ----

struct PassageMergeResult {
    int inserted = 0;
    QStringList duplicates;  // in file order
};

// Inserts, after the grid's last row with something in A or B, a row (A, B, three empty cells)
// for every row of the year workbook whose id begins with `prefix` and is not yet known (the
// grid's trimmed ids, and the ids inserted so far); the others are duplicates.
PassageMergeResult merge_exam_passages(workbook::GridModel& grid, const std::vector<ExamRow>& rows,
                                       const QString& prefix);
// After a merge that found something: stripes, padding to 30 rows, and the grid map anew.
void finish_merged_grid(workbook::GridModel& grid, RowIdMap& row_to_treeview_id_map);

// The duplicate box's text: "{a, b}는 이미 대기열에 있어 불러오지 않습니다."
QString duplicate_passages_text(const QStringList& ids);

// ---- the loader ----

class PassageLoader : public BankImporter {
public:
    PassageLoader(workbook::GridServices& main_frame, BankPrompts& prompts, std::optional<QString> excel_file,
                  QString base_url, std::optional<QString> user_token);

    // The year menu: nothing fetched without a base address, nothing offered when the list is
    // not available (the menus keep "Loading..."), else the server's years ("데이터가 없음"
    // alone when it has none).
    std::optional<QStringList> year_menu();
    // The month menu for a year and a grade label: "3월", "6월", ...; the empty text alone when
    // nothing is found or the workbook is not available.
    QStringList month_menu(const QString& year, const QString& grade_label);

    // "대기열로 불러오기". True when the window closes (the load went past the month check and the
    // new-workbook step); false when it stays open.
    bool load(const QString& year, const QString& grade_label, const QString& month_label);

    bool saved_new_workbook() const { return saved_; }

private:
    void merge_into_grid(const QString& year, const QString& prefix);

    bool saved_ = false;
};

}  // namespace sorvik::bank
