/*
 * Deletes passages by number from the sheets of a workbook and prepares the texts its window
 * shows. Ticked and typed numbers become one list of criteria, which the user confirms before
 * anything is written. The deletion is a single edit of the store: sheets are worked on in
 * parallel, their outcomes are gathered afterwards, and one sheet whose rows cannot move makes the
 * whole edit fail. On success the selector and the grid are brought up to date before the window
 * closes.
 */
#include "workbook/passage_delete.h"

#include "shared/constants.h"
#include "shared/file_failure_texts.h"
#include "workbook/row_operations.h"
#include "workbook/sheet_selector_model.h"

#include <QDir>
#include <set>
#include <utility>

namespace sorvik::workbook {

namespace xlsx = sorvik::platform::xlsx;

// Rule and separator are handed to format_file_path as arguments, so it can shorten Windows paths
// on any platform.
DriveRule current_drive_rule() {
#ifdef Q_OS_WIN
    return DriveRule::Windows;
#else
    return DriveRule::None;
#endif
}

QChar current_path_separator() { return QDir::separator(); }

namespace {

// The drive part of a Windows path: "C:" or the "\\server\share" of a network path.
QString windows_drive(const QString& path) {
    auto is_sep = [](QChar c) { return c == u'\\' || c == u'/'; };
    if (path.size() >= 2 && path[1] == u':' && path[0].isLetter()) return path.left(2);
    if (path.size() >= 2 && is_sep(path[0]) && is_sep(path[1])) {
        qsizetype server_end = 2;
        while (server_end < path.size() && !is_sep(path[server_end])) ++server_end;
        if (server_end == 2 || server_end >= path.size()) return QString();
        qsizetype share_end = server_end + 1;
        while (share_end < path.size() && !is_sep(path[share_end])) ++share_end;
        if (share_end == server_end + 1) return QString();
        return path.left(share_end);
    }
    return QString();
}

}  // namespace

// Paths of up to 50 characters stay whole. A longer one keeps its drive and file name, as in
// C:\...\book.xlsx; the name is never cut, so the result can still exceed 50. Without a separator
// the whole path counts as the name.
QString format_file_path(const QString& path, QChar separator, DriveRule rule) {
    if (path.size() <= 50) return path;
    const QString drive = rule == DriveRule::Windows ? windows_drive(path) : QString();
    qsizetype cut = path.lastIndexOf(separator);
    if (rule == DriveRule::Windows) cut = std::max(cut, path.lastIndexOf(u'/'));
    const QString name = path.mid(cut + 1);
    return drive + separator + QStringLiteral("...") + separator + name;
}

// Reads column 1 in row order and keeps the first occurrence of each trimmed number: " 12", "",
// "12", "7" gives 12 and 7.
QStringList waiting_passage_numbers(const xlsx::SheetContent& waiting) {
    QStringList out;
    std::set<QString> seen;
    for (const auto& entry : waiting.rows) {
        const QString n = entry.value.text(1).trimmed();
        if (n.isEmpty() || !seen.insert(n).second) continue;
        out << n;
    }
    return out;
}

WaitingList load_waiting_list(WorkbookStore& store, const QString& excel_file) {
    WaitingList list;
    if (excel_file.isEmpty()) {
        list.message = QStringLiteral("엑셀 파일이 로딩되지 않았습니다.");
        return list;
    }
    bool missing = false;
    const xlsx::Status st = store.read(excel_file, [&](WorkbookReader& r) -> xlsx::Status {
        if (!r.has_sheet(WAITING_SHEET)) {
            // Reported through a flag and not as an error, so that a missing sheet gets its own
            // message and not the text of a read failure.
            missing = true;
            return {};
        }
        auto waiting = r.read_sheet(WAITING_SHEET);
        if (!waiting) return waiting.error();
        list.numbers = waiting_passage_numbers(waiting.value());
        return {};
    });
    if (!st) {
        list.message = QStringLiteral("오류: ") + failure_text(st.error());
    } else if (missing) {
        list.message = QStringLiteral("'대기열' 시트를 찾을 수 없습니다.");
    } else if (list.numbers.isEmpty()) {
        list.message = QStringLiteral("대기열에 항목이 없습니다.");
        list.message_in_red = false;
    }
    return list;
}

// Typed numbers are read one per line, and blank lines are dropped. A number both ticked and typed
// stays in twice: it shows twice in the confirmation, while perform_deletion reduces the list to a
// set.
QStringList deletion_criteria(const QStringList& ticked, const QString& typed) {
    QStringList out = ticked;
    for (const QString& line : typed.split(u'\n')) {
        const QString n = line.trimmed();
        if (!n.isEmpty()) out << n;
    }
    return out;
}

QString deletion_confirmation_text(const QStringList& criteria, bool exclude_waiting) {
    const QString first = exclude_waiting
                              ? QStringLiteral("아래 지문(들)을 현재 작업중인 파일의 대기열을 제외한 모든 유형에서 삭제합니다.")
                              : QStringLiteral("아래 지문(들)을 현재 작업중인 파일의 모든 유형에서 삭제합니다.");
    return first + QStringLiteral("\n삭제 후엔 복구할 수 없습니다. 삭제 하시겠습니까?\n\n") + criteria.join(QStringLiteral(" / "));
}

// There are three outcomes: an error when the edit failed, a result with held_back filled when
// rows could not move and nothing was written, and otherwise the names of the removed sheets.
// Callers must look at held_back before treating a result as a deletion.
xlsx::Result<DeletionResult> perform_deletion(WorkbookStore& store, const QString& path, const QStringList& criteria,
                                              bool exclude_waiting) {
    const std::set<QString> wanted(criteria.begin(), criteria.end());
    DeletionResult result;
    const xlsx::Status st = store.modify(path, [&](WorkbookEdit& e) -> xlsx::Status {
        // Starts from an empty result, so nothing is carried over should the edit run again.
        result = {};
        QStringList names;
        for (const QString& name : e.sheet_names())
            if (e.is_worksheet(name)) names << name;
        // Several sheets at once, each on its own thread: the callback touches only its own sheet.
        std::vector<char> emptied(static_cast<std::size_t>(names.size()), 0);
        // Both vectors get their full size before the threads start, and each sheet writes only
        // its own element. The flags are char because vector<bool> packs neighbours into shared
        // bytes, where writes from two threads would race.
        std::vector<xlsx::Unmovable> refused(static_cast<std::size_t>(names.size()), xlsx::Unmovable::None);
        auto done = e.rewrite_sheets(names, [&](const QString& name, xlsx::SheetContent& content) {
            const auto k = static_cast<std::size_t>(names.indexOf(name));
            if (!sheet_role(name).programs()) {
                // The teacher's own sheet is not the program's to rewrite; only its removal when
                // it holds nothing is.
                if (content.holds_nothing()) emptied[k] = 1;
                return false;
            }
            // No rows are looked for in a "대기열" the user excluded, nor in a sheet without any
            // value.
            const bool kept_whole = (exclude_waiting && name == WAITING_SHEET) || content.last_value_row() == 0;
            if (kept_whole) {
                give_standard_look(content, WrapReach::StandardColumns);  // not rewritten, only formatted
            } else if ((refused[k] = move_rows_of(content, removal_move(content, wanted), name, WrapReach::StandardColumns)) !=
                       xlsx::Unmovable::None) {
                return false;  // left as it was
            }
            // Tested after the rows are gone, so a sheet that lost its last rows counts as well as
            // one that was blank before. "대기열" is exempt.
            if (content.holds_nothing() && name != WAITING_SHEET) {
                emptied[k] = 1;
                return false;
            }
            return true;
        });
        if (!done) return done;
        // Gathered once the sheets are done, in workbook order, so the lists do not depend on
        // which thread finished first.
        for (qsizetype k = 0; k < names.size(); ++k) {
            if (emptied[static_cast<std::size_t>(k)]) result.removed << names[k];
            if (refused[static_cast<std::size_t>(k)] != xlsx::Unmovable::None)
                result.held_back.push_back({names[k], refused[static_cast<std::size_t>(k)]});
        }
        // Half a deletion would leave the passage's questions where its number is gone: the edit
        // fails, so the file stays as it was.
        if (!result.held_back.empty()) return xlsx::Error{xlsx::ErrorCode::InvalidArgument, QStringLiteral("held back")};
        // Sheets are removed here and not in the callback, which runs on several threads at once.
        for (const QString& name : QStringList(result.removed)) {
            // A workbook keeps one sheet at least: without "대기열" the last empty one stays.
            if (e.sheet_names().size() == 1) {
                result.removed.removeOne(name);
                break;
            }
            if (auto s = e.remove_sheet(name); !s) return s;
        }
        return {};
    });
    if (!st) {
        // Held-back sheets go out as a result and not as an error, so the caller can name them.
        // The list of removed sheets is cleared because the failed edit removed none.
        if (result.held_back.empty()) return st.error();
        result.removed.clear();
    }
    return result;
}

PassageDeleteTool::PassageDeleteTool(GridServices& services, QString excel_file, ShowMessage show)
    : services_(services), excel_file_(std::move(excel_file)), show_(std::move(show)) {}

// Returns true only after a completed deletion. Every other way out returns false without calling
// close_window, so the window and its input stay for another try.
bool PassageDeleteTool::execute_delete(const QStringList& ticked, const QString& typed, bool exclude_waiting,
                                       const Confirm& confirm, const std::function<void()>& close_window) {
    const QStringList criteria = deletion_criteria(ticked, typed);
    if (criteria.isEmpty()) {
        show_(error_message(QStringLiteral("Error"), QStringLiteral("삭제할 지문번호를 선택하거나 입력하세요.")));
        return false;
    }
    if (!confirm(deletion_confirmation_text(criteria, exclude_waiting))) return false;
    if (refused(services_, excel_file_, show_)) return false;
    // Read before the deletion, which may remove this very sheet.
    const QString shown = services_.sheet_selector().current();
    auto removed = perform_deletion(services_.store(), excel_file_, criteria, exclude_waiting);
    if (!removed) {
        show_(workbook_failure(QStringLiteral("지문 삭제 중 오류가 발생했습니다: "), removed.error()));
        return false;
    }
    // perform_deletion succeeded as a call, but the file is unchanged, so this counts as a failure
    // for the window.
    if (!removed->held_back.empty()) {
        show_(warning_message(QStringLiteral("경고"),
                              with_table_advice(QStringLiteral("아래 시트에 행과 함께 옮길 수 없는 내용이 있어 지문을 삭제하지 "
                                                               "않았습니다. 파일은 바뀌지 않았습니다.\n") +
                                                    left_sheet_names(removed->held_back),
                                                removed->held_back)));
        return false;
    }
    // The shown sheet may have gone with its last rows: selector and grid then show "대기열".
    show_sheet_after_change(services_, excel_file_, removed->removed.contains(shown) ? WAITING_SHEET : shown);
    if (close_window) close_window();
    show_(info_message(QStringLiteral("Success"), QStringLiteral("성공적으로 삭제되었습니다.")));
    return true;
}

}  // namespace sorvik::workbook
