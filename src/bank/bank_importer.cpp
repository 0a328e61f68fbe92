/*
 * Carries out the steps shared by the question-bank importers: refusing during a run, securing a
 * workbook to write to, downloading a year and wording failures. `excel_file_` is the state that
 * lasts between calls; once set, later steps write to the same workbook.
 */
#include "bank/bank_importer.h"

namespace sorvik::bank {

QString cannot_open_text(const QString& path, const QString& why) {
    // An empty `why` leaves the sentence alone, without a trailing line break.
    return path + QStringLiteral(" 파일을 열 수 없습니다.") + (why.isEmpty() ? QString() : QLatin1Char('\n') + why);
}

QString cannot_save_text(const QString& path, const QString& why) {
    return path + QStringLiteral(" 파일을 저장할 수 없습니다.") + (why.isEmpty() ? QString() : QLatin1Char('\n') + why);
}

bool BankImporter::refused_during_run() {
    if (!main_frame_.values().processing_flag) return false;
    prompts_.show_error(ERROR_TITLE, RUN_UNDER_WAY_TEXT);
    return true;
}

std::optional<QString> BankImporter::workbook_or_new(const NewWorkbookTexts& texts) {
    // Cancelling leaves `excel_file_` unset, so the next call asks again; after a successful save
    // it no longer asks.
    if (!excel_file_) {
        std::optional<QString> saved = save_grid_as_new_workbook_first(main_frame_, prompts_, texts.info, texts.error);
        if (!saved) return std::nullopt;
        excel_file_ = saved;
    }
    return excel_file_;
}

QString BankImporter::log_workbook_failure(const QString& path, bool opened, const QString& why) {
    const QString text = opened ? cannot_save_text(path, why) : cannot_open_text(path, why);
    main_frame_.log().error(text);
    return text;
}

YearDownload BankImporter::download_year(const QString& year) {
    const BankAnswer answer = client_.get_excel_file(year);
    YearDownload out;
    out.outcome = answer.outcome;
    if (answer.ok()) out.read = read_exam_year_workbook(answer.body);
    else out.read.failure = ExamReadFailure::Unreadable;
    return out;
}

QStringList BankImporter::exam_month_menu(const QString& year, const QString& grade_label) {
    // Each call downloads the year workbook again; nothing is cached here.
    const YearDownload d = download_year(year);
    if (!d.read.ok()) return {QString()};
    QStringList labels;
    for (const QString& m : exam_months(d.read.rows, year, grade_of_label(grade_label))) labels << month_label(m);
    // The list is never empty: a menu without months gets one blank entry.
    return labels.isEmpty() ? QStringList{QString()} : labels;
}

}  // namespace sorvik::bank
