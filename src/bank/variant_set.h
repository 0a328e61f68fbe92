// The variant-set importer "모의고사 변형문제 불러오기" as plain logic: the year and month menus
// from the server's file list, the file name of a set, the fetch of its "대기열" into the left
// list, and the import that downloads the chosen sets and merges their rows, sheet by sheet,
// into a new workbook or the current one. Every download comes first; the workbook is then
// changed in one step, and the reports follow in file order.
#pragma once

#include "bank/bank_client.h"
#include "bank/bank_importer.h"
#include "bank/bank_prompts.h"
#include "platform/xlsx.h"
#include "workbook/grid_services.h"
#include "workbook/workbook_store.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace sorvik::bank {

// ---- menus and names ----

// The distinct years of a grade, as text from highest to lowest; the empty entry alone when none.
QStringList variant_years(const std::vector<VariantFileEntry>& files, const QString& grade_label);
// The distinct all-digit months of a grade and year by number, as "3월"; none when there is none.
QStringList variant_months(const std::vector<VariantFileEntry>& files, const QString& grade_label,
                           const QString& year);
// The entry to select after a refill: the one shown before when still offered, else the first
// (-1 for an empty menu).
int kept_choice(const QStringList& entries, const QString& previous);
// "g1", "g2", "g3" for "1학년".."3학년"; "g1" for anything else.
QString grade_code(const QString& grade_label);
// "«YY»-«month»-g«n».xlsx" from the menus' texts.
QString variant_file_name(const QString& year, const QString& month_label, const QString& grade_label);

// ---- sheets ----

struct NamedSheet {
    QString name;
    platform::xlsx::SheetContent content;
};

// The rows of one set's "대기열": (id, file name) for every row with a non-empty A, and the
// passages by id.
struct VariantFetch {
    std::vector<QStringList> rows;
    std::map<QString, QString> previews;
};
VariantFetch variant_rows(const platform::xlsx::SheetContent& waiting, const QString& file_name);

// The right list's rows (id, file) by file: files in the order of their first row, each with
// the set of its ids.
struct FileChoice {
    QString file;
    std::set<QString> ids;
};
std::vector<FileChoice> group_by_file(const std::vector<QStringList>& right_rows);

// Drops every row whose column A is not one of `ids` (rows with an empty A too).
void keep_chosen_rows(std::vector<NamedSheet>& sheets, const std::set<QString>& ids);

// Sheet name → the ids skipped there, in the order the sheets were merged.
using DuplicateTracking = std::vector<std::pair<QString, QStringList>>;

// Merges one source file's sheets (already cut to the chosen rows) into `target`, each into the
// sheet of the same name or, missing, a new last one. Writing starts below the sheet's last row
// with a value; every non-empty column-A text counts as known; a known id is a duplicate of that
// sheet, any other row is copied cell by cell (values with their types, formulas as their stored
// values, no formats of the other workbook). `written` gets the names of the sheets changed.
DuplicateTracking merge_variant_sheets(std::vector<NamedSheet>& target, std::vector<NamedSheet> source,
                                       std::set<QString>* written = nullptr);

// Merges the files (each cut to its chosen rows; none for a file that failed), in order, into an
// open workbook: the sheets concerned are read at once, merged, and the changed ones written or
// added last. One tracking per file.
platform::xlsx::Status merge_into_workbook(workbook::WorkbookEdit& wb,
                                          std::vector<std::optional<std::vector<NamedSheet>>>& files,
                                          std::vector<DuplicateTracking>& duplicates);

// The report's text: per sheet "\n• name:\n  a, b\n" with the distinct ids sorted.
QString duplicate_report_text(const DuplicateTracking& tracking);

// Reads a downloaded set: every sheet in order; nothing when the bytes are no workbook.
std::optional<std::vector<NamedSheet>> read_variant_workbook(const QByteArray& bytes);

// ---- the importer ----

enum class VariantTarget { NewFile, CurrentFile };

inline const QString DUPLICATE_REPORT_TITLE = QStringLiteral("중복 알림");
inline const QString NEW_SET_SAVE_TITLE = QStringLiteral("새로운 세트 저장");

class VariantSetImporter : public BankImporter {
public:
    // Shows the duplicate report of one file and returns once it is closed.
    using DuplicateReport = std::function<void(const DuplicateTracking&)>;

    VariantSetImporter(workbook::GridServices& main_frame, BankPrompts& prompts, std::optional<QString> excel_file,
                       QString base_url, std::optional<QString> user_token);

    // The file list at opening (empty when the server gives none).
    void load_file_list();
    const std::vector<VariantFileEntry>& files() const { return files_; }

    // The fetch of one set (boxes shown here); nothing on failure.
    std::optional<VariantFetch> fetch(const QString& year, const QString& month_label, const QString& grade_label);

    // "Sorvik으로 가져오기" with the right list's rows (id, file). True when the window closes.
    bool import_items(const std::vector<QStringList>& right_rows, VariantTarget target, const DuplicateReport& report);

private:
    // The box text of each file's failure (empty for a file that came); fills `sheets` (one entry
    // per file, none for a failure) alongside.
    std::vector<QString> download_all(const std::vector<FileChoice>& choices,
                                      std::vector<std::optional<std::vector<NamedSheet>>>& sheets);
    // `duplicates` holds one tracking per file, as both merges leave it.
    void report(const std::vector<QString>& failures, const std::vector<std::optional<std::vector<NamedSheet>>>& sheets,
                const std::vector<DuplicateTracking>& duplicates,
                const DuplicateReport& show);

    std::vector<VariantFileEntry> files_;
};

}  // namespace sorvik::bank
