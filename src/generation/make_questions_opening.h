// What the Make Questions dialog needs besides its state: the opening (last ticks, last mock-test
// state, the remember rule of the three passage-number boxes), the fetch of passage numbers from
// the saved "대기열", the type descriptions of the label tooltips and the option launcher names.
//
// The opener resets the state with reset_make_questions_state(); the dialog then applies the
// remember rule with apply_remember_rule() while it builds its tabs.
#pragma once

#include "generation/make_questions_state.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace sorvik::generation {

// ---- type descriptions ----

struct TypeDescription {
    QString type;
    QStringList lines;
};
// The tooltips of the type labels, in the order of the three tabs.
const std::vector<TypeDescription>& tooltip_descriptions();
inline const QString NO_DESCRIPTION = QStringLiteral("No description available.");
// The lines of a type's description joined by line breaks, or NO_DESCRIPTION.
QString tooltip_text(const QString& type);

// ---- option buttons ----

// The launcher that a type's "옵션" button calls: "«type»_option" with "내용일치한_option" for
// 내용일치(한), "open_custom_options" for 커스텀 and "open_voice_options" for 음성파일.
QString option_launcher_name(const QString& type);
inline const QString MANUAL_MOCKTEST_LAUNCHER = QStringLiteral("open_question_count_popup");

// ---- "대기열 가져오기" ----

inline const QString NO_WORKBOOK_MESSAGE = QStringLiteral("새 파일이 저장되지 않았거나 엑셀 파일이 로딩되지 않았습니다.");

enum class FetchStatus {
    Filled,          // the box now lists the passage numbers
    NoWorkbook,      // no workbook path: the caller shows the error box; the box is unchanged
    NoWaitingSheet,  // the workbook has no "대기열": the box is unchanged, nothing is shown
    ReadFailed,      // the file could not be read: the box is unchanged, the error is logged
};

// Column A of "대기열" as the box shows it: every value that holds more than white space, as it
// stands, each followed by a line break.
QString waiting_ids_text(const std::vector<QStringList>& rows);

// Reads "대기열" of the saved workbook at `excel_file` (the file, not the grid) and, when it can,
// puts its passage numbers into the box, the hint gone.
FetchStatus fetch_into_box(PassageBox& box, const std::optional<QString>& excel_file);

// ---- the opening ----

// The last ticks and the last mock-test state from their files; group "문제" on.
void reset_make_questions_state(MakeQuestionsState& state);

struct RememberFlags {
    bool 문제 = false;  // "create_questions"
    bool 자료 = false;  // "create_data"
    bool 실모 = false;  // "create_mocktest"
};

struct RememberOutcome {
    RememberFlags flags;
    // The fetches made for boxes whose flag is off, in tab order (the caller reports NoWorkbook).
    std::vector<FetchStatus> fetches;
};

// For each box in tab order: flag on → the remembered text (empty when none); flag off → the box
// emptied and filled from "대기열". No hint is put in.
RememberOutcome apply_remember_rule(MakeQuestionsState& state, PassageNumFile& file,
                                    const std::optional<QString>& excel_file);

}  // namespace sorvik::generation
