/*
 * Builds sets of past-exam questions in the current workbook. fetch_exam and fetch_type download a
 * year and pick rows from it for a list, with a preview for each id, and the sort functions order
 * such lists. import_items later takes the chosen ids, downloads their years again, gathers the
 * full rows and writes them to a new or existing set sheet in one change to the workbook. The free
 * functions do the picking, text building and duplicate checks on plain data, while
 * PastExamSetBuilder adds the server, the store and the message boxes.
 */
#include "bank/past_exam_set.h"

#include "bank/new_workbook_step.h"
#include "shared/file_failure_texts.h"
#include "workbook/workbook_store.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace sorvik::bank {

namespace xlsx = platform::xlsx;

namespace {

// Stands between id and type in column A of a set. set_row writes it and set_ids cuts at it, so
// both must use the same text or duplicates would no longer be found.
const QString KEY_SEPARATOR = QStringLiteral(" // ");

// Code-point order: UTF-16 order differs from it only where a surrogate pair meets a character
// from U+E000 on.
bool code_point_less(const QString& a, const QString& b) {
    // toUcs4 joins surrogate pairs. U+1F600 starts with the unit D83D and would sort before U+FF01
    // by units, but comes after it by code points.
    const auto ua = a.toUcs4();
    const auto ub = b.toUcs4();
    return std::lexicographical_compare(ua.begin(), ua.end(), ub.begin(), ub.end());
}

std::optional<double> number_of(const QString& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Shared by both fetches, which differ just in `take`. The first row with an id is kept and later
// ones are reported as duplicates.
ExamFetch pick_rows(const std::vector<ExamRow>& rows, const std::function<bool(const ExamRow&)>& take) {
    ExamFetch out;
    std::set<QString> taken;
    for (const ExamRow& row : rows) {
        if (!take(row)) continue;
        const QString& id = row.id();
        if (!taken.insert(id).second) {
            // An id found three times is still listed once.
            if (!out.duplicates.contains(id)) out.duplicates << id;
            continue;
        }
        const QStringList v = row.values();
        // The list row is id, question type (N) and rate (H). sort_by_id reads index 0 and
        // sort_by_rate index 2, so this order must stay.
        out.rows.push_back({id, v.value(13), rate_text(v.value(7))});
        out.previews[id] = past_exam_preview(v);
    }
    return out;
}

}  // namespace

// fetch_by_type compares a type with column N exactly, so an entry finds rows only when the
// workbook spells it the same way, spaces included.
const QStringList& past_exam_types() {
    static const QStringList types = {
        QStringLiteral("목적"),     QStringLiteral("심경"),     QStringLiteral("주장"),        QStringLiteral("함축의미"),
        QStringLiteral("요지"),     QStringLiteral("주제"),     QStringLiteral("제목"),        QStringLiteral("도표"),
        QStringLiteral("일치"),     QStringLiteral("안내문"),   QStringLiteral("어법"),        QStringLiteral("어휘"),
        QStringLiteral("빈칸추론"), QStringLiteral("무관한 문장"), QStringLiteral("순서"),      QStringLiteral("삽입"),
        QStringLiteral("요약"),     QStringLiteral("장문독해1"), QStringLiteral("장문독해2")};
    return types;
}

// A share becomes a whole percentage: "0.85" gives "85%". Text that is not a number, the empty
// text among it, comes back unchanged, which lets sort_by_rate recognise rows without a rate.
QString rate_text(const QString& h) {
    const std::optional<double> v = number_of(h);
    if (!v) return h;
    // The default rounding mode sends an exact half to the even neighbour (0.625 → 62).
    return QString::number(static_cast<long long>(std::nearbyint(*v * 100.0))) + QLatin1Char('%');
}

QString past_exam_preview(const QStringList& values) {
    static const QString circled[] = {QStringLiteral("①"), QStringLiteral("②"), QStringLiteral("③"),
                                      QStringLiteral("④"), QStringLiteral("⑤")};
    QStringList choices;
    for (int i = 0; i < 5; ++i) choices << circled[i] + QStringLiteral(": ") + values.value(8 + i);
    return values.value(2) + QStringLiteral("\n\n정답: ") + values.value(3) + QStringLiteral("\n정답률: ") +
           rate_text(values.value(7)) + QStringLiteral("\n선지 선택 비율: ") + choices.join(QLatin1Char(' '));
}

ExamFetch fetch_whole_exam(const std::vector<ExamRow>& rows, const QString& prefix) {
    return pick_rows(rows, [&](const ExamRow& r) { return r.id().startsWith(prefix); });
}

ExamFetch fetch_by_type(const std::vector<ExamRow>& rows, const QString& year, const QString& grade,
                        const QString& type) {
    // The anchors make the pattern cover the whole id. For 2024 and 고1 it takes "24-03-고1-18" and
    // the range "24-09-고1-41~42", but not an id with anything after the number. The year and grade
    // are escaped so that they match literally.
    const QRegularExpression pattern(QStringLiteral("\\A") + QRegularExpression::escape(year.right(2)) +
                                     QStringLiteral("-[0-9]{2}-") + QRegularExpression::escape(grade) +
                                     QStringLiteral("-[0-9]+(~[0-9]+)?\\z"));
    return pick_rows(rows, [&](const ExamRow& r) { return r.value(13) == type && pattern.match(r.id()).hasMatch(); });
}

// Rows without a rate are set aside and put back at the end in their old order, whichever
// direction is asked for.
void sort_by_rate(std::vector<ListRow>& rows, bool descending) {
    std::vector<ListRow> rated, blank;
    for (ListRow& r : rows) (r.value(2).trimmed().isEmpty() ? blank : rated).push_back(std::move(r));
    auto key = [](const ListRow& r) {
        QString t = r.value(2);
        t.remove(QLatin1Char('%'));
        // "85%" is compared as 85. A rate that is still no number without its percent sign counts
        // as 0.
        return number_of(t).value_or(0.0);
    };
    std::stable_sort(rated.begin(), rated.end(), [&](const ListRow& a, const ListRow& b) {
        // Descending order turns the comparison round instead of reversing the result, so rows
        // with equal rates keep their order both ways.
        return descending ? key(a) > key(b) : key(a) < key(b);
    });
    rows = std::move(rated);
    for (ListRow& r : blank) rows.push_back(std::move(r));
}

void sort_by_id(std::vector<ListRow>& rows, bool descending) {
    std::stable_sort(rows.begin(), rows.end(), [&](const ListRow& a, const ListRow& b) {
        // Swapping the arguments gives the descending order and still leaves equal ids as they
        // stood.
        return descending ? code_point_less(b.value(0), a.value(0)) : code_point_less(a.value(0), b.value(0));
    });
}

QStringList set_sheets(const QStringList& sheet_names) {
    QStringList out;
    for (const QString& n : sheet_names)
        if (n.startsWith(SET_SHEET_PREFIX)) out << n;
    return out;
}

// Takes the lowest free number, so gaps are filled: with 1 and 3 in use the result is 2. The loop
// ends because the list of names is finite.
QString next_set_name(const QStringList& sheet_names) {
    const std::set<QString> names(sheet_names.begin(), sheet_names.end());
    for (int n = 1;; ++n) {
        const QString name = SET_SHEET_PREFIX + QString::number(n);
        if (!names.count(name)) return name;
    }
}

// Packs E to M into the single text that set_row puts in column E. The [해설] line is left out when
// there is no explanation; the other headings stay even when their values are empty.
QString explanation_text(const QStringList& values) {
    QString out;
    if (!values.value(4).isEmpty()) out += QStringLiteral("[해설] ") + values.value(4) + QLatin1Char('\n');
    out += QStringLiteral("[해석] ") + values.value(5);
    QStringList words;
    // The vocabulary has one entry a line. Blank lines are dropped and the rest joined, so two
    // words with an empty line between them become "a / b".
    for (const QString& line : values.value(6).split(QLatin1Char('\n'))) {
        QString w = line;
        if (w.endsWith(QLatin1Char('\r'))) w.chop(1);
        w = w.trimmed();
        if (!w.isEmpty()) words << w;
    }
    out += QStringLiteral("\n[어휘] ") + words.join(QStringLiteral(" / "));
    out += QStringLiteral("\n[정답률] ") + values.value(7);
    out += QStringLiteral("\n[선지 선택 비율] ①: ") + values.value(8) + QStringLiteral(" ②: ") + values.value(9) +
           QStringLiteral(" ③: ") + values.value(10) + QStringLiteral(" ④: ") + values.value(11) +
           QStringLiteral(" ⑤: ") + values.value(12);
    return out;
}

// The row starts with the key, for example "24-03-고1-18 // 주제_Normal", followed by B to D and the
// composed explanation. These are five cells, so the values from index 5 on keep the columns they
// had in the year workbook.
QStringList set_row(const QStringList& values) {
    QStringList row;
    row << values.value(0).trimmed() + KEY_SEPARATOR + values.value(13) + QStringLiteral("_Normal");
    row << values.value(1) << values.value(2) << values.value(3) << explanation_text(values);
    for (int c = 5; c < values.size(); ++c) row << values[c];
    return row;
}

std::set<QString> set_ids(const xlsx::SheetContent& sheet) {
    std::set<QString> ids;
    for (const auto& entry : sheet.rows) {
        const QString a = entry.value.text(1);
        if (a.isEmpty()) continue;
        // "24-03-고1-18 // 주제_Normal" yields "24-03-고1-18". A cell without the separator is taken
        // whole as an id.
        const qsizetype cut = a.indexOf(KEY_SEPARATOR);
        const QString id = (cut < 0 ? a : a.left(cut)).trimmed();
        if (!id.isEmpty()) ids.insert(id);
    }
    return ids;
}

// Changes only the sheet content passed in; the caller has to store it. The count and the
// duplicates tell it whether there is anything to store.
SetAppend append_set_rows(xlsx::SheetContent& sheet, const std::vector<std::pair<QString, QStringList>>& items,
                          bool new_set) {
    SetAppend out;
    std::set<QString> present = set_ids(sheet);
    // A new set starts at row 1, an existing one right below its last row with a value.
    int row = new_set ? 1 : sheet.last_value_row() + 1;
    for (const auto& [id, values] : items) {
        // Inserting while checking also catches an id that occurs twice in `items`, not just one
        // that the sheet already holds.
        if (!present.insert(id.trimmed()).second) {
            out.duplicates << id;
            continue;
        }
        const QStringList cells = set_row(values);
        for (int c = 0; c < cells.size(); ++c)
            if (!cells[c].isEmpty()) sheet.at(row, c + 1) = xlsx::Cell::make_text(cells[c]);
        // Advanced only after a written row, so duplicates leave no gaps.
        ++row;
        ++out.written;
    }
    return out;
}

std::map<QString, QStringList> index_year_rows(const std::vector<ExamRow>& rows) {
    std::map<QString, QStringList> index;
    for (const ExamRow& r : rows) index[r.id().trimmed()] = r.values();
    return index;
}

// ---- the builder ----

PastExamSetBuilder::PastExamSetBuilder(workbook::GridServices& main_frame, BankPrompts& prompts,
                                       std::optional<QString> excel_file, QString base_url, std::optional<QString> user_token)
    : BankImporter(main_frame, prompts, std::move(excel_file), std::move(base_url), std::move(user_token)) {}

// A failed request, an answer that cannot be parsed and an empty list all lead to the fallback
// years, so the menu does not depend on the server.
QStringList PastExamSetBuilder::year_menu() {
    const BankAnswer answer = client_.list_excel_files();
    if (!answer.ok()) return FALLBACK_YEARS;
    const std::optional<QStringList> years = parse_year_list(answer.body);
    if (!years || years->isEmpty()) return FALLBACK_YEARS;
    return *years;
}

QStringList PastExamSetBuilder::month_menu(const QString& year, const QString& grade_label) {
    // No year chosen yet: nothing to ask the server.
    if (year.isEmpty()) return {QString()};
    return exam_month_menu(year, grade_label);
}

// Downloads the year, reports what went wrong, and runs `pick` only on a workbook that was read.
// No value means the year was not available; a result without rows means that nothing matched,
// which has been reported here as well.
std::optional<ExamFetch> PastExamSetBuilder::fetch(
    const QString& year, const std::function<ExamFetch(const std::vector<ExamRow>&)>& pick) {
    const YearDownload download = download_year(year);
    if (download.outcome == BankOutcome::Status) {
        prompts_.show_error(ERROR_TITLE, QStringLiteral("서버에 접근할 수 없습니다."));
        return std::nullopt;
    }
    const ExamYearRead& read = download.read;  // no answer, or one above the size cap, reads as unreadable
    if (read.failure == ExamReadFailure::NoWaitingSheet) {
        prompts_.show_error(ERROR_TITLE, QStringLiteral("요청한 시트가 존재하지 않습니다."));
        return std::nullopt;
    }
    if (!read.ok()) {
        prompts_.show_error(ERROR_TITLE, QStringLiteral("데이터를 불러오는 중 오류가 발생했습니다."));
        return std::nullopt;
    }
    ExamFetch out = pick(read.rows);
    if (!out.duplicates.isEmpty())
        prompts_.show_warning(QStringLiteral("중복 알림"), out.duplicates.join(QStringLiteral(", ")) +
                                                              QStringLiteral("는 이미 존재하여 추가되지 않았습니다."));
    if (out.rows.empty() && out.duplicates.isEmpty())
        prompts_.show_error(ERROR_TITLE, QStringLiteral("서버에 데이터가 없습니다."));
    return out;
}

std::optional<ExamFetch> PastExamSetBuilder::fetch_exam(const QString& year, const QString& grade_label,
                                                        const QString& month_label) {
    const std::optional<QString> month = month_of_label(month_label);
    if (!month) {
        prompts_.show_error(ERROR_TITLE, QStringLiteral("유효한 월을 선택하세요."));
        return std::nullopt;
    }
    const QString prefix = exam_prefix(year, *month, grade_of_label(grade_label));
    // The lambda refers to the local prefix. That holds because fetch calls it before returning
    // and does not keep it.
    return fetch(year, [&](const std::vector<ExamRow>& rows) { return fetch_whole_exam(rows, prefix); });
}

std::optional<ExamFetch> PastExamSetBuilder::fetch_type(const QString& year, const QString& grade_label,
                                                        const QString& type) {
    const QString grade = grade_of_label(grade_label);
    return fetch(year, [&](const std::vector<ExamRow>& rows) { return fetch_by_type(rows, year, grade, type); });
}

// The placeholder stands in when there is no workbook, its sheets cannot be listed or it has no
// sets. import_items recognises the same text and refuses it as a target.
QStringList PastExamSetBuilder::set_menu() {
    if (!excel_file_) return {NO_SET_TEXT};
    auto names = main_frame_.store().sheet_names(*excel_file_);
    if (!names) return {NO_SET_TEXT};
    const QStringList sets = set_sheets(*names);
    return sets.isEmpty() ? QStringList{NO_SET_TEXT} : sets;
}

// Runs in a fixed order: checks, downloads, workbook, one change to the file, then the display.
// Returns false when it stops before the set is settled, and true once the change went through,
// even if the ids were all duplicates.
bool PastExamSetBuilder::import_items(const QStringList& ids, SetTarget target, const QString& chosen_set) {
    if (ids.isEmpty()) {
        prompts_.show_error(ERROR_TITLE, QStringLiteral("위 '3. 선택된 문제'에 항목이 없습니다."));
        return false;
    }
    if (target == SetTarget::Existing && (chosen_set.isEmpty() || chosen_set == NO_SET_TEXT)) {
        prompts_.show_warning(QStringLiteral("경고"),
                              QStringLiteral("기존 세트가 없습니다. '새로운 세트 생성' 옵션을 선택하세요."));
        return false;
    }
    if (refused_during_run()) return false;

    // Every download first: nothing below waits on the server while the workbook is locked.
    std::vector<std::pair<QString, QStringList>> collected;
    for (const QString& listed : ids) {
        const QString id = listed.trimmed();
        const QStringList parts = id.split(QLatin1Char('-'));
        // "24-03-고1-18" splits into four parts, and "24" leads to the year "2024" and the name
        // "2024.xlsx" used in the messages. An id with fewer parts is passed over without a
        // message.
        if (parts.size() < 4) continue;
        const QString year = QStringLiteral("20") + parts[0];
        const QString file = year + QStringLiteral(".xlsx");
        const YearDownload download = download_year(year);
        if (download.outcome == BankOutcome::Status || download.outcome == BankOutcome::NoAnswer) {
            prompts_.show_warning(ERROR_TITLE, file + QStringLiteral(" 파일을 서버에서 불러올 수 없습니다."));
            // A failure here costs only this id; the loop goes on and the others are still
            // imported.
            continue;
        }
        const ExamYearRead& read = download.read;
        if (read.failure == ExamReadFailure::NoWaitingSheet) {
            prompts_.show_warning(ERROR_TITLE, file + QStringLiteral("에 '대기열' 시트가 없습니다."));
            continue;
        }
        if (!read.ok()) {
            prompts_.show_warning(ERROR_TITLE, file + QStringLiteral(" 파일을 읽는 중 오류가 발생했습니다."));
            continue;
        }
        // The last row with the id, as in index_year_rows (a later row replaces an earlier),
        // without indexing the whole year for one id.
        const auto it = std::find_if(read.rows.rbegin(), read.rows.rend(),
                                     [&](const ExamRow& r) { return r.id().trimmed() == id; });
        if (it == read.rows.rend()) {
            prompts_.show_warning(QStringLiteral("정보"),
                                  file + QStringLiteral("에서 ") + id + QStringLiteral(" 데이터를 찾지 못했습니다."));
            continue;
        }
        // `read` belongs to this round's download and ends with it, so the texts are copied out.
        collected.emplace_back(id, it->values());
    }
    // Checked before workbook_or_new, so the user is not asked to save a new file when there is
    // nothing to put in it.
    if (collected.empty()) {
        prompts_.show_info(QStringLiteral("정보"), QStringLiteral("서버에서 가져올 데이터가 없습니다."));
        return false;
    }
    const std::optional<QString> current = workbook_or_new(set_builder_new_workbook_texts());
    if (!current) return false;
    const QString path = *current;

    // One change decides the sheet and writes it.
    bool opened = false;
    QString sheet_name;
    SetAppend appended;
    const xlsx::Status st = main_frame_.store().modify(path, [&](workbook::WorkbookEdit& wb) -> xlsx::Status {
        opened = true;
        const bool new_set = target == SetTarget::New;
        xlsx::SheetContent sheet;
        if (new_set) {
            // The name is chosen from the sheets seen inside the change, so it fits the workbook
            // that the sheet is added to.
            sheet_name = next_set_name(wb.sheet_names());
            if (auto added = wb.add_sheet(sheet_name); !added) return added.error();
        } else {
            sheet_name = chosen_set;
            auto read = wb.read_sheet(sheet_name);
            // Returning the error ends the change before replace_sheet, so the existing set is not
            // overwritten with an empty one.
            if (!read) return read.error();
            sheet = std::move(read.value());
        }
        appended = append_set_rows(sheet, collected, new_set);
        // With only duplicates an existing set has nothing to store, so it is not replaced. A new
        // set gets at least one row, as `collected` is not empty and the sheet starts without ids.
        if (appended.written == 0 && !new_set) return {};
        return wb.replace_sheet(sheet_name, std::move(sheet));
    });
    if (!st) {
        prompts_.show_warning(ERROR_TITLE, log_workbook_failure(path, opened, failure_text(st.error())));
        return false;
    }
    if (!appended.duplicates.isEmpty())
        prompts_.show_warning(QStringLiteral("중복 알림"), QStringLiteral("이미 존재하는 데이터가 있어 추가되지 않았습니다: ") +
                                                              appended.duplicates.join(QStringLiteral(", ")));
    // A new set's name came into being in the change above, so the selector is updated before the
    // grid loads that sheet.
    main_frame_.update_sheet_selector_realtime(path, sheet_name);
    main_frame_.load_excel_into_treeview(path, sheet_name);
    main_frame_.log().info(QStringLiteral("문제 불러오기를 완료했습니다."));
    return true;
}

}  // namespace sorvik::bank
