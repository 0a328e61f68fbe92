/*
 * Finds, downloads, filters and merges workbooks of exam items. The file list feeds the year and
 * month choices, whose texts are turned into a file name for fetch, and fetch lists the items of
 * that workbook's waiting sheet. An import groups the chosen rows by file, downloads each file
 * once, cuts its sheets down to the chosen ids and merges them sheet by sheet into a new or
 * existing workbook. Column A holds the id that ties a row to the user's choice and reveals
 * duplicates. Results for the files travel in parallel vectors, so their order must stay the same
 * from download to report.
 */
#include "bank/variant_set.h"

#include "bank/exam_year_workbook.h"
#include "bank/new_workbook_step.h"
#include "shared/file_failure_texts.h"
#include "workbook/workbook_grid.h"
#include "workbook/workbook_store.h"

#include <QFileInfo>
#include <QSet>
#include <QRegularExpression>

#include <algorithm>

namespace sorvik::bank {

namespace xlsx = platform::xlsx;

namespace {

// Accepts only the ASCII digits 0 to 9, where QChar::isDigit would also take digits of other
// scripts. An empty text is not a number.
bool all_digits(const QString& s) {
    if (s.isEmpty()) return false;
    for (QChar c : s)
        if (c < u'0' || c > u'9') return false;
    return true;
}

// A row taken into another workbook, changed in place: each cell keeps its value and type, a
// formula's stored result and the wrapping, but no format index (it would name another
// workbook's format); the row keeps no settings.
void make_foreign(xlsx::Row& row) {
    row.format = xlsx::RowFormat{};
    for (auto& entry : row) {
        xlsx::Cell& c = entry.value;
        // Error cells are the exception to keeping the type: they become text cells with their
        // value untouched.
        if (c.type == xlsx::CellType::Error) c.type = xlsx::CellType::Text;
        c.style = 0;
        c.formula.clear();
    }
}

}  // namespace

// The set drops repeats and sorts the years as text, and reading it backwards puts the latest
// first: 2022, 2024, 2022 gives 2024, 2022. When no file fits the grade, the result is one empty
// entry rather than an empty list, so the menu still has something to show.
QStringList variant_years(const std::vector<VariantFileEntry>& files, const QString& grade_label) {
    std::set<QString> years;
    for (const auto& f : files)
        if (f.grade == grade_label) years.insert(f.year);
    QStringList out(years.rbegin(), years.rend());
    return out.isEmpty() ? QStringList{QString()} : out;
}

// Keeps the months that are plain digits, each spelling once, and sorts them by value: 10, 9, 03
// gives 03월, 9월, 10월. The spelling is left alone because variant_file_name builds the file name
// from it, so 3 and 03 would both stay, in the order of the file list.
QStringList variant_months(const std::vector<VariantFileEntry>& files, const QString& grade_label,
                           const QString& year) {
    std::vector<QString> months;
    for (const auto& f : files)
        if (f.grade == grade_label && f.year == year && all_digits(f.month) &&
            std::find(months.begin(), months.end(), f.month) == months.end())
            months.push_back(f.month);
    std::stable_sort(months.begin(), months.end(), [](const QString& a, const QString& b) {
        // Long digit runs are compared without overflow: fewer digits after the zeros is smaller.
        auto strip = [](const QString& s) {
            // Stops before the last character, so a month of only zeros keeps one zero instead of
            // becoming empty.
            qsizetype i = 0;
            while (i + 1 < s.size() && s[i] == u'0') ++i;
            return s.mid(i);
        };
        const QString x = strip(a), y = strip(b);
        // Without leading zeros, the longer number is the larger, and for equal lengths text order
        // equals numeric order.
        return x.size() != y.size() ? x.size() < y.size() : x < y;
    });
    QStringList out;
    for (const QString& m : months) out << m + QStringLiteral("월");
    return out;
}

// Gives the index to select after a refill: the previous entry if it is still there, otherwise the
// first, and -1 only for an empty list.
int kept_choice(const QStringList& entries, const QString& previous) {
    if (entries.isEmpty()) return -1;
    const int i = entries.indexOf(previous);
    return i < 0 ? 0 : i;
}

QString grade_code(const QString& grade_label) {
    if (grade_label == QStringLiteral("2학년")) return QStringLiteral("g2");
    if (grade_label == QStringLiteral("3학년")) return QStringLiteral("g3");
    // Every other label, an unknown one included, falls back to the first grade.
    return QStringLiteral("g1");
}

// Builds the name the workbook is requested by: 2024, 3월 and 2학년 give 24-3-g2.xlsx. The month
// suffix and any white space are removed, but a leading zero stays.
QString variant_file_name(const QString& year, const QString& month_label, const QString& grade_label) {
    QString month = month_label;
    month.remove(QStringLiteral("월"));
    month.remove(QRegularExpression(QStringLiteral("\\s")));
    return year.right(2) + QLatin1Char('-') + month + QLatin1Char('-') + grade_code(grade_label) + QStringLiteral(".xlsx");
}

// Reads the id from column 1 and the preview text from column 2, skipping rows without an id. If
// an id occurs twice, both rows are listed, but the preview of the later one wins.
VariantFetch variant_rows(const xlsx::SheetContent& waiting, const QString& file_name) {
    VariantFetch out;
    for (const auto& entry : waiting.rows) {
        const QString id = entry.value.text(1);
        if (id.isEmpty()) continue;
        out.rows.push_back({id, file_name});
        out.previews[id] = entry.value.text(2);
    }
    return out;
}

// Collects the ids of each file, with files in the order they first appear, so each is downloaded
// once. Rows (a, X), (b, Y), (c, X) give X with a and c, then Y with b.
std::vector<FileChoice> group_by_file(const std::vector<QStringList>& right_rows) {
    std::vector<FileChoice> out;
    std::map<QString, std::size_t> at;
    for (const QStringList& r : right_rows) {
        const QString file = r.value(1);
        // The map stores a position in the vector rather than a pointer, which would not survive
        // the vector's growth. The size taken before the insertion is exactly the place a new file
        // gets.
        auto [it, fresh] = at.emplace(file, out.size());
        if (fresh) out.push_back({file, {}});
        out[it->second].ids.insert(r.value(0));
    }
    return out;
}

// Filters every sheet, not just the waiting sheet, by the id in column A. A sheet with no match
// stays in the list without rows, and merge_variant_sheets still creates it if the target lacks
// it.
void keep_chosen_rows(std::vector<NamedSheet>& sheets, const std::set<QString>& chosen) {
    // Looked up once per row of every sheet: a hash set.
    QSet<QString> ids;
    ids.reserve(static_cast<qsizetype>(chosen.size()));
    for (const QString& id : chosen) ids.insert(id);
    for (NamedSheet& s : sheets) {
        // The chosen rows close up, in file order.
        xlsx::Sparse<xlsx::Row> kept;
        kept.reserve(s.content.rows.count());
        // Kept rows are renumbered from 1, so chosen rows 2, 5 and 9 become 1, 2 and 3.
        int next = 1;
        for (auto& entry : s.content.rows) {
            const QString a = entry.value.text(1);
            if (!a.isEmpty() && ids.contains(a)) kept.append(next++, std::move(entry.value));
        }
        s.content.rows = std::move(kept);
    }
}

// Appends the source rows to the target sheets of the same name and returns the ids it refused, by
// sheet. The row already present always wins: with a in the target and a, b, b in the source, b is
// added once and a and b are reported. `written`, when given, collects the sheets that were
// created or gained rows.
DuplicateTracking merge_variant_sheets(std::vector<NamedSheet>& target, std::vector<NamedSheet> source,
                                       std::set<QString>* written) {
    DuplicateTracking tracking;
    for (NamedSheet& src : source) {
        auto it = std::find_if(target.begin(), target.end(), [&](const NamedSheet& t) { return t.name == src.name; });
        if (it == target.end()) {
            target.push_back({src.name, {}});
            // push_back may move the whole vector, so the iterator is taken again from the new
            // end.
            it = std::prev(target.end());
            // Even a sheet left without rows reaches the target.
            if (written) written->insert(src.name);
        }
        xlsx::SheetContent& dst = it->content;
        // Starts with the target's ids and grows with every added row, so repeats within the
        // source are caught as well.
        QSet<QString> known;
        known.reserve(static_cast<qsizetype>(dst.rows.count() + src.content.rows.count()));
        for (const auto& entry : dst.rows)
            if (const QString a = entry.value.text(1); !a.isEmpty()) known.insert(a);
        // Below the last row with a value: a gap in column A above filled rows is never written over.
        int next = dst.last_value_row() + 1;
        dst.rows.reserve(dst.rows.count() + src.content.rows.count());
        QStringList duplicates;
        bool added = false;
        // The source is this function's own: its rows move over.
        for (auto& entry : src.content.rows) {
            const QString a = entry.value.text(1);
            if (a.isEmpty()) continue;
            if (known.contains(a)) {
                duplicates << a;
                continue;
            }
            known.insert(a);
            xlsx::Row& out = dst.rows.at(next);
            out = std::move(entry.value);
            // Must follow the move, since it clears the format indices that came along with the
            // source row.
            make_foreign(out);
            // Advances only for rows that were added, so skipped duplicates leave no gaps.
            ++next;
            added = true;
        }
        // A sheet that brought nothing but duplicates is not marked, which spares
        // merge_into_workbook from rewriting it.
        if (added && written) written->insert(src.name);
        if (!duplicates.isEmpty()) tracking.emplace_back(src.name, duplicates);
    }
    return tracking;
}

QString duplicate_report_text(const DuplicateTracking& tracking) {
    QString out;
    for (const auto& [sheet, ids] : tracking) {
        // The tracking can hold an id more than once; the set reduces it to one and sorts the ids
        // as text, so q2, q1, q2 reads "q1, q2".
        const std::set<QString> distinct(ids.begin(), ids.end());
        out += QStringLiteral("\n• ") + sheet + QStringLiteral(":\n  ") +
               QStringList(distinct.begin(), distinct.end()).join(QStringLiteral(", ")) + QLatin1Char('\n');
    }
    return out;
}

namespace {

// The files in order into `target`: one tracking per file, an empty one for a file that failed.
std::vector<DuplicateTracking> merge_files(std::vector<NamedSheet>& target,
                                           std::vector<std::optional<std::vector<NamedSheet>>>& files,
                                           std::set<QString>* written = nullptr) {
    std::vector<DuplicateTracking> duplicates;
    duplicates.reserve(files.size());
    // Moving the sheets out leaves the optional engaged. VariantSetImporter::report relies on this
    // later to tell a file that was merged from one that failed.
    for (auto& f : files) duplicates.push_back(f ? merge_variant_sheets(target, std::move(*f), written) : DuplicateTracking{});
    return duplicates;
}

}  // namespace

// Changes an open workbook: reads the existing sheets whose names occur in the files, merges
// everything in memory, then writes back only the sheets that changed. An error from any step is
// returned at once.
xlsx::Status merge_into_workbook(workbook::WorkbookEdit& wb, std::vector<std::optional<std::vector<NamedSheet>>>& files,
                                 std::vector<DuplicateTracking>& duplicates) {
    duplicates.clear();
    std::set<QString> needed;
    for (const auto& f : files)
        if (f)
            for (const NamedSheet& s : *f) needed.insert(s.name);
    std::vector<NamedSheet> target;
    std::vector<int> indices;
    const QStringList names = wb.sheet_names();
    for (int i = 0; i < names.size(); ++i)
        if (needed.count(names[i])) {
            // Both vectors grow together, so the contents read by index can be assigned to the
            // targets by position.
            indices.push_back(i);
            target.push_back({names[i], {}});
        }
    if (!indices.empty()) {
        auto read = wb.workbook().read_sheets(indices);
        if (!read) return read.error();
        for (std::size_t i = 0; i < target.size(); ++i) target[i].content = std::move((*read)[i]);
    }
    // The workbook's sheets come first in `target`; the merges only append new ones after them.
    const std::size_t existing = target.size();
    std::set<QString> written;
    duplicates = merge_files(target, files, &written);
    for (std::size_t i = 0; i < target.size(); ++i) {
        NamedSheet& s = target[i];
        if (!written.count(s.name)) continue;
        // Positions from `existing` on are sheets the merge appended; they must be created in the
        // workbook before replace_sheet can fill them.
        if (i >= existing)
            if (auto added = wb.add_sheet(s.name); !added) return added.error();
        if (auto r = wb.replace_sheet(s.name, std::move(s.content)); !r) return r;
    }
    return {};
}

// Gives every sheet with its name, or nothing at all if opening or reading fails, so callers never
// work with part of a workbook.
std::optional<std::vector<NamedSheet>> read_variant_workbook(const QByteArray& bytes) {
    auto wb = xlsx::Workbook::open_bytes(bytes);
    if (!wb) return std::nullopt;
    const QStringList names = wb->sheet_names();
    auto contents = wb->read_sheets();
    if (!contents) return std::nullopt;
    std::vector<NamedSheet> out;
    out.reserve(names.size());
    for (int i = 0; i < names.size(); ++i) out.push_back({names[i], std::move((*contents)[static_cast<std::size_t>(i)])});
    return out;
}

// ---- the importer ----

VariantSetImporter::VariantSetImporter(workbook::GridServices& main_frame, BankPrompts& prompts,
                                       std::optional<QString> excel_file, QString base_url, std::optional<QString> user_token)
    : BankImporter(main_frame, prompts, std::move(excel_file), std::move(base_url), std::move(user_token)) {}

void VariantSetImporter::load_file_list() {
    const BankAnswer answer = client_.list_excel_files_Sorvik();
    // A failed request counts as an empty list and shows no message; the menus then offer a blank
    // year and no months.
    files_ = answer.ok() ? parse_variant_file_list(answer.body) : std::vector<VariantFileEntry>{};
}

// Downloads one workbook and lists its waiting sheet. Every nullopt is preceded by an error
// message, so callers need not show their own.
std::optional<VariantFetch> VariantSetImporter::fetch(const QString& year, const QString& month_label,
                                                      const QString& grade_label) {
    const QString file = variant_file_name(year, month_label, grade_label);
    const BankAnswer answer = client_.get_excel_file_Sorvik(file);
    // Only a Status outcome is reported as a missing file. Any other failed answer leaves wb empty
    // and ends in the general message below.
    if (answer.outcome == BankOutcome::Status) {
        prompts_.show_error(ERROR_TITLE, QStringLiteral("서버에서 ") + file + QStringLiteral(" 파일을 찾을 수 없습니다."));
        return std::nullopt;
    }
    std::optional<xlsx::Workbook> wb;
    if (answer.ok())
        if (auto opened = xlsx::Workbook::open_bytes(answer.body)) wb = std::move(opened.value());
    // Checked apart from reading, so a workbook that opens but lacks the sheet gets its own
    // message.
    if (wb && wb->sheet_index(BANK_WAITING_SHEET) < 0) {
        prompts_.show_error(ERROR_TITLE, file + QStringLiteral("에 '") + BANK_WAITING_SHEET + QStringLiteral("' 시트가 없습니다."));
        return std::nullopt;
    }
    std::optional<xlsx::SheetContent> waiting;
    if (wb)
        if (auto read = wb->read_sheet(BANK_WAITING_SHEET)) waiting = std::move(read.value());
    if (!waiting) {
        prompts_.show_error(ERROR_TITLE, QStringLiteral("데이터를 불러오는 중 오류가 발생했습니다."));
        return std::nullopt;
    }
    VariantFetch out = variant_rows(*waiting, file);
    // A sheet without ids is not a failure: the user is informed and the empty result is still
    // returned.
    if (out.rows.empty()) prompts_.show_info(QStringLiteral("정보"), QStringLiteral("대기열 시트에 데이터가 없습니다."));
    return out;
}

// Downloads and filters each chosen file. Both results have one entry for each choice, in the same
// order: either sheets and an empty text, or no sheets and the text to show. A failure is recorded
// rather than shown, so the remaining files are still tried.
std::vector<QString> VariantSetImporter::download_all(
    const std::vector<FileChoice>& choices, std::vector<std::optional<std::vector<NamedSheet>>>& sheets_out) {
    std::vector<QString> out;
    sheets_out.clear();
    for (const FileChoice& choice : choices) {
        QString failure;
        std::optional<std::vector<NamedSheet>> kept;
        const BankAnswer answer = client_.get_excel_file_Sorvik(choice.file);
        if (answer.outcome == BankOutcome::Status || answer.outcome == BankOutcome::NoAnswer) {
            failure = choice.file + QStringLiteral(" 다운로드 실패.");
        } else if (auto sheets = answer.ok() ? read_variant_workbook(answer.body) : std::nullopt) {
            // Filtered right after reading, so the unchosen rows of one file are not kept in
            // memory while the next is downloaded.
            keep_chosen_rows(*sheets, choice.ids);
            kept = std::move(sheets);
        } else {
            failure = choice.file + QStringLiteral(" 파일을 읽는 중 오류가 발생했습니다.");
        }
        out.push_back(std::move(failure));
        sheets_out.push_back(std::move(kept));
    }
    return out;
}

void VariantSetImporter::report(const std::vector<QString>& failures,
                                const std::vector<std::optional<std::vector<NamedSheet>>>& sheets,
                                const std::vector<DuplicateTracking>& duplicates, const DuplicateReport& show) {
    // The three vectors are read by the same index. A failed file gets its error and a file with
    // duplicates its dialog; the others pass silently, and without a callback duplicates are not
    // shown.
    for (std::size_t i = 0; i < failures.size(); ++i) {
        if (!sheets[i]) prompts_.show_error(ERROR_TITLE, failures[i]);
        else if (!duplicates[i].empty() && show) show(duplicates[i]);
    }
}

// Returns true only when the target workbook was written without error, which is the caller's
// signal to close. Files that could not be downloaded do not stop the import of the others.
bool VariantSetImporter::import_items(const std::vector<QStringList>& right_rows, VariantTarget target,
                                      const DuplicateReport& show) {
    if (right_rows.empty()) {
        prompts_.show_error(ERROR_TITLE, QStringLiteral("위 '3. 선택된 문제'에 항목이 없습니다."));
        return false;
    }
    const std::vector<FileChoice> choices = group_by_file(right_rows);

    if (target == VariantTarget::NewFile) {
        // The path is asked for before any download, so cancelling costs nothing.
        QString path = prompts_.ask_save_file_name(NEW_SET_SAVE_TITLE, workbook::EXCEL_FILE_FILTER);
        if (path.isEmpty()) return false;
        // Added only when the name has no extension at all: "set" becomes "set.xlsx", while
        // "set.xls" stays as typed.
        if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".xlsx");
        std::vector<std::optional<std::vector<NamedSheet>>> files;
        const std::vector<QString> failures = download_all(choices, files);
        // The merge starts from an empty target, so duplicates here are ids repeated across or
        // within the chosen files.
        std::vector<NamedSheet> sheets;
        const std::vector<DuplicateTracking> duplicates = merge_files(sheets, files);
        // True only when no file supplied a single sheet. The individual errors are reported
        // first, then the reason no file was saved.
        if (sheets.empty()) {
            report(failures, files, duplicates, show);
            prompts_.show_error(ERROR_TITLE, QStringLiteral("가져온 데이터가 없어 새 파일을 저장하지 않았습니다."));
            return false;
        }
        std::vector<std::pair<QString, xlsx::SheetContent>> named;
        for (NamedSheet& s : sheets) named.emplace_back(s.name, std::move(s.content));
        if (auto st = main_frame_.store().create_with(path, std::move(named)); !st) {
            prompts_.show_error(ERROR_TITLE, log_workbook_failure(path, true,
                                                                  failure_text(st.error(), FailureAt::Create)));
            return false;
        }
        report(failures, files, duplicates, show);
        prompts_.show_info(QStringLiteral("완료"), QStringLiteral("새 파일이 저장되었습니다: ") + path);
        main_frame_.load_file_from_server(path);
        main_frame_.log().info(QStringLiteral("문제 불러오기를 완료했습니다."));
        return true;
    }

