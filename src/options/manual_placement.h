// Manual placement: the marks a teacher writes into a copy of a passage so that the question is
// made from that part (the blank of 빈칸추론, the cut points of 순서, the summary of 요약 ...).
// The type table with its instruction lines, checks and warnings; the keys of
// manual_edited_texts; the 요약 text as passage and summary; the passage of "대기열" and the
// passage numbers of the selection list. Plain logic; the windows in ui/ are thin layers over it.
#pragma once

#include "workbook/workbook_store.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace sorvik::options {

inline const QString MODE_일반 = QStringLiteral("일반");
inline const QString MODE_실모 = QStringLiteral("실모");
inline const QString MARK_WARNING_TITLE = QStringLiteral("경고");
inline const QString SUMMARY_TYPE = QStringLiteral("요약");
inline const QString SUMMARY_PLACEHOLDER =
    QStringLiteral("이곳에 요약문을 입력하고, 빈칸으로 출제할 단어 2개를 [[  ]]로 표시하세요.");

// One of the eight types that can be placed by hand.
struct PlacementKind {
    QString 유형;
    QStringList instruction;  // the lines under the passage (one or two)
    // The check of "확인"; none for 영작1 and 영작2, which accept any text.
    enum class Check { None, DoubleBrackets, Vocabulary, Order, Summary };
    Check check = Check::None;
    QString warning;  // shown under "경고" when the check fails
};

// The kind of a type name; null for a type that has no manual placement.
const PlacementKind* placement_kind(const QString& 유형);
// The eight, in the order of the table.
const QStringList& placement_types();

// Occurrences of `needle` in `text`, counted from the left without overlap: "///" holds one
// "//", "////" two.
int count_non_overlapping(const QString& text, const QString& needle);

// The check of "확인" for a type: the warning to show, or none when the text passes. `text` is
// the passage box trimmed; `summary` the summary box of 요약 trimmed (the placeholder counts as
// written text and fails the check by its single "[[").
std::optional<QString> check_marks(const QString& 유형, const QString& text, const QString& summary = {});

// Key K of a placement window: "12 // 빈칸추론" in mode 일반, "12 // 빈칸추론_Hard" in mode 실모.
QString placement_key(const QString& mode, const QString& passage_id, const QString& 유형, const QString& 난이도);

// The value stored for 요약: the passage, an empty line, the summary.
QString summary_saved_text(const QString& passage, const QString& summary);

struct SummaryParts {
    QString passage;
    QString summary;
    bool operator==(const SummaryParts&) const = default;
};

// A stored 요약 text split back into its boxes; none when the text is not a marked summary
// ("[[" and "]]" not exactly twice each). When it begins with the trimmed passage of "대기열"
// and a blank line, that passage is the passage part and the rest the summary, line breaks kept;
// otherwise the split is at the last blank line before the first line holding "[[" (no such
// blank line: the passage part is everything before that line).
std::optional<SummaryParts> split_summary_text(const QString& stored, const QString& waiting_passage);

// Column B of the first row of "대기열" whose column A, as text and trimmed, equals the passage
// number (a number cell as its text), read under the store's lock. Empty text for no path, no
// passage number, no sheet, no row, an empty cell or any failure in reading.
QString load_waiting_passage(workbook::WorkbookStore& store, const QString& excel_file, const QString& passage_id);

// The passage numbers of the selection list: each line trimmed, blank lines skipped, as the run
// reads the same box.
QStringList selection_passage_ids(const QString& passage_ids);

}  // namespace sorvik::options
