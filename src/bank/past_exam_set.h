// The past-exam question set builder "모의고사 원본문제 불러오기" as plain logic: the fetch of one
// exam (or of one question type over a year) into the left list, the rate text and the preview,
// the arrow sorts, the next set name, the set rows with their explanation text and the import
// that writes the chosen items into a "기출문제세트" sheet of the current workbook.
#pragma once

#include "bank/bank_client.h"
#include "bank/bank_importer.h"
#include "bank/bank_prompts.h"
#include "bank/exam_year_workbook.h"
#include "workbook/grid_services.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace sorvik::bank {

inline const QString SET_SHEET_PREFIX = QStringLiteral("기출문제세트");
inline const QString NO_SET_TEXT = QStringLiteral("기존 세트 없음");
inline const QStringList FALLBACK_YEARS = {QStringLiteral("2024"), QStringLiteral("2023")};
// The past-exam question types, in the menu's order.
const QStringList& past_exam_types();

// H as a number times 100 to the nearest whole number (a half to even) and "%"; a text that is
// no number stays as it is ("" stays "").
QString rate_text(const QString& h);
// The hover text of an item from its columns (A first).
QString past_exam_preview(const QStringList& values);

// One row of either list: the id, the type (N) and the rate text.
using ListRow = QStringList;

struct ExamFetch {
    std::vector<ListRow> rows;
    std::map<QString, QString> previews;  // id → preview text
    QStringList duplicates;              // ids met again within this fetch
};
// Whole exam: the rows whose id begins with `prefix`.
ExamFetch fetch_whole_exam(const std::vector<ExamRow>& rows, const QString& prefix);
// By type: the rows whose whole id is YY-NN-grade-number (or number~number, ASCII digits) and
// whose N is exactly `type`.
ExamFetch fetch_by_type(const std::vector<ExamRow>& rows, const QString& year, const QString& grade,
                        const QString& type);

// The arrow sorts, stable. By rate: blank rate texts last in their order either way, the others
// by their number ("%" removed; no number counts as 0). By id: code-point order of the texts.
void sort_by_rate(std::vector<ListRow>& rows, bool descending);
void sort_by_id(std::vector<ListRow>& rows, bool descending);

// The sheets that are sets ("기출문제세트…"), in workbook order.
QStringList set_sheets(const QStringList& sheet_names);
// "기출문제세트" and the smallest number from 1 that no sheet has.
QString next_set_name(const QStringList& sheet_names);

// Column E of a set row from the item's columns (A first; E to M are read).
QString explanation_text(const QStringList& values);
// The whole set row: A the key "«id» // «N»_Normal", B to D copied, E the explanation text,
// F onward copied.
QStringList set_row(const QStringList& values);

// The ids a set sheet already holds: the part of each column-A key before the first " // "
// (the whole text without one), trimmed; empty cells give none.
std::set<QString> set_ids(const platform::xlsx::SheetContent& sheet);

struct SetAppend {
    int written = 0;
    QStringList duplicates;  // in item order
};
// Writes the set rows of `items` (each the item's id and columns) that the sheet does not hold
// yet, from row 1 on a new set, below the last used row otherwise.
SetAppend append_set_rows(platform::xlsx::SheetContent& sheet, const std::vector<std::pair<QString, QStringList>>& items,
                          bool new_set);

// The year workbook's rows by trimmed id, each padded to A..N (a later row replaces an earlier).
std::map<QString, QStringList> index_year_rows(const std::vector<ExamRow>& rows);

// ---- the builder ----

enum class SetTarget { New, Existing };

class PastExamSetBuilder : public BankImporter {
public:
    PastExamSetBuilder(workbook::GridServices& main_frame, BankPrompts& prompts, std::optional<QString> excel_file,
                       QString base_url, std::optional<QString> user_token);

    // The server's years, or "2024" and "2023" when it offers none.
    QStringList year_menu();
    // The months of a year and grade ("3월", ...) or the empty entry alone.
    QStringList month_menu(const QString& year, const QString& grade_label);
    // The fetches (boxes shown here); nothing when the fetch failed or was refused.
    std::optional<ExamFetch> fetch_exam(const QString& year, const QString& grade_label, const QString& month_label);
    std::optional<ExamFetch> fetch_type(const QString& year, const QString& grade_label, const QString& type);
    // The set menu: the workbook's sets, or "기존 세트 없음" alone.
    QStringList set_menu();

    // "Sorvik으로 가져오기" with the right list's ids in order. True when the window closes.
    bool import_items(const QStringList& ids, SetTarget target, const QString& chosen_set);

private:
    std::optional<ExamFetch> fetch(const QString& year, const std::function<ExamFetch(const std::vector<ExamRow>&)>& pick);

};

}  // namespace sorvik::bank