    // Checked only for the current workbook; saving to a new file returns before this point.
    if (refused_during_run()) return false;
    const std::optional<QString> current = workbook_or_new(variant_importer_new_workbook_texts());
    if (!current) return false;
    const QString path = *current;
    std::vector<std::optional<std::vector<NamedSheet>>> files;
    // The downloads finish before the workbook is opened for change, so modify never waits for the
    // network.
    const std::vector<QString> failures = download_all(choices, files);

    // One change reads the sheets concerned, merges file by file and writes what changed.
    bool opened = false;
    std::vector<DuplicateTracking> duplicates;
    const xlsx::Status st = main_frame_.store().modify(path, [&](workbook::WorkbookEdit& wb) {
        // Set once the callback runs, so the failure log can tell a workbook that never opened
        // from a change that failed later.
        opened = true;
        return merge_into_workbook(wb, files, duplicates);
    });
    if (!st) {
        prompts_.show_error(ERROR_TITLE, log_workbook_failure(path, opened, failure_text(st.error())));
        return false;
    }
    // Reported only after the change succeeded, so the user sees no duplicate notices for an
    // import that was not written.
    report(failures, files, duplicates, show);
    main_frame_.load_excel_into_treeview(path, BANK_WAITING_SHEET);
    main_frame_.update_sheet_selector_realtime(path, BANK_WAITING_SHEET);
    main_frame_.log().info(QStringLiteral("문제 불러오기를 완료했습니다."));
    return true;
}

}  // namespace sorvik::bank
