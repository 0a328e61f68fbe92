// What the question-bank importers stand on: the main window's grid services, the boxes they
// show, the workbook open when the window opened (none for an empty path) and the bank client
// (each of its calls opens a connection of its own); and the steps they share: the refusal
// while a run writes, the new-workbook step, the download of a year workbook, its month menu
// and the report of a workbook change that failed.
#pragma once

#include "bank/bank_client.h"
#include "bank/bank_prompts.h"
#include "bank/exam_year_workbook.h"
#include "bank/new_workbook_step.h"
#include "workbook/grid_services.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace sorvik::bank {

// Every question-bank importer refuses to write while a run writes the same workbook.
inline const QString RUN_UNDER_WAY_TEXT = QStringLiteral("문제 출제 작업이 진행중입니다. 작업이 끝난 뒤 다시 시도하세요.");

// The texts of a workbook that cannot be opened or written.
QString cannot_open_text(const QString& path, const QString& why);
QString cannot_save_text(const QString& path, const QString& why);

// One year workbook from the server: the answer's outcome, and the workbook as read. An answer
// that brought no workbook (none, a status, above the size cap) reads as Unreadable, so a caller
// that does not tell those apart needs only the read.
struct YearDownload {
    BankOutcome outcome = BankOutcome::NoAnswer;
    ExamYearRead read;
};

class BankImporter {
public:
    const std::optional<QString>& excel_file() const { return excel_file_; }
    BankClient& client() { return client_; }

protected:
    BankImporter(workbook::GridServices& main_frame, BankPrompts& prompts, std::optional<QString> excel_file,
                 QString base_url, std::optional<QString> user_token)
        : main_frame_(main_frame),
          prompts_(prompts),
          excel_file_(excel_file && !excel_file->isEmpty() ? std::move(excel_file) : std::nullopt),
          client_(std::move(base_url), std::move(user_token)) {}

    static inline const QString ERROR_TITLE = QStringLiteral("오류");

    // True (the box shown) while a run writes the workbook: the caller stops there.
    bool refused_during_run();
    // The open workbook; with none, the grid saved first as a new one with these texts, which is
    // then the open one. Nothing when the user cancelled or the file could not be made.
    std::optional<QString> workbook_or_new(const NewWorkbookTexts& texts);
    // Logs the failure of a change of the workbook at `path` and gives the box text: the file
    // could not be opened, or (once `opened`) not written.
    QString log_workbook_failure(const QString& path, bool opened, const QString& why);

    // Downloads and reads the year workbook of `year`.
    YearDownload download_year(const QString& year);
    // The months of a year and a grade label in the year workbook ("3월", ...); the empty entry
    // alone when there is none or the workbook is not available.
    QStringList exam_month_menu(const QString& year, const QString& grade_label);

    workbook::GridServices& main_frame_;
    BankPrompts& prompts_;
    std::optional<QString> excel_file_;
    BankClient client_;
};

}  // namespace sorvik::bank
